// Why a program did not start on Windows: the start itself names a refused parameter, so only
// a name refused or a program missing is told here.
#include <string>

#include "platform/files-win32.h"
#include "platform/process.h"

std::string process_start_failure(const Folder& folder, const char* path, const ProcessEnd&,
                                  bool& not_found) {
    not_found = false;
    if (file_name_refused(path)) return "refused: Windows would take that name for another file";
    std::string program;
    not_found = !process_find(folder, path, program);
    return not_found ? "not found in the current directory" : std::string();
}
