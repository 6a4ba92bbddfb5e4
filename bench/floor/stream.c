/* Floor of stream: the script read in 64 KiB blocks and split into lines with memchr.
 * Usage: stream NAME SCRIPT */
#include "floor.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    floor_header(argv[1]);
    static char buf[1 << 16];
    int fd = open(argv[2], O_RDONLY);
    size_t lines = 0;
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        const char* end = buf + n;
        for (const char* p = buf; p < end; ++lines) {
            const char* lf = memchr(p, '\n', (size_t)(end - p));
            p = lf ? lf + 1 : end;
        }
    }
    close(fd);
    floor_sink = lines;
    return 0;
}
