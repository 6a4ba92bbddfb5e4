// ValueFile: one value on its way to its file: the target found and the file its bytes go to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files.h"

// How a value reaches its file. A variable's value replaces the file whole; the run's
// scratch files (an if's literals), which every run in the folder shares, are written in
// place, where a rename would protect nothing.
enum class Placement { replace, in_place };

// The bytes go to a temporary file beside the target, renamed over it when the value is
// whole, so a reader never sees half a value and a value not finished leaves the earlier one.
// A file that this writer may write but not replace with one of the same owner and group is
// written in place instead, not atomically, as long as it has no other name. A scratch file
// (Placement::in_place) is written in place when it is a plain file of one name or a free
// name, and replaced otherwise.
class ValueFile {
  public:
    ValueFile() = default;
    ValueFile(const ValueFile&) = delete;
    ValueFile& operator=(const ValueFile&) = delete;
    ~ValueFile();  // a file never finished is discarded with its temporary file

    // Where the value goes (the file name, or the case variant of it the folder holds) and
    // what stands there now.
    // The path is taken in folder, which outlives this file.
    void aim(const Folder& folder, const std::string& file_name, std::string path,
             const FileTarget& found);
    const std::string& path() const { return path_; }
    const FileTarget& found() const { return found_; }

    // Opens the file the bytes go to; length is the whole value's, when it is known (-1 when
    // not). False when no file can be had.
    bool open(Placement placement, const FileWriter& writer, int64_t length);
    bool write(const char* data, size_t size);
    // Closes the file: with keep, the value is stored (a temporary file renamed over the
    // target); without, a temporary file is removed. False when the value is not stored whole.
    // With kept given, a temporary file renamed into place may stay open instead (KeptFile).
    bool finish(bool keep, KeptFile* kept = nullptr);

  private:
    bool open_replacing(const FileWriter& writer);

    const Folder* folder_ = nullptr;
    const std::string* file_name_ = nullptr;  // the writer's, which outlives this file
    std::string path_;
    FileTarget found_;
    std::string temp_name_;  // empty when the value is written in place
    KeptFile made_;          // which file the temporary file is
    const FileWriter* writer_ = nullptr;
    int handle_ = -1;
};
