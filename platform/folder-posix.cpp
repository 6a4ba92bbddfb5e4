// Folder paths on POSIX, and in the browser's folder in memory: '/' between components.
#include "platform/folder.h"

std::string path_in(std::string_view folder_path, std::string_view name) {
    if (folder_path.empty() || (!name.empty() && name[0] == '/')) return std::string(name);
    std::string path(folder_path);
    if (path.back() != '/') path += '/';
    return path.append(name);
}
