// oemcp: writes the code page a program without a console gets: the system's OEM code page.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("%u\n", GetOEMCP());
    return 0;
}
