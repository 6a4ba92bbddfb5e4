// Folder paths on POSIX, and in the browser's folder in memory: '/' between components.
#include "platform/folder.h"

std::string Folder::at(std::string_view name) const {
    if (path_.empty() || (!name.empty() && name[0] == '/')) return std::string(name);
    std::string path = path_;
    if (path.back() != '/') path += '/';
    return path.append(name);
}
