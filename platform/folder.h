// Folder: the folder an entry takes its relative file names in, in place of a current directory.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class Platform;

// name taken in the folder at folder_path, by the system's rule for paths: as it is when it is
// absolute or folder_path is empty, else behind folder_path.
std::string path_in(std::string_view folder_path, std::string_view name);

// A run opens its value and return files in its folder and starts its programs there, as their
// working directory; a check looks its programs up there. No entry changes the process's
// current directory, so entries with other folders can live side by side. The folder of no
// path is the process's current directory, and names in it are taken exactly as before.
class Folder {
  public:
    // The process's current directory; names that are no UTF-8 read in the console's code
    // page (on Windows).
    Folder() = default;
    // path, or the current directory when it is empty; names that are no UTF-8 read in the
    // code page of entry (on Windows, where the system takes names as UTF-16).
    explicit Folder(Platform& entry, std::string path = {})
        : path_(std::move(path)), entry_(&entry) {}

    // Empty for the process's current directory.
    const std::string& path() const { return path_; }
    bool is_current() const { return path_.empty(); }
    // name taken in this folder: as it is when it is absolute or the folder is the current
    // directory, else behind the folder's path.
    std::string at(std::string_view name) const { return path_in(path_, name); }
    // The folder itself, to open or scan: "." for the current directory.
    std::string itself() const { return path_.empty() ? std::string(".") : path_; }
    // The entry whose state the folder's files use (its code page, its umask); null for none.
    Platform* entry() const { return entry_; }

  private:
    std::string path_;
    Platform* entry_ = nullptr;
};
