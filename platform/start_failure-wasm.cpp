// Why a program did not start on the page: its programs are the page's helpers, so only a
// missing one is told.
#include <string>

#include "platform/process.h"

std::string process_start_failure(const Folder& folder, const char* path, const ProcessEnd&,
                                  bool& not_found) {
    std::string program;
    not_found = !process_find(folder, path, program);
    return not_found ? "not found in the current directory" : std::string();
}
