// hold: opens the file named by its first parameter without delete sharing and keeps it open
// until its standard input ends, as an editor holding a file would; with a second parameter
// "alone", without any sharing, as a program that locks its file would.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 3 && std::strcmp(argv[2], "alone") == 0)) return 2;
    const DWORD sharing = argc == 3 ? 0 : FILE_SHARE_READ;
    HANDLE h = CreateFileA(argv[1], GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    std::puts("holding");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    CloseHandle(h);
    return 0;
}
