// Character set of the terminal, as the locale of the environment names it.
#pragma once

// True when the environment's locale (LC_ALL, LC_CTYPE, LANG) has UTF-8 as its character
// set. The process's own locale is left as it was.
bool terminal_is_utf8();
