// Character set in the browser: the page shows Unicode text, handed to it as UTF-8.
#include "platform/charset.h"

std::string terminal_charset() { return "UTF-8"; }

bool terminal_is_utf8() { return true; }
