// ScratchScript: an editor's unsaved text as a file, since the checker reads scripts from files.
#pragma once

#include <filesystem>
#include <string>

// A private directory (owner only) made on first use and removed with the object.
class ScratchScript {
  public:
    ~ScratchScript();
    // Writes the text to the file and returns its path; empty when it cannot be written.
    std::string write(const std::string& bytes);

  private:
    std::filesystem::path dir_;
};
