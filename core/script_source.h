// ScriptSource: a script held anywhere, a file or text in memory, and the folder its names are in.
#pragma once

#include <string>
#include <string_view>

#include "platform/folder.h"

struct ScriptSource {
    std::string path;  // the file, taken in folder; for text in memory, the name it is known by
    bool in_memory = false;
    std::string_view text;  // the bytes in memory, which outlive every reader of them
    Folder folder;          // where the script's value files and programs are looked up

    // The file at path, whose names are taken in folder.
    static ScriptSource file(const std::string& path, Folder folder = {});
    // Text held in memory (an editor's buffer) with the folder it stands for.
    static ScriptSource memory(std::string_view text, std::string name, Folder folder);
};
