// What the DOS name look-ups of case_names-posix.cpp take from each body that has them: the
// POSIX files and the browser's folder in memory.
#pragma once

#include <string>

class Folder;

// Whether anything holds path in folder (symbolic links followed).
bool name_exists(const Folder& folder, const std::string& path);
// The first entry of dir (as split_path gives it, empty for the folder itself) that matches
// base when letter case is ignored, as dir and its name. unknown, when given, is set where
// the directory could not be read for want of descriptors or memory.
bool name_scan(const Folder& folder, const std::string& dir, const std::string& base,
               std::string& found, bool* unknown);
// path as its directory part, ending in '/' (empty for none), and its last name.
void split_path(const std::string& path, std::string& dir, std::string& base);
