// The console screen in the browser: the page is told to clear what it shows.
#include <emscripten.h>

#include "platform/console.h"
#include "platform/output.h"
#include "platform/platform-posix.h"

EM_JS(void, clear_page, (), { Module.talveroHost.clear(); });

// The page has no terminal description to load.
ClearLookup::~ClearLookup() = default;

void console_clear() {
    output_flush();  // earlier text must reach the page before it is cleared
    clear_page();
}
