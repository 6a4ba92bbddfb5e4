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
int keyboard_next_byte(Platform& entry) {
    KeyboardInput& in = entry.state().keyboard;
    if (in.ended) return -1;
    if (in.pos == in.len) {
        in.pos = 0;
        in.len = keyboard_from_page(in.block, sizeof in.block);
        in.ended = in.len <= 0;
        if (in.ended) return -1;
    }
    const char c = in.block[in.pos++];
    in.ended = c == ctrl_z;
    return in.ended ? -1 : static_cast<unsigned char>(c);
}

void keyboard_give_back(Platform& entry) { entry.state().keyboard.give_back(); }

bool keyboard_converts(Platform& entry) { return codepage_converts(entry); }

void keyboard_finish(Platform&) {}
