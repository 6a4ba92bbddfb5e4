// What an interruption finds on POSIX: the temporary file and scratch files the handler sees.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files-posix.h"
#include "platform/files.h"
#include "platform/platform-posix.h"
#include "platform/temp_names.h"
#include "platform/trace_output.h"

volatile sig_atomic_t starting_program = 0;

namespace {

// The temporary file being written, for the signal handler; process-wide because a handler
// can reach nothing else, and empty again once each write is done.
char pending_temp[temp_path_room];
volatile sig_atomic_t temp_pending = 0;

// The scratch files a run keeps in memory, for the signal handler. Each has two buffers: the
// one that held names is whole, and a new value goes to the other before held moves to it, so
// an interruption in the middle of a change still finds whole bytes. No initializers: all zero
// (nothing pending) as the program starts, with no constructor to touch their pages.
struct PendingScratch {
    static constexpr size_t capacity = 512;
    char path[4096];  // taken in the run's folder
    char temp[4096];  // the name it is replaced under when it must be replaced
    char bytes[2][capacity];
    size_t size[2];
    volatile sig_atomic_t held;  // 1 + the index of the whole buffer; 0: nothing pending
};
PendingScratch pending_scratch[2];

bool write_all_raw(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Async-signal-safe: the descriptor-checked write in place, else a new file renamed over.
void write_scratch_now(const PendingScratch& scratch) {
    const int at = scratch.held - 1;
    const char* data = scratch.bytes[at];
    const size_t size = scratch.size[at];
    const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = ::open(scratch.path, flags);
    if (fd < 0 && errno == ENOENT) fd = ::open(scratch.path, flags | O_CREAT | O_EXCL, 0666);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        if (st.st_size > static_cast<off_t>(size)) ::ftruncate(fd, 0);
        write_all_raw(fd, data, size);
        ::close(fd);
        return;
    }
    if (fd >= 0) ::close(fd);
    fd = ::open(scratch.temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const bool whole = write_all_raw(fd, data, size);
    ::close(fd);
    if (!whole || ::rename(scratch.temp, scratch.path) != 0) ::unlink(scratch.temp);
}

void remove_pending_temp_and_end(int sig) {
    if (!starting_program) {
        for (const PendingScratch& scratch : pending_scratch) {
            if (scratch.held > 0) write_scratch_now(scratch);
        }
        if (temp_pending) ::unlink(pending_temp);
        trace_output_flush();  // the trace up to here; only write(2) is called
    }
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered at the default action as soon as the handler returns
}

// Open for reading too: once renamed into place, the file may be kept open and read (KeptFile).
int create_exclusive(const char* name, unsigned mode) {
    return ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode == 0 ? 0666 : mode);
}

}  // namespace

bool file_scratch_pending(const Folder& folder, int slot, const std::string& path,
                          const char* data, size_t size) {
    PendingScratch& scratch = pending_scratch[slot];
    const std::string full = folder.at(path);
    // Room for the temporary name too: a dot and the process id more.
    if (size > PendingScratch::capacity || full.size() + 24 >= sizeof scratch.temp) {
        file_scratch_settled(slot);
        return false;
    }
    if (scratch.held == 0 || full != scratch.path) {
        // Named while nothing of the slot is pending.
        scratch.held = 0;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        const std::string temp = folder.at(temp_file_name(path, ::getpid(), 0));
        full.copy(scratch.path, full.size());
        scratch.path[full.size()] = '\0';
        temp.copy(scratch.temp, temp.size());
        scratch.temp[temp.size()] = '\0';
    }
    const int next = scratch.held == 1 ? 1 : 0;
    std::memcpy(scratch.bytes[next], data, size);
    scratch.size[next] = size;
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the bytes are whole before the switch
    scratch.held = next + 1;
    return true;
}

void file_scratch_settled(int slot) { pending_scratch[slot].held = 0; }

void file_start_up() {
    struct sigaction action = {};
    action.sa_handler = remove_pending_temp_and_end;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old = {};
        if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
            ::sigaction(sig, &action, nullptr);
        }
    }
}

int create_locked(const std::string& name, unsigned mode, struct stat& made) {
    name.copy(pending_temp, name.size());
    pending_temp[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before the flag
    temp_pending = 1;  // before the create, so no signal falls between the two
    int fd = create_exclusive(pending_temp, mode);
    if (fd < 0) {
        temp_pending = 0;
        return -1;
    }
    made = {};
    bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!taken && ::fstat(fd, &made) == 0 && made.st_nlink == 0) taken = true;  // removed already
    if (!taken) return fd;
    temp_pending = 0;  // the name is no longer this writer's to remove
    ::close(fd);
    errno = EEXIST;
    return -1;
}

void temp_released() { temp_pending = 0; }
