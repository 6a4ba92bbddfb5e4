// TempDir: a fresh directory under /tmp, removed with all it holds; the file and fixture forms
// the unit tests use.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TempDir {
  public:
    TempDir() {
        char dir_template[] = "/tmp/talvero-test-XXXXXX";
        const char* made = mkdtemp(dir_template);
        EXPECT_NE(made, nullptr) << "cannot make a temporary directory";
        path_ = made != nullptr ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// The bytes of a file, or nothing when it cannot be read.
inline std::string file_contents(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file of given bytes in a directory of its own.
class TempFile {
  public:
    explicit TempFile(const std::string& content, const std::string& name = "t.txt")
        : path_(dir_.path() + "/" + name) {
        write_file(path_, content);
    }
    const char* path() const { return path_.c_str(); }

  private:
    TempDir dir_;
    std::string path_;
};

// A test run inside a fresh directory, its current directory, where values are files.
class TempDirTest : public testing::Test {
  protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path());
    }
    void TearDown() override { std::filesystem::current_path(old_); }
    static std::string contents(const std::string& name) { return file_contents(name); }
    static void put(const std::string& name, const std::string& text) { write_file(name, text); }

  private:
    TempDir dir_;
    std::filesystem::path old_;
};
