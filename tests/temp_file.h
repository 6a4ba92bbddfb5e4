// TempFile: a file of given bytes in a fresh temporary directory, removed with it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

// The constructor writes and closes the file, so path() is ready for reading until the destructor
// runs.
class TempFile {
  public:
    explicit TempFile(const std::string& content, const std::string& name = "t.txt") {
        // A writable array, since mkdtemp replaces the X's in place.
        char dir_template[] = "/tmp/talvero-test-XXXXXX";
        dir_ = mkdtemp(dir_template);
        path_ = dir_ + "/" + name;
        FILE* f = std::fopen(path_.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    ~TempFile() {
        // The file goes first: rmdir removes only an empty directory.
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
    }
    // A copy's destructor would delete the file under the original.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const char* path() const { return path_.c_str(); }

  private:
    std::string dir_, path_;
};
