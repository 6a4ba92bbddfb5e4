/* Floor of spawn: the program started with posix_spawn and waited for, N times.
 * Usage: spawn NAME PROGRAM N */
#include <spawn.h>
#include <sys/wait.h>

#include "floor.h"

extern char** environ;

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    floor_header(argv[1]);
    fflush(stdout);
    long n = atol(argv[3]);
    char* child_argv[] = {argv[2], NULL};
    for (long i = 0; i < n; ++i) {
        pid_t pid;
        int status;
        if (posix_spawn(&pid, argv[2], NULL, NULL, child_argv, environ) != 0) return 2;
        waitpid(pid, &status, 0);
    }
    floor_deleting();
    return 0;
}
