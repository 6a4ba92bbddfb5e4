// Keyboard reads on Windows: typed lines from the console, standard input by single bytes on a
// pipe, or by blocks given back on a file.
#include <windows.h>

#include "platform/codepage-win32.h"
#include "platform/codepage.h"
#include "platform/dos_text.h"
#include "platform/keyboard_input.h"
#include "platform/platform-win32.h"

// Standard input is shared with the programs the run starts later, so a read leaves a file's
// offset just after the last byte it used and reads a pipe one byte at a time. The console
// hands over whole typed lines in UTF-16: the rest of a line is kept for the next read.

static HANDLE input_handle() { return GetStdHandle(STD_INPUT_HANDLE); }

InputKind KeyboardInput::input_kind() {
    if (kind == InputKind::unknown) {
        DWORD mode = 0;
        if (GetConsoleMode(input_handle(), &mode)) {
            kind = InputKind::console;
        } else {
            kind =
                GetFileType(input_handle()) == FILE_TYPE_DISK ? InputKind::file : InputKind::other;
        }
    }
    return kind;
}

// The next typed character in the script's code page, -1 at the end of the input.
int KeyboardInput::next_from_console(Platform& entry) {
    if (typed_pos == typed_len) {
        typed_pos = typed_len = 0;
        if (!ReadConsoleW(input_handle(), typed, 256, &typed_len, nullptr) || typed_len == 0) {
            return -1;
        }
    }
    return static_cast<unsigned char>(codepage_from_wide(entry, typed[typed_pos++]));
}

int KeyboardInput::next_from_stream() {
    if (pos == len) {
        len = pos = 0;
        const DWORD want = input_kind() == InputKind::file ? sizeof block : 1;
        if (!ReadFile(input_handle(), block, want, &len, nullptr) || len == 0) return -1;
    }
    return static_cast<unsigned char>(block[pos++]);
}

// The next byte, or -1 once the input has ended. A read error ends it too, so a broken input
// can neither hang the run nor spin it.
int KeyboardInput::next(Platform& entry) {
    if (ended) return -1;
    const int c =
        input_kind() == InputKind::console ? next_from_console(entry) : next_from_stream();
    if (c < 0 || c == ctrl_z) {
        ended = true;
        return -1;
    }
    return c;
}

// Gives back to the file what the last block read took beyond the bytes used.
void KeyboardInput::finish() {
    if (kind == InputKind::file && pos < len) {
        LARGE_INTEGER back;
        back.QuadPart = -static_cast<LONGLONG>(len - pos);
        SetFilePointerEx(input_handle(), back, nullptr, FILE_CURRENT);
    }
    len = pos = 0;
}

namespace {

KeyboardInput& keyboard_input(Platform& entry) { return entry.state().keyboard; }

}  // namespace

int keyboard_next_byte(Platform& entry) { return keyboard_input(entry).next(entry); }

void keyboard_give_back(Platform& entry) { keyboard_input(entry).give_back(); }

// The console's characters are converted into the code page as they are read.
bool keyboard_converts(Platform& entry) {
    return codepage_converts(entry) && keyboard_input(entry).input_kind() != InputKind::console;
}

void keyboard_finish(Platform& entry) { keyboard_input(entry).finish(); }
