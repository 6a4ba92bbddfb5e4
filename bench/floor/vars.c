/* Floors of vars: each pass writes the variable and the literal's value file and reads both
 * back to compare them. plain: create, write, close; atomic: the minimal safe write, a new
 * temporary file renamed over the target. Usage: vars NAME PASSES plain|atomic */
#include <stdio.h>

#include "floor.h"

static const char value[] = "42\r\n";

static void put(const char* target, const char* temp, int atomic) {
    const char* path = atomic ? temp : target;
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (atomic ? O_EXCL : O_TRUNC);
    int fd = open(path, flags, 0666);
    if (fd < 0 || write(fd, value, sizeof value - 1) != (ssize_t)(sizeof value - 1)) exit(2);
    if (close(fd) != 0) exit(2);
    if (atomic && rename(temp, target) != 0) exit(2);
}

static ssize_t get(const char* path, char* buf, size_t size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) exit(2);
    ssize_t n = read(fd, buf, size);
    close(fd);
    return n;
}

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    floor_header(argv[1]);
    long passes = atol(argv[2]);
    int atomic = strcmp(argv[3], "atomic") == 0;
    size_t same = 0;
    for (long i = 0; i < passes; ++i) {
        char a[4096], b[4096];
        put("x.var", ".x.var.new", atomic);
        put("v0000002.var", ".v0000002.var.new", atomic);
        ssize_t na = get("x.var", a, sizeof a);
        ssize_t nb = get("v0000002.var", b, sizeof b);
        same += na == nb && memcmp(a, b, (size_t)na) == 0;
    }
    floor_sink = same;
    floor_deleting();
    fflush(stdout);
    unlink("x.var");
    unlink("v0000002.var");
    return 0;
}
