// Standard output of a run on Windows: written with WriteConsoleW on a console and WriteFile
// elsewhere.
#include <windows.h>

#include <cstring>

#include "platform/codepage-win32.h"
#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform-win32.h"
#include "platform/wide-win32.h"

// Line ends go out as LF alone, as on POSIX (see docs/language.md): the console takes LF as a
// line end, and both editions write the same bytes.

static HANDLE output_handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool StandardOutput::is_console() {
    DWORD mode = 0;
    if (console < 0) console = GetConsoleMode(output_handle(), &mode) ? 1 : 0;
    return console == 1;
}

int StandardOutput::write_bytes(const char* data, size_t size) {
    while (size > 0) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
        if (!WriteFile(output_handle(), data, chunk, &n, nullptr) || n == 0) {
            return errno_of(GetLastError());
        }
        data += n;
        size -= n;
    }
    return 0;
}

int StandardOutput::write_wide(std::wstring_view text) {
    while (!text.empty()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(text.size() < 8192 ? text.size() : 8192);
        if (!WriteConsoleW(output_handle(), text.data(), chunk, &n, nullptr) || n == 0) {
            return errno_of(GetLastError());
        }
        text.remove_prefix(n);
    }
    return 0;
}

// Bytes of the run's text: the console is given their characters, a file or a pipe the
// console's set.
int StandardOutput::send(const char* data, size_t size) {
    if (size == 0) return 0;
    if (is_console()) return write_wide(codepage_to_wide(entry, {data, size}));
    std::string_view shown = codepage_to_terminal(entry, {data, size});
    return write_bytes(shown.data(), shown.size());
}

// The name typed is UTF-8: the console gets its characters, a file or a pipe the console's set.
// Those bytes go through the buffer as the run's text does where the script's code page is
// the console's, and past it where the buffer's text is converted.
void StandardOutput::write_as_typed(Output& out, std::string_view text) {
    const std::wstring wide = widen_utf8(text);
    if (is_console()) {
        if (!out.take(text.size())) return;
        out.send_pending();
        if (out.error() == 0) out.record(write_wide(wide));
        return;
    }
    const UINT page = console_code_page();
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(page, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string shown(static_cast<size_t>(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(page, 0, wide.data(), size, shown.data(), n, nullptr, nullptr);
    if (!codepage_converts(entry)) return out.write(shown);
    if (!out.take(shown.size())) return;
    out.send_pending();
    if (out.error() == 0) out.record(write_bytes(shown.data(), shown.size()));
}
