// Keyboard reads: a typed line or one character, by the text-file line rule, on every system.
#include "platform/keyboard.h"

#include "platform/codepage.h"
#include "platform/keyboard_input.h"
#include "platform/output.h"

void keyboard_read_line(Output& out, KeyboardSource& keys, char* line, size_t size) {
    out.flush();
    size_t n = 0;
    while (n + 1 < size) {
        int c = keys.next();
        if (c < 0 || c == '\n') break;
        if (c != '\r') line[n++] = static_cast<char>(c);
    }
    line[n] = '\0';
    keys.finish();
}

bool keyboard_read_char(Output& out, KeyboardSource& keys, char& ch) {
    out.flush();
    int c = keys.next();
    while (c == '\r') c = keys.next();
    keys.finish();
    if (c < 0) return false;
    ch = static_cast<char>(c);
    return true;
}

int StandardKeyboard::next() {
    if (!keyboard_converts(entry_)) return keyboard_next_byte(entry_);
    for (;;) {
        int c = keyboard_next_byte(entry_);
        if (c < 0) return codepage_typed_end(entry_);
        bool again = false;
        int stored = codepage_from_typed(entry_, static_cast<unsigned char>(c), again);
        if (again) keyboard_give_back(entry_);
        if (stored >= 0) return stored;
    }
}
