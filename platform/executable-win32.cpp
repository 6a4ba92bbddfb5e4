// The running program's own file, as GetModuleFileNameW names it.
#include <windows.h>

#include "platform/executable.h"
#include "platform/files.h"
#include "platform/wide-win32.h"

std::string file_beside_executable(const std::string& relative) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::wstring path(self, length);
    path.erase(path.find_last_of(L"\\/") + 1);
    path += widen_utf8(relative);
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return {};
    const std::string found = narrow_utf8({full, n});
    return is_regular_file(Folder{}, found) ? found : std::string();
}

std::string program_beside_executable(const std::string& name) {
    return file_beside_executable(name + ".exe");
}
