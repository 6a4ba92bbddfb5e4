// ValueView: a listing of the run's folder, each value file read by the line rule.
#include "dap/value_view.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/dos_text.h"

namespace fs = std::filesystem;

bool value_lines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream in(fs::path(path), std::ios::binary);
    if (!in) return false;
    std::string line;
    bool open_line = false;
    for (char c; lines.size() < shown_lines && in.get(c);) {
        if (c == ctrl_z) break;
        if (c == '\r') continue;
        if (c == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            open_line = false;
            continue;
        }
        line += c;
        open_line = true;
    }
    if (open_line && lines.size() < shown_lines) lines.push_back(std::move(line));
    return true;
}

static bool ends_with_extension(const std::string& name, const std::string& extension) {
    if (name.size() <= extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), name.end() - extension.size(),
                      [](char a, char b) { return a == lower_letter(b); });
}

std::vector<ShownValue> value_files(const std::string& folder, const std::string& extension) {
    std::vector<ShownValue> found;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code kind_error;
        if (!it->is_regular_file(kind_error)) continue;
        const std::string name = it->path().filename().string();
        if (!ends_with_extension(name, extension)) continue;
        ShownValue file{name, {}};
        value_lines(it->path().string(), file.lines);
        found.push_back(std::move(file));
    }
    std::sort(found.begin(), found.end(),
              [](const ShownValue& a, const ShownValue& b) { return a.name < b.name; });
    return found;
}
