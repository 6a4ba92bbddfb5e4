// UTF-8, UTF-16 and code page text for the Windows API.
#include "platform/wide-win32.h"

#include <errno.h>

#include "platform/codepage-win32.h"

// Converts text in two passes, here and in narrow_utf8: a call without a buffer measures the
// result, a second fills a string of exactly that size. Empty text returns early, since the API
// fails on a zero length. wide_path relies on is_utf8 to choose between this conversion and the
// code page.
std::wstring widen_utf8(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
    return wide;
}

std::string narrow_utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    // For CP_UTF8 the last two arguments must be null, or the call fails.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

bool is_utf8(std::string_view text) {
    if (text.empty()) return true;
    // The flag turns a malformed sequence into a result of 0 instead of U+FFFD.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                               static_cast<int>(text.size()), nullptr, 0) > 0;
}

std::wstring wide_name(const Folder& folder, std::string_view name) {
    if (is_utf8(name)) return widen_utf8(name);
    return codepage_text_to_wide(folder.entry(), name);
}

static bool is_absolute(std::string_view path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    return path.size() >= 2 && path[1] == ':';
}

std::wstring wide_path(const Folder& folder, std::string_view path) {
    if (folder.is_current() || is_absolute(path)) return wide_name(folder, path);
    std::wstring whole = widen_utf8(folder.path());
    if (whole.back() != L'/' && whole.back() != L'\\') whole += L'\\';
    return whole + wide_name(folder, path);
}

std::string path_in(std::string_view folder_path, std::string_view name) {
    if (folder_path.empty() || is_absolute(name)) return std::string(name);
    std::string path(folder_path);
    if (path.back() != '/' && path.back() != '\\') path += '\\';
    return path.append(name);
}

UINT console_code_page() {
    const UINT page = GetConsoleOutputCP();
    return page != 0 ? page : GetOEMCP();
}

int errno_of(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_BROKEN_PIPE:
        // Windows reports a write to a pipe being closed as ERROR_NO_DATA.
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return EPIPE;
        default:
            return EIO;
    }
}
