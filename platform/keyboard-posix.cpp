// Keyboard reads on POSIX: standard input by single bytes, or by blocks given back on a file.
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage.h"
#include "platform/dos_text.h"
#include "platform/keyboard_input.h"
#include "platform/platform-posix.h"
#include "platform/ready-posix.h"

// Standard input is shared with the programs the run starts later, so a read leaves the
// offset just after the last byte it used: a pipe or a terminal cannot take bytes back and
// is read one byte at a time; a regular file is read by blocks and sought back.
bool KeyboardInput::is_seekable() {
    if (seekable < 0) {
        struct stat st;
        seekable = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) ? 1 : 0;
    }
    return seekable == 1;
}

// One read of standard input. A program may have left the shared input non-blocking: no byte
// there yet is no end of the input, so the read waits for one.
ssize_t KeyboardInput::read_some() {
    for (;;) {
        ssize_t n = ::read(STDIN_FILENO, block, is_seekable() ? sizeof block : 1);
        if (n >= 0 || !should_retry(STDIN_FILENO, POLLIN)) return n;
    }
}

// The next byte, or -1 once the input has ended. A read error ends it too, so a broken input
// can neither hang the run nor spin it.
int KeyboardInput::next() {
    if (ended) return -1;
    if (pos == len) {
        len = pos = 0;
        ssize_t n = read_some();
        if (n <= 0) {
            ended = true;
            return -1;
        }
        len = n;
    }
    char c = block[pos++];
    if (c == ctrl_z) {
        ended = true;
        return -1;
    }
    return static_cast<unsigned char>(c);
}

// Gives back to the file what the last block read took beyond the bytes used.
void KeyboardInput::finish() {
    if (pos < len) ::lseek(STDIN_FILENO, -static_cast<off_t>(len - pos), SEEK_CUR);
    len = pos = 0;
}

namespace {

KeyboardInput& keyboard_input(Platform& entry) { return entry.state().keyboard; }

}  // namespace

int keyboard_next_byte(Platform& entry) { return keyboard_input(entry).next(); }

void keyboard_give_back(Platform& entry) { keyboard_input(entry).give_back(); }

bool keyboard_converts(Platform& entry) { return codepage_converts(entry); }

void keyboard_finish(Platform& entry) { keyboard_input(entry).finish(); }
