// The edition: which system this build of the interpreter was made for, as its banner names it.
#pragma once

#include <string>

// The banner's notice after the product name, such as "Script interpreter, POSIX edition".
extern const char edition_notice[];
// The last lines of --help, which say where to read more: the manual page and the reference
// where they are installed (docdir, relative to the program's folder), the documents of the
// folder the program came in on Windows.
std::string edition_help_documents(const std::string& docdir);
