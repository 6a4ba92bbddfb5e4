// Script lookup: the DOS rules first, so a name that worked before finds the same file.
#include "core/script_lookup.h"

#include <strings.h>

#include "platform/files.h"

static bool ends_in_tvr(const std::string& name) {
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".tvr") == 0;
}

ScriptFile locate_script(const Folder& folder, const std::string& typed) {
    ScriptFile file{typed + ".TVR", {}};
    if (find_script_file(folder, file.shown, file.path)) return file;
    if (ends_in_tvr(typed) && is_regular_file(folder, typed)) return ScriptFile{typed, typed};
    file.path = file.shown;
    return file;
}
