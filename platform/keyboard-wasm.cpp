// Keyboard reads in the browser: bytes from the page's keyboard, which may wait for them.
#include <emscripten.h>

#include "platform/codepage.h"
#include "platform/dos_text.h"
#include "platform/keyboard_input.h"
#include "platform/platform-posix.h"

// Up to size bytes typed on the page, 0 once its input has ended. The module waits here
// (Asyncify unwinds it) until the page hands them over.
EM_ASYNC_JS(int, keyboard_from_page, (char* buffer, size_t size),
            { return await Module.talveroHost.keyboard(buffer, size); });

// No program of the page shares the input: what a read leaves of a block stays for the next.
int KeyboardInput::next_byte(Platform&) {
    if (ended) return -1;
    if (pos == len) {
        pos = 0;
        len = keyboard_from_page(block, sizeof block);
        ended = len <= 0;
        if (ended) return -1;
    }
    const char c = block[pos++];
    ended = c == ctrl_z;
    return ended ? -1 : static_cast<unsigned char>(c);
}

void KeyboardInput::finish() {}

StandardInput& standard_input(Platform& entry) { return entry.state().keyboard; }
