// ScriptSource: a script held anywhere, a file or text in memory, and the folder its names are in.
#pragma once

#include <string>
#include <string_view>

struct ScriptSource {
    std::string path;  // the file; for text in memory, only the name it is known by
    bool in_memory = false;
    std::string_view text;  // the bytes in memory, which outlive every reader of them
    // Where the script's value files and programs are looked up; empty for the current
    // directory, where names are taken exactly as written.
    std::string folder;

    // The file at path, whose names are taken in folder.
    static ScriptSource file(const std::string& path, std::string folder = {});
    // Text held in memory (an editor's buffer) with the folder it stands for.
    static ScriptSource memory(std::string_view text, std::string name, std::string folder);
    // A name of the script taken in its folder: as it is when it is absolute or the folder is
    // the current directory, else below the folder.
    std::string at(const std::string& name) const;
};
