// The console screen on Windows: the console API on the console itself, not on standard output.
#include <windows.h>

#include "platform/console.h"
#include "platform/output.h"

void console_clear() {
    output_flush();  // earlier text must reach the screen before it is cleared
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
