/* Floor of dispatch: the loop's span split into lines with memchr, read again every pass.
 * Usage: dispatch NAME SCRIPT START END OUTER INNER  (START..END: the inner loop's span) */
#include "floor.h"

int main(int argc, char** argv) {
    if (argc != 7) return 2;
    floor_header(argv[1]);
    size_t size;
    char* script = floor_slurp(argv[2], &size);
    const char* start = script + atol(argv[3]);
    const char* end = script + atol(argv[4]);
    long outer = atol(argv[5]), inner = atol(argv[6]);
    size_t lines = 0;
    for (long i = 0; i < outer; ++i) {
        for (long j = 0; j < inner; ++j) {
            for (const char* p = start; p < end; ++lines) {
                const char* lf = memchr(p, '\n', (size_t)(end - p));
                p = lf ? lf + 1 : end;
            }
        }
    }
    floor_sink = lines;
    return 0;
}
