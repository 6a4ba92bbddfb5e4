// Keyboard reads: a typed line or one character, by the text-file line rule, on every system.
#include "platform/keyboard.h"

#include "platform/codepage.h"
#include "platform/keyboard_input.h"
#include "platform/output.h"

namespace {

// The next typed character as the script's code page stores it: every byte of it read, and no
// byte after it kept; -1 once the input has ended.
int next_typed() {
    if (!keyboard_converts()) return keyboard_next_byte();
    for (;;) {
        int c = keyboard_next_byte();
        if (c < 0) return codepage_typed_end();
        bool again = false;
        int stored = codepage_from_typed(static_cast<unsigned char>(c), again);
        if (again) keyboard_give_back();
        if (stored >= 0) return stored;
    }
}

}  // namespace

void keyboard_read_line(char* line, size_t size) {
    output_flush();
    size_t n = 0;
    while (n + 1 < size) {
        int c = next_typed();
        if (c < 0 || c == '\n') break;
        if (c != '\r') line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    keyboard_finish();
}

bool keyboard_read_char(char& ch) {
    output_flush();
    int c = next_typed();
    while (c == '\r') c = next_typed();
    keyboard_finish();
    if (c < 0) return false;
    ch = static_cast<char>(c);
    return true;
}
