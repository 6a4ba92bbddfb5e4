// Process start on POSIX: vfork and execve of the program file, then waitpid.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "platform/files.h"
#include "platform/platform-posix.h"
#include "platform/process.h"

extern char** environ;

namespace {

// The signals the interpreter sets aside for itself (SIGXFSZ is ignored, so a write past a
// file-size limit fails instead of ending the run); a program gets them back at their
// default action. Its catching handlers need no reset: exec resets them, and one that runs in
// the child before its exec only ends the child (starting_program).
constexpr int own_signals[] = {SIGXFSZ};

// In the child, between vfork and exec: only system calls, no memory of the parent written
// but exec_error.
[[noreturn]] void exec_child(const char* folder, const char* program, const char* const* argv,
                             volatile int& exec_error) {
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    for (int sig : own_signals) ::sigaction(sig, &plain, nullptr);
    // The program runs in the run's folder, and its path, found there, is taken there.
    if (folder != nullptr && ::chdir(folder) != 0) {
        exec_error = errno;
        ::_exit(127);
    }
    // execve takes char* const[] for historical reasons; it does not write to them.
    ::execve(program, const_cast<char* const*>(argv), environ);
    exec_error = errno;
    ::_exit(127);
}

// Waits for the child and tells how it ended.
void wait_for(pid_t pid, ProcessEnd& end) {
    int status = 0;
    for (;;) {
        if (::waitpid(pid, &status, 0) == pid) break;
        // ECHILD: SIGCHLD was ignored, so the system reaped the child and its status is gone.
        if (errno != EINTR) return;
    }
    if (WIFEXITED(status)) end.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        end.abnormal = true;
        end.cause = static_cast<unsigned>(WTERMSIG(status));
        end.status = 128 + WTERMSIG(status);
    }
}

// Fills each closed standard descriptor; false when one could not be filled.
bool fill_standard_descriptors() {
    int spare = -1;  // the read end of a pipe with no writer, once one is needed
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is taken, and the ones below fd are open by now.
        if (::open("/dev/null", O_RDWR) == fd) continue;
        if (spare < 0) {
            int ends[2];
            if (::pipe(ends) != 0) return false;
            ::close(ends[1]);  // may free a higher standard descriptor again, filled in its turn
            spare = ends[0];
            if (spare == fd) continue;
        }
        if (::dup2(spare, fd) != fd) return false;
    }
    if (spare > STDERR_FILENO) ::close(spare);
    return true;
}

// Memory set aside at start-up and given back at the first allocation that fails, so that
// the failure can still be reported: throwing, unwinding and the last flush need some. A
// mapping of its own, which the run never touches: it holds room under the process's limits
// (RLIMIT_DATA, RLIMIT_AS) without a page of the heap.
constexpr size_t memory_reserve_size = 64 * 1024;
void* memory_reserve = nullptr;

void give_back_reserve() {
    ::munmap(memory_reserve, memory_reserve_size);
    memory_reserve = nullptr;
    std::set_new_handler(nullptr);  // a later failure throws at once
    throw std::bad_alloc();
}

}  // namespace

StartUp process_start_up() {
    if (!fill_standard_descriptors()) return StartUp::no_descriptors;
    if (memory_reserve == nullptr) {
        void* room = ::mmap(nullptr, memory_reserve_size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (room == MAP_FAILED) return StartUp::no_memory;
        memory_reserve = room;
        std::set_new_handler(give_back_reserve);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    file_start_up();
    return StartUp::ready;
}

bool process_find(const Folder& folder, const char* path, std::string& program, bool* unknown) {
    return find_case_path(folder, path, program, unknown);
}

// vfork, as shells start programs: the child borrows the interpreter's memory until its exec,
// so a start costs no copy of the address space and none of the signal resets and masks that
// a general-purpose spawn makes for every signal.
ProcessEnd process_run(const Folder& folder, const char* path, const char* const* argv) {
    ProcessEnd end;
    std::string program;
    if (!process_find(folder, path, program)) return end;
    volatile int exec_error = 0;
    starting_program = 1;
    const pid_t pid = ::vfork();
    if (pid == 0) {
        exec_child(folder.is_current() ? nullptr : folder.path().c_str(), program.c_str(), argv,
                   exec_error);
    }
    starting_program = 0;
    if (pid < 0) {
        end.error = EAGAIN;
        return end;
    }
    wait_for(pid, end);
    // A program that could not be executed was not started; its child is reaped above.
    if (exec_error != 0) return ProcessEnd{.error = exec_error};
    end.started = true;
    return end;
}

int process_hand_over(const char* path, char* const* argv) {
    ::execv(path, argv);
    return -1;
}

// The shell's name of a signal, such as "SIGKILL"; "SIGRTMIN+2" for the real-time ones.
static const char* signal_name(int signal, char (&buffer)[32]) {
    if (const char* abbreviation = sigabbrev_np(signal)) {
        std::snprintf(buffer, sizeof buffer, "SIG%s", abbreviation);
    } else if (signal == SIGRTMIN) {
        std::snprintf(buffer, sizeof buffer, "SIGRTMIN");
    } else if (signal > SIGRTMIN && signal <= SIGRTMAX) {
        std::snprintf(buffer, sizeof buffer, "SIGRTMIN+%d", signal - SIGRTMIN);
    } else {
        std::snprintf(buffer, sizeof buffer, "SIG%d", signal);
    }
    return buffer;
}

const char* process_abnormal_end(const ProcessEnd& end, char (&buffer)[64]) {
    char name[32];
    const int signal = static_cast<int>(end.cause);
    std::snprintf(buffer, sizeof buffer, "was killed by signal %d (%s)", signal,
                  signal_name(signal, name));
    return buffer;
}
