// The names a directory holds, for the fuzz targets' checks of what a run leaves behind.
#pragma once

#include <dirent.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/fuzz/fuzz_check.h"

// Without "." and "..", and in a listing of /proc/self/fd without the descriptor it reads by.
inline std::set<std::string> directory_names(const char* dir) {
    std::set<std::string> names;
    DIR* d = ::opendir(dir);
    fuzz_check(d != nullptr, "cannot list a directory");
    const std::string own = std::to_string(dirfd(d));  // in a listing of /proc/self/fd
    while (struct dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0 &&
            (std::strcmp(dir, "/proc/self/fd") != 0 || e->d_name != own)) {
            names.insert(e->d_name);
        }
    }
    ::closedir(d);
    return names;
}
