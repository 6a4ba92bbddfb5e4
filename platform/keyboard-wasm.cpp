// Keyboard reads in the browser: bytes from the page's keyboard source, which may wait for them.
#include <emscripten.h>

#include "platform/codepage.h"
#include "platform/dos_text.h"
#include "platform/keyboard_input.h"
#include "platform/platform-posix.h"

// Up to size bytes typed on the page, 0 once its input has ended. The module waits here
// (Asyncify unwinds it) until the page hands them over.
EM_ASYNC_JS(int, keyboard_from_page, (char* buffer, size_t size), {
    return await Module.talveroHost.keyboard(buffer, size);
});

ssize_t KeyboardInput::read_some() { return keyboard_from_page(block, sizeof block); }

// No program of the page shares the input, so what a read leaves of a block stays here for
// the next read.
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

void KeyboardInput::finish() {}

namespace {

KeyboardInput& keyboard_input() { return platform_state().keyboard; }

}  // namespace

int keyboard_next_byte() { return keyboard_input().next(); }

void keyboard_give_back() { keyboard_input().give_back(); }

bool keyboard_converts() { return codepage_converts(); }

void keyboard_finish() { keyboard_input().finish(); }
