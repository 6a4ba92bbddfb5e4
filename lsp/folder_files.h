// The files of a document's folder that the editor offers: scripts, value files and programs.
#pragma once

#include <string>
#include <vector>

// The names of the regular files of folder whose names end in extension (letter case
// ignored), in name order; none when the folder cannot be read. An empty folder is the
// current directory.
std::vector<std::string> files_ending(const std::string& folder, const std::string& extension);
// The files of folder a # line could start: those a run may start as programs.
std::vector<std::string> program_files(const std::string& folder);
// The first line of a file of folder, without its line end; false when it cannot be read.
bool first_line(const std::string& folder, const std::string& name, std::string& line);
