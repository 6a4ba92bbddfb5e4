// Keyboard reads: a typed line or one character, by the text-file line rule, on every system.
#include "platform/keyboard.h"

#include "platform/keyboard_input.h"
#include "platform/output.h"

void keyboard_read_line(char* line, size_t size) {
    output_flush();
    size_t n = 0;
    while (n + 1 < size) {
        int c = keyboard_next_typed();
        if (c < 0 || c == '\n') break;
        if (c != '\r') line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    keyboard_finish();
}

bool keyboard_read_char(char& ch) {
    output_flush();
    int c = keyboard_next_typed();
    while (c == '\r') c = keyboard_next_typed();
    keyboard_finish();
    if (c < 0) return false;
    ch = static_cast<char>(c);
    return true;
}
