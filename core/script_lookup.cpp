// Script lookup: the DOS rules first, so a name that worked before finds the same file.
#include "core/script_lookup.h"

#include <strings.h>

#include "platform/files.h"

static bool ends_in_tvr(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".tvr") == 0;
}

std::string shown_name(const std::string& typed) {
    return ends_in_tvr(typed) ? typed : typed + ".TVR";
}

ScriptFile locate_script(const Folder& folder, const std::string& typed) {
    ScriptFile file{typed + ".TVR", {}};
    if (find_script_file(folder, file.shown, file.path)) return file;
    if (ends_in_tvr(typed) && find_script_file(folder, typed, file.path) &&
        is_regular_file(folder, file.path)) {
        return ScriptFile{typed, file.path};
    }
    file.path = file.shown;
    return file;
}

std::vector<std::string> script_names_tried(const Folder& folder, const std::string& typed) {
    std::vector<std::string> tried{typed + ".TVR"};
    std::string found;
    std::string short_name;
    find_script_file(folder, tried[0], found, &short_name);
    if (!short_name.empty()) tried.push_back(short_name);
    if (ends_in_tvr(typed)) tried.push_back(typed);
    return tried;
}
