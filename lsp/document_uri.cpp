// Document URIs: file://[host]/path, with %XX escapes for the path's bytes.
#include "lsp/document_uri.h"

#include <cctype>
#include <filesystem>
#include <string_view>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path's bytes; false for a malformed escape or a NUL, which no file name holds.
bool decoded(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            const int high = i + 2 < text.size() ? hex_digit(text[i + 1]) : -1;
            const int low = high >= 0 ? hex_digit(text[i + 2]) : -1;
            if (low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        if (c == '\0') return false;
        out += c;
    }
    return true;
}

}  // namespace

std::string uri_folder(const std::string& uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.size() <= scheme.size()) return {};
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(uri[i])) != scheme[i]) return {};
    }
    const size_t path_start = uri.find('/', scheme.size());  // after the host, if any
    if (path_start == std::string::npos) return {};
    std::string path;
    if (!decoded(std::string_view(uri).substr(path_start), path)) return {};
    // Where a drive letter begins a path (the system gives "C:" a root name), "/C:/x" is C:/x.
    if (std::filesystem::path("C:/").has_root_name() && path.size() >= 3 && path[2] == ':') {
        path.erase(0, 1);
    }
    return std::filesystem::path(path).parent_path().string();
}
