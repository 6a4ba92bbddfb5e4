// Process start on POSIX: posix_spawn of the program file with an argument vector, then waitpid.
#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/output.h"
#include "platform/process.h"

extern char** environ;

namespace {

// The signals the interpreter sets aside for itself (the value store ignores SIGXFSZ, so a
// write past a file-size limit fails instead of ending the run); a program gets them back at
// their default action.
sigset_t own_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGXFSZ);
    return set;
}

// Waits for the child; its exit status, or 128 + the signal that ended it.
int wait_for(pid_t pid) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) break;
        // ECHILD: SIGCHLD was ignored, so the system reaped the child and its status is gone.
        if (errno != EINTR) return 0;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace

int process_run(const char* path, const char* const* argv) {
    std::string program;
    if (!find_case_variant(path, program)) return -1;

    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) return -1;
    const sigset_t reset = own_signals();
    posix_spawnattr_setsigdefault(&attributes, &reset);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    output_flush();  // what the script showed comes before what the program shows
    pid_t pid = 0;
    // posix_spawn takes char* const[] for historical reasons; it does not write to them.
    int error = posix_spawn(&pid, program.c_str(), nullptr, &attributes,
                            const_cast<char* const*>(argv), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) return -1;
    return wait_for(pid);
}
