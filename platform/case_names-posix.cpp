// The DOS rules for names on a case-sensitive system, over the look-ups each body provides: a
// name exactly, else the first of its directory that matches with letter case ignored.
#include "platform/case_names-posix.h"

#include "platform/files.h"
#include "platform/folder.h"

void split_path(const std::string& path, std::string& dir, std::string& base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir.clear();
        base = path;
    } else {
        dir = path.substr(0, slash + 1);
        base = path.substr(slash + 1);
    }
}

static bool find_variant(const Folder& folder, const std::string& path, std::string& found,
                         bool* unknown) {
    if (name_exists(folder, path)) {
        found = path;
        return true;
    }
    std::string dir, base;
    split_path(path, dir, base);
    return !base.empty() && name_scan(folder, dir, base, found, unknown);
}

bool find_case_variant(const Folder& folder, const std::string& path, std::string& found) {
    return find_variant(folder, path, found, nullptr);
}

bool find_case_path(const Folder& folder, const std::string& path, std::string& found,
                    bool* unknown) {
    if (unknown != nullptr) *unknown = false;
    if (find_variant(folder, path, found, unknown)) return true;
    std::string sofar;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        std::string hit;
        if (part.empty() || !find_variant(folder, sofar + part, hit, unknown)) {
            if (!part.empty()) return false;
            hit = sofar;  // a leading or doubled slash stays as it is
        }
        if (slash == std::string::npos) {
            found = hit;
            return true;
        }
        sofar = hit + "/";
        start = slash + 1;
    }
}

bool find_script_file(const Folder& folder, const std::string& typed, std::string& found,
                      std::string* short_name) {
    if (short_name != nullptr) short_name->clear();
    if (find_case_variant(folder, typed, found)) return true;
    std::string dir, base;
    split_path(typed, dir, base);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot <= 8) return false;
    const std::string short_base = base.substr(0, 8) + base.substr(dot);
    if (short_name != nullptr) *short_name = dir + short_base;
    return name_scan(folder, dir, short_base, found, nullptr);
}
