// rest: copies what is left of its standard input, byte for byte, to rest.ret.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

int main() {
    _setmode(_fileno(stdin), _O_BINARY);
    std::FILE* f = std::fopen("rest.ret", "wb");
    if (f == nullptr) return 1;
    for (int c; (c = std::getchar()) != EOF;) std::fputc(c, f);
    return std::fclose(f) == 0 ? 0 : 1;
}
