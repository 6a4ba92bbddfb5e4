// The edition: which system this build of the interpreter was made for, as its banner names it.
#pragma once

// The banner's notice after the product name, such as "Script interpreter, POSIX edition".
extern const char edition_notice[];
// Whether the system reads manual pages, so --help can point at "man talvero".
extern const bool edition_has_manual_page;
