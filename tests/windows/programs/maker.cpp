// maker: writes the return file RESULT.RET in capitals, of two lines.
#include <cstdio>

int main() {
    std::FILE* f = std::fopen("RESULT.RET", "wb");
    if (f == nullptr) return 1;
    std::fputs("Big Value\r\nsecond\r\n", f);
    return std::fclose(f) == 0 ? 0 : 1;
}
