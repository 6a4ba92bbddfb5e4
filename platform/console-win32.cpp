// The console screen on Windows, cleared for standard output: the console API on the console.
#include <windows.h>

#include "platform/platform-win32.h"

void StandardOutput::screen_cleared() {
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(screen, &info)) {
        const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        const COORD home = {0, 0};
        DWORD done = 0;
        FillConsoleOutputCharacterW(screen, L' ', cells, home, &done);
        FillConsoleOutputAttribute(screen, info.wAttributes, cells, home, &done);
        SetConsoleCursorPosition(screen, home);
    }
    CloseHandle(screen);
}
