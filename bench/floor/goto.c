/* Floor of goto: each jump reads the script again from the program start and splits it
 * into lines with memchr up to the first line equal to the target; the line after a goto
 * line is a goto's own target and is passed over.
 * Usage: goto NAME SCRIPT START JUMPS TARGET_A TARGET_B  (targets taken in turn) */
#include "floor.h"

enum { block = 1 << 16 };

/* The offset just after the first line from start equal to target; -1 when there is none. */
static long search(int fd, long start, const char* target) {
    static char buf[block + 256];
    size_t target_len = strlen(target);
    long base = start;
    size_t kept = 0;
    int after_goto = 0;
    for (;;) {
        ssize_t n = pread(fd, buf + kept, block, base + (long)kept);
        if (n <= 0) return -1;
        size_t len = kept + (size_t)n;
        const char* p = buf;
        const char* lf;
        while ((lf = memchr(p, '\n', (size_t)(buf + len - p))) != NULL) {
            size_t line_len = (size_t)(lf - p);
            if (line_len > 0 && p[line_len - 1] == '\r') --line_len;
            if (after_goto) {
                after_goto = 0;
            } else if (line_len == 4 && memcmp(p, "goto", 4) == 0) {
                after_goto = 1;
            } else if (line_len == target_len && memcmp(p, target, target_len) == 0) {
                return base + (lf + 1 - buf);
            }
            p = lf + 1;
        }
        kept = (size_t)(buf + len - p);
        if (kept > 256) kept = 0; /* no line of the workload is that long */
        memmove(buf, p, kept);
        base += (long)(p - buf);
    }
}

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    floor_header(argv[1]);
    int fd = open(argv[2], O_RDONLY);
    long start = atol(argv[3]), jumps = atol(argv[4]);
    long sum = 0;
    for (long i = 0; i < jumps; ++i) sum += search(fd, start, argv[5 + i % 2]);
    floor_sink = (size_t)sum;
    close(fd);
    return 0;
}
