// The running program's own file, as GetModuleFileNameW names it.
#include <windows.h>

#include "platform/executable.h"
#include "platform/files.h"
#include "platform/wide-win32.h"

namespace {

// The longest path Windows takes, in UTF-16 units: the folder of a ZIP unpacked deep down
// may pass MAX_PATH.
constexpr DWORD longest_path = 32768;

std::wstring own_file() {
    std::wstring self(longest_path, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), longest_path);
    if (length == 0 || length >= longest_path) return {};
    self.resize(length);
    return self;
}

}  // namespace

std::string file_beside_executable(const std::string& relative) {
    std::wstring path = own_file();
    if (path.empty()) return {};
    path.erase(path.find_last_of(L"\\/") + 1);
    path += widen_utf8(relative);
    std::wstring full(longest_path, L'\0');
    const DWORD n = GetFullPathNameW(path.c_str(), longest_path, full.data(), nullptr);
    if (n == 0 || n >= longest_path) return {};
    const std::string found = narrow_utf8({full.data(), n});
    return is_regular_file(Folder{}, found) ? found : std::string();
}

std::string program_beside_executable(const std::string& name) {
    return file_beside_executable(name + ".exe");
}
