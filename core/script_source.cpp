// ScriptSource: a name is taken in the script's folder by the system's rules for paths.
#include "core/script_source.h"

#include "platform/folder.h"

ScriptSource ScriptSource::file(const std::string& path, std::string folder) {
    ScriptSource s;
    s.path = path;
    s.folder = std::move(folder);
    return s;
}

ScriptSource ScriptSource::memory(std::string_view text, std::string name, std::string folder) {
    ScriptSource s;
    s.path = std::move(name);
    s.in_memory = true;
    s.text = text;
    s.folder = std::move(folder);
    return s;
}

std::string ScriptSource::at(const std::string& name) const {
    if (folder.empty() || name.empty()) return name;
    return path_in(folder, name);
}
