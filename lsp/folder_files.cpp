// The files of a document's folder, listed with the standard library's directory iteration.
#include "lsp/folder_files.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/dos_text.h"
#include "platform/files.h"

namespace {

std::filesystem::path folder_path(const std::string& folder) {
    return folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
}

bool ends_with_lowered(std::string name, const std::string& extension) {
    for (char& c : name) c = lower_letter(c);
    return name.size() >= extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

template <class Take>
std::vector<std::string> files_where(const std::string& folder, Take take) {
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder_path(folder), error), end;
         !error && it != end; it.increment(error)) {
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        try {
            const std::string name = it->path().filename().string();
            if (take(name)) found.push_back(name);
        } catch (const std::exception&) {
            // A name the system cannot give in this program's character set: not offered.
        }
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::vector<std::string> files_ending(const std::string& folder, const std::string& extension) {
    return files_where(folder, [&](const std::string& name) { return ends_with_lowered(name, extension); });
}

std::vector<std::string> program_files(const std::string& folder) {
    return files_where(folder, [&](const std::string& name) {
        return !ends_with_lowered(name, ".tvr") && !ends_with_lowered(name, ".var") &&
               !ends_with_lowered(name, ".ret") &&
               file_runnable(Folder{}, (folder_path(folder) / name).string());
    });
}

bool first_line(const std::string& folder, const std::string& name, std::string& line) {
    std::ifstream in(folder_path(folder) / name, std::ios::binary);
    if (!in || !std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}
