// Finding the script file for the name typed on the command line.
#pragma once

#include <string>

#include "platform/folder.h"

struct ScriptFile {
    std::string shown;  // the name for the "Interpreting " line
    std::string path;   // the file to open: as typed, its last part as found on disk
};

// NAME.TVR by the DOS file-name rules; failing that, NAME itself when it is a regular file
// whose name ends in .TVR in any letter case (a name given with its extension, as Tab
// completion and a "#!" line give it). When neither exists, path is NAME.TVR, whose open fails.
// The name is taken in folder, and path is as the name was typed, in that folder.
ScriptFile locate_script(const Folder& folder, const std::string& typed);
