/* Floor of display: the block split into lines with memchr, each trimmed of blanks and tabs
 * and written with its line break through a 64 KiB stdio buffer, the given number of times.
 * Usage: display NAME SCRIPT START END TIMES  (START..END: the block's text lines) */
#include "floor.h"

static int blank(char c) { return c == ' ' || c == '\t'; }

int main(int argc, char** argv) {
    if (argc != 6) return 2;
    static char out[1 << 16];
    setvbuf(stdout, out, _IOFBF, sizeof out);
    floor_header(argv[1]);
    size_t size;
    char* script = floor_slurp(argv[2], &size);
    const char* start = script + atol(argv[3]);
    const char* end = script + atol(argv[4]);
    long times = atol(argv[5]);
    for (long i = 0; i < times; ++i) {
        for (const char* p = start; p < end;) {
            const char* lf = memchr(p, '\n', (size_t)(end - p));
            const char* e = lf ? lf : end;
            const char* b = p;
            if (e > b && e[-1] == '\r') --e;
            while (e > b && blank(e[-1])) --e;
            while (b < e && blank(*b)) ++b;
            fwrite(b, 1, (size_t)(e - b), stdout);
            putchar('\n');
            p = lf ? lf + 1 : end;
        }
    }
    return 0;
}
