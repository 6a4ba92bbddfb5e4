// The edition of the WebAssembly build.
#include "platform/edition.h"

const char edition_notice[] = "Script interpreter, WebAssembly edition";

// The page has no manual page and no installed files: the documents are the sources'.
std::string edition_help_documents(const std::string&) {
    return "More: README.md and docs/language.md of the sources.\n";
}
