// Character set on Windows: the console's output code page.
#include "platform/charset.h"
#include "platform/wide-win32.h"

std::string terminal_charset() {
    const UINT page = console_code_page();
    return page == CP_UTF8 ? "UTF-8" : "CP" + std::to_string(page);
}

bool terminal_is_utf8() { return console_code_page() == CP_UTF8; }
