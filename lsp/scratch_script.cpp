// ScratchScript: one file, rewritten for every check, in a directory of a random name.
#include "lsp/scratch_script.h"

#include <fstream>
#include <random>
#include <system_error>

// Puts script text in one file for code that reads by path. The first write makes the directory
// and later ones truncate the same file, so an earlier path shows the newest text. Removal reports
// through an error code, as a destructor must not throw.
ScratchScript::~ScratchScript() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::string ScratchScript::write(const std::string& bytes) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (int attempt = 0; dir_.empty() && attempt < 16; ++attempt) {
        std::random_device random;
        fs::path dir = fs::temp_directory_path(error) / ("talvero-lsp-" + std::to_string(random()));
        // An existing name gives false without an error, and the loop draws another.
        if (!error && fs::create_directory(dir, error) && !error) {
            fs::permissions(dir, fs::perms::owner_all, error);
            dir_ = dir;
        }
    }
    if (dir_.empty()) return {};
    fs::path file = dir_ / "SCRIPT.TVR";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes, so a full disk shows in the test below.
    out.close();
    return out ? file.string() : std::string();
}
