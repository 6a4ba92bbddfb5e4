// The edition of a POSIX build.
#include "platform/edition.h"

#include "platform/executable.h"

const char edition_notice[] = "Script interpreter, POSIX edition";

std::string edition_help_documents(const std::string& docdir) {
    const std::string reference = file_beside_executable(docdir + "/language.md");
    if (reference.empty()) {
        // Not installed: run from the build directory of a source tree.
        return "More: man talvero, and docs/language.md of the sources.\n";
    }
    return "More: man talvero, and the reference:\n  " + reference + "\n";
}
