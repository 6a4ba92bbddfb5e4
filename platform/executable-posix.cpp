// The running program's own file, as the kernel names it in /proc.
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/executable.h"
#include "platform/files.h"

std::string file_beside_executable(const std::string& relative) {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    std::string path(self, static_cast<size_t>(length));
    path.erase(path.rfind('/') + 1);
    path += relative;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr || !is_regular_file(Folder{}, resolved))
        return {};
    return resolved;
}

std::string program_beside_executable(const std::string& name) {
    return file_beside_executable(name);
}
