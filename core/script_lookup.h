// Finding the script file for the name typed on the command line.
#pragma once

#include <string>
#include <vector>

#include "platform/folder.h"

struct ScriptFile {
    std::string shown;  // the name for the "Interpreting " line
    std::string path;   // the file to open: as typed, its last part as found on disk
};

// NAME.TVR by the DOS file-name rules; failing that, when NAME ends in .TVR in any letter case
// (a name given with its extension, as Tab completion and a "#!" line give it), NAME by the
// same rules, a regular file. When neither exists, path is NAME.TVR, whose open fails.
// The name is taken in folder, and path is as the name was typed, in that folder.
ScriptFile locate_script(const Folder& folder, const std::string& typed);
// The name a script is shown by for the name typed: NAME.TVR, or NAME when it ends in .TVR in
// any letter case (a script held in memory, which no file lookup decides).
std::string shown_name(const std::string& typed);

// The names locate_script looked for when it found no script, in its order, each found with
// letter case ignored: NAME.TVR, its name of 8 characters, and NAME itself when it ends in
// .TVR.
std::vector<std::string> script_names_tried(const Folder& folder, const std::string& typed);
