// Character set of the terminal: the locale's on POSIX, the console's code page on Windows.
#pragma once

#include <string>

// The character set of the environment's locale (LC_ALL, LC_CTYPE, LANG) as the C library
// names it ("UTF-8", "ANSI_X3.4-1968"); the C locale's when that locale is not installed.
// The process's own locale is left as it was. On Windows: "UTF-8" or "CP" and the number of
// the console's output code page (the OEM code page without a console).
std::string terminal_charset();

// True when that set is UTF-8.
bool terminal_is_utf8();
