// ScriptSource: the two kinds of source a check or a run is given.
#include "core/script_source.h"

#include <utility>

ScriptSource ScriptSource::file(const std::string& path, Folder folder) {
    ScriptSource s;
    s.path = path;
    s.folder = std::move(folder);
    return s;
}

ScriptSource ScriptSource::memory(std::string_view text, std::string name, Folder folder) {
    ScriptSource s;
    s.path = std::move(name);
    s.in_memory = true;
    s.text = text;
    s.folder = std::move(folder);
    return s;
}
