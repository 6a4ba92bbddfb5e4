// Why a program did not start on Windows: the start itself names a refused parameter, so only
// a missing program is told here.
#include <string>

#include "platform/process.h"

std::string process_start_failure(const Folder& folder, const char* path, const ProcessEnd&,
                                  bool& not_found) {
    std::string program;
    not_found = !process_find(folder, path, program);
    return not_found ? "not found in the current directory" : std::string();
}
