// Input waiting on Windows: a pipe is asked how many bytes it holds; else it cannot be told.
#include "platform/input_wait.h"

#include <io.h>
#include <windows.h>

bool input_waiting(std::FILE* in, int timeout_ms) {
    const int fd = _fileno(in);
    if (fd < 0) return false;
    const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_PIPE) return false;
    const ULONGLONG until = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        DWORD available = 0;
        // A pipe whose writer is gone fails here: its read gives the end of the input.
        if (!PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr)) {
            return GetLastError() == ERROR_BROKEN_PIPE;
        }
        if (available > 0) return true;
        if (GetTickCount64() >= until) return false;
        Sleep(1);
    }
}
