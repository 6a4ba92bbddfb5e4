// The edition of a Windows build.
#include "platform/edition.h"

#include "platform/executable.h"

const char edition_notice[] = "Script interpreter, Windows edition";

// The ZIP's folder: talvero.exe beside README.md, the reference in docs.
std::string edition_help_documents(const std::string& docdir) {
    const std::string readme = file_beside_executable("README.md");
    const std::string reference = file_beside_executable(docdir + "/language.md");
    if (reference.empty() || readme.empty()) {
        return "More: README.md and docs\\language.md, in the ZIP with talvero.exe.\n";
    }
    return "More: the documents beside talvero.exe:\n  " + readme + "\n  " + reference + "\n";
}
