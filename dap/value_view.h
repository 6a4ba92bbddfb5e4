// ValueView: the value files of a run's folder as the debugger shows them.
#pragma once

#include <string>
#include <vector>

// One .var or .ret file: its name as it stands in the folder, its lines by the text-file rule.
struct ShownValue {
    std::string name;
    std::vector<std::string> lines;  // at most shown_lines
};

// The files of folder whose name ends in extension (".var", ".ret") in any letter case, in
// name order, with their lines; a file that cannot be read shows no line.
std::vector<ShownValue> value_files(const std::string& folder, const std::string& extension);
// The lines of one file of folder; false when it cannot be opened.
bool value_lines(const std::string& path, std::vector<std::string>& lines);

constexpr size_t shown_lines = 1000;
