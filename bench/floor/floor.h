/* Floor programs: what every floor shares, the start-up lines and the end-of-run line that
 * talvero writes, so that all commands of a workload give the same output. */
#ifndef FLOOR_H
#define FLOOR_H

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static inline void floor_header(const char* name) {
    printf("T.A.L.V.E.R.O.  Script interpreter, POSIX edition\n\nInterpreting %s.TVR...\n\n\n",
           name);
}

static inline void floor_deleting(void) { fputs("\n\nDeleting any .VAR/.RET files...\n", stdout); }

/* The whole file in memory; exits on failure. */
static inline char* floor_slurp(const char* path, size_t* size) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) exit(2);
    size_t cap = 1 << 16, len = 0;
    char* data = malloc(cap);
    for (;;) {
        if (len == cap) data = realloc(data, cap *= 2);
        ssize_t n = read(fd, data + len, cap - len);
        if (n < 0) exit(2);
        if (n == 0) break;
        len += (size_t)n;
    }
    close(fd);
    *size = len;
    return data;
}

/* Keeps the compiler from dropping work whose result nothing else uses. */
static volatile size_t floor_sink;

#endif
