// Files on POSIX: descriptors for reading, and directory scans for the DOS name rules.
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
#include <unordered_map>
#include <utility>

#include "platform/case_names-posix.h"
#include "platform/dos_text.h"
#include "platform/files.h"
#include "platform/platform-posix.h"
#include "platform/trace_output.h"

int file_open_read(const Folder& folder, const char* name) {
    // O_NONBLOCK: a FIFO would otherwise hold the open until a writer came.
    int fd = ::open(folder.at(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A read at offset, or at the file's own position when offset is negative.
static long read_retried(int handle, char* buffer, size_t size, int64_t offset) {
    for (;;) {
        ssize_t n = offset < 0 ? ::read(handle, buffer, size)
                               : ::pread(handle, buffer, size, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<long>(n);
        if (errno == EAGAIN) {
            // O_NONBLOCK of the open changes nothing for a regular file on most file systems;
            // it is cleared where one heeds it, so the common read costs no extra call.
            int flags = ::fcntl(handle, F_GETFL);
            if (flags < 0 || (flags & O_NONBLOCK) == 0) return -1;
            if (::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
            continue;
        }
        if (errno != EINTR) return -1;
    }
}

long file_read(int handle, char* buffer, size_t size) {
    return read_retried(handle, buffer, size, -1);
}

long file_read_at(int handle, char* buffer, size_t size, int64_t offset) {
    return offset < 0 ? -1 : read_retried(handle, buffer, size, offset);
}

long file_read_from(int handle, char* buffer, size_t size, int64_t offset) {
    return file_read_at(handle, buffer, size, offset);
}

void file_close(int handle) { ::close(handle); }

bool file_present(const Folder& folder, const std::string& path) {
    struct stat st;
    return ::lstat(folder.at(path).c_str(), &st) == 0;
}

// False for network and user-space file systems of the folder: their notices tell
// only of this machine's changes, and closing a file there can report that its data did not
// all reach it.
static bool local_file_system(const std::string& folder) {
    struct statfs fs;
    if (::statfs(folder.c_str(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFE534D42:  // SMB2
        case 0xFF534D42:  // CIFS
        case 0x65735546:  // FUSE
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
        case 0x7461636F:  // OCFS2
        case 0x01161970:  // GFS2
            return false;
        default:
            return true;
    }
}

FileWriter file_writer(const Folder& folder) {
    FileWriter writer;
    writer.user = ::geteuid();
    writer.group = ::getegid();
    // A folder with its set-group-ID bit gives its group to the files made in it.
    const std::string itself = folder.itself();
    struct stat st;
    if (::stat(itself.c_str(), &st) == 0 && (st.st_mode & S_ISGID) != 0) writer.group = st.st_gid;
    writer.process = ::getpid();
    writer.late_errors = !local_file_system(itself);
    return writer;
}

// A file the user made read-only stays read-only, also for the superuser, who could write it.
static bool may_write(const std::string& path, const struct stat& st, unsigned user) {
    if (user == 0) return (st.st_mode & 0222) != 0;
    if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// True when this process may give a file it owns the group gid.
static bool member_of(gid_t gid) {
    if (::getegid() == gid) return true;
    const int size = ::getgroups(0, nullptr);
    if (size <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(size));  // up to 65,536: not on the stack
    const int count = ::getgroups(size, groups.data());
    return count > 0 && std::find(groups.begin(), groups.begin() + count, gid) != groups.end();
}

// A new file is the writer's, in the group new files get here. Where the old file's owner or
// group differ, the new one is given them; only the superuser may give another owner, and
// others a group they belong to. What cannot be kept so is kept by writing in place.
static void keep_owner_and_group(FileTarget& target, const struct stat& st,
                                 const FileWriter& writer) {
    target.owner = st.st_uid;
    target.group = st.st_gid;
    if (writer.user == 0) {
        target.chown = st.st_uid != 0 || st.st_gid != writer.group;
        return;
    }
    target.chown = st.st_gid != writer.group;
    target.in_place = st.st_uid != writer.user || (target.chown && !member_of(st.st_gid));
}

static FileTarget regular_target(const std::string& path, const struct stat& st,
                                 const FileWriter& writer) {
    FileTarget target;
    target.exists = true;
    target.refused = !may_write(path, st, writer.user);
    target.regular = true;
    target.mode = st.st_mode & 0777;
    target.sole_name = st.st_nlink == 1;
    target.size = st.st_size;
    target.device = static_cast<uint64_t>(st.st_dev);
    target.inode = static_cast<uint64_t>(st.st_ino);
    keep_owner_and_group(target, st, writer);
    return target;
}

FileTarget file_target(const Folder& folder, const std::string& name, const FileWriter& writer) {
    FileTarget target;
    struct stat st;
    const std::string path = folder.at(name);
    if (::lstat(path.c_str(), &st) != 0) {
        // Only a name that is free may be taken; anything else is in the way.
        target.refused = errno != ENOENT;
        return target;
    }
    if (S_ISREG(st.st_mode)) return regular_target(path, st, writer);
    target.exists = true;
    target.refused = S_ISDIR(st.st_mode);
    return target;
}

// Compares the rest of the file with data, a block at a time, to its end: a read of 0 bytes,
// or, where short_read_ends, a read that came short with all of data matched. On a local file
// system a regular file's read comes short only at the file's end as it then is, and the file's
// size has been seen to be data's; elsewhere the read of 0 bytes is asked for.
static bool rest_is(int fd, const char* data, size_t size, bool short_read_ends) {
    char block[1024];
    for (;;) {
        const long n = file_read(fd, block, sizeof block);
        if (n <= 0) return n == 0 && size == 0;
        const size_t got = static_cast<size_t>(n);
        if (got > size || std::memcmp(block, data, got) != 0) return false;
        data += got;
        size -= got;
        if (size == 0 && short_read_ends && got < sizeof block) return true;
    }
}

int file_open_target(const Folder& folder, const std::string& name, const FileWriter& writer,
                     FileTarget& target) {
    const std::string path = folder.at(name);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    target = regular_target(path, st, writer);
    return fd;
}

bool file_holds(int handle, const FileTarget& target, const char* data, size_t size,
                const FileWriter& writer) {
    return !target.refused && target.sole_name && target.size == static_cast<int64_t>(size) &&
           rest_is(handle, data, size, !writer.late_errors);
}

volatile sig_atomic_t starting_program = 0;

namespace {

// The temporary file being written, for the signal handler; process-wide because a handler
// can reach nothing else, and empty again once each write is done.
char pending_temp[4096];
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

// The entry's umask, read at its first file that needs it: a process may change it between two
// entries. A folder of no entry reads it each time.
mode_t creation_mask(const Folder& folder) {
    CreationMask plain;
    CreationMask& creation = folder.entry() != nullptr ? folder.entry()->state().creation : plain;
    if (!creation.known) {
        creation.mask = ::umask(0);
        ::umask(creation.mask);
        creation.known = true;
    }
    return creation.mask;
}

int create_exclusive(const char* name, unsigned mode) {
    return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode == 0 ? 0666 : mode);
}

// The writer's process id from a temporary file's name, 0 when it is no such name.
long writer_of(const std::string& name, std::string& target) {
    size_t dot = name.rfind('.');
    if (name.size() < 4 || name[0] != '.' || dot == std::string::npos || dot < 2 ||
        dot + 1 == name.size() || name.size() - dot > 11) {
        return 0;
    }
    long pid = 0;
    for (size_t i = dot + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    target = name.substr(1, dot - 1);
    return pid;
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
        const std::string temp = folder.at("." + path + "." + std::to_string(::getpid()));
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

// The number in the name of a temporary file: the writer's process id first, then others,
// should another writer (of another PID namespace, say) hold that name.
static long temp_number(long process, int attempt) {
    return attempt == 0 ? process : process * 100 + attempt;
}
constexpr int temp_attempts = 100;

// Takes the name for the signal handler and creates the file under it, locked: the lock is
// how another run tells a living writer. -1, with errno, when no file was made; EEXIST also
// when a run looking for leftovers took the new file in the moment before it was locked, and
// removes it.
static int create_locked(const std::string& name, unsigned mode) {
    name.copy(pending_temp, name.size());
    pending_temp[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before the flag
    temp_pending = 1;  // before the create, so no signal falls between the two
    int fd = create_exclusive(pending_temp, mode);
    if (fd < 0) {
        temp_pending = 0;
        return -1;
    }
    struct stat st;
    bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!taken && ::fstat(fd, &st) == 0 && st.st_nlink == 0) taken = true;  // removed already
    if (!taken) return fd;
    temp_pending = 0;  // the name is no longer this writer's to remove
    ::close(fd);
    errno = EEXIST;
    return -1;
}

// The access list (ACL) of a file, as the system stores it beside the permission bits.
constexpr const char* access_acl = "system.posix_acl_access";

// Gives the new file fd the access list of the file at path, if it has one. It comes after
// any fchmod, which would rewrite the list's mask. False, with errno, when it cannot be given.
static bool copy_access_list(const std::string& path, int fd) {
    char small[256];
    std::vector<char> large;
    char* list = small;
    ssize_t size = ::lgetxattr(path.c_str(), access_acl, small, sizeof small);
    if (size < 0 && errno == ERANGE) {
        size = ::lgetxattr(path.c_str(), access_acl, nullptr, 0);
        if (size > 0) {
            large.resize(static_cast<size_t>(size));
            list = large.data();
            size = ::lgetxattr(path.c_str(), access_acl, list, large.size());
        }
    }
    // No list, or none this file system keeps: the permission bits are the whole rule.
    if (size <= 0) return size == 0 || errno == ENODATA || errno == ENOTSUP || errno == ENOENT;
    return ::fsetxattr(fd, access_acl, list, static_cast<size_t>(size), 0) == 0;
}

// The failures of a new file that another way of writing may avoid. EINVAL: an owner or
// group that this user namespace cannot map.
static bool not_permitted(int error) {
    return error == EACCES || error == EPERM || error == EINVAL;
}

FileOpened file_create_temp(const Folder& folder, const std::string& name, const std::string& path,
                            const FileTarget& target, const FileWriter& writer,
                            std::string& temp_name) {
    for (int attempt = 0; attempt < temp_attempts; ++attempt) {
        std::string temp = "." + name + "." + std::to_string(temp_number(writer.process, attempt));
        const std::string temp_path = folder.at(temp);
        if (temp_path.size() >= sizeof pending_temp) return {};
        // An existing name is never taken over: its writer may be alive where no process id
        // of this one can tell.
        int fd = create_locked(temp_path, target.mode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {.handle = -1, .not_permitted = not_permitted(errno)};
        // The owner first: a change of owner may clear permission bits.
        bool given = !target.chown || ::fchown(fd, target.owner, target.group) == 0;
        const unsigned mode = target.mode;
        if (given && mode != 0 && (target.chown || (mode & creation_mask(folder)) != 0)) {
            ::fchmod(fd, mode);
        }
        // A file that is no longer there (replaced meanwhile) has no list to keep.
        given = given && (!target.exists || copy_access_list(folder.at(path), fd));
        if (!given) {
            const bool refused = not_permitted(errno);
            file_discard(folder, fd, temp);
            return {.handle = -1, .not_permitted = refused};
        }
        temp_name = std::move(temp);  // cannot fail: the file exists now
        return {.handle = fd, .not_permitted = false};
    }
    return {};
}

FileOpened file_open_in_place(const Folder& folder, const std::string& path,
                              const FileTarget& target, int64_t length) {
    // O_NONBLOCK: a FIFO put in its place meanwhile never holds the open. A name that was
    // free is created new, so a file renamed there meanwhile is not taken for it.
    int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if (!target.exists) flags |= O_CREAT | O_EXCL;
    const int fd = ::open(folder.at(path).c_str(), flags, 0666);
    if (fd < 0) return {};
    struct stat st;
    const bool same =
        ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        (!target.exists || (static_cast<uint64_t>(st.st_dev) == target.device &&
                            static_cast<uint64_t>(st.st_ino) == target.inode));
    // Emptying and filling a page again costs the system more than writing over it.
    const bool covered = st.st_size == 0 || (length >= 0 && st.st_size <= length);
    if (same && (covered || ::ftruncate(fd, 0) == 0)) return {.handle = fd, .not_permitted = false};
    ::close(fd);
    return {};
}

bool file_write(int handle, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(handle, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool file_finish(int handle) { return ::close(handle) == 0; }

// The lock stays held until the temporary name is gone, so no run takes the file for a
// leftover in between. Where closing can report that the data did not all reach the file
// (a network file system), the close comes before the rename, on a second descriptor.
bool file_replace(const Folder& folder, int handle, const std::string& temp,
                  const std::string& target, const FileWriter& writer) {
    int lock = handle;
    if (writer.late_errors) {
        lock = ::dup(handle);
        if (lock < 0) {
            file_discard(folder, handle, temp);
            return false;
        }
        if (::close(handle) != 0) {
            file_discard(folder, lock, temp);
            return false;
        }
    }
    if (::rename(folder.at(temp).c_str(), folder.at(target).c_str()) != 0) {
        file_discard(folder, lock, temp);
        return false;
    }
    temp_pending = 0;  // after the rename: a signal before it still finds the file to remove
    ::close(lock);     // a local file system reports nothing here that the writes did not
    return true;
}

void file_discard(const Folder& folder, int handle, const std::string& temp) {
    ::unlink(folder.at(temp).c_str());  // before the close: the name is never left unlocked
    temp_pending = 0;
    ::close(handle);
}

// A leftover is a file that nobody holds a lock on, still under its name when locked here. It
// is removed with the lock held, so its writer, should it be in the moment between its create
// and its lock, finds its file gone and takes another name.
static bool abandoned(int fd, const std::string& temp) {
    struct stat held, named;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    if (::fstat(fd, &held) != 0 || ::lstat(temp.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

void file_remove_dead_leftovers(const Folder& folder, std::vector<std::string>& temps) {
    std::string target;
    for (const std::string& temp : temps) {
        long pid = writer_of(temp, target);
        // A process of that id that lives, or that this process cannot even ask about, keeps
        // the file: it may be its writer.
        if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = folder.at(temp);
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == EACCES) {
            fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd < 0) continue;
        if (abandoned(fd, path)) ::unlink(path.c_str());
        ::close(fd);
    }
    temps.clear();
}

bool name_exists(const Folder& folder, const std::string& path) {
    struct stat st;
    return ::stat(folder.at(path).c_str(), &st) == 0;
}

// A directory that cannot be opened for want of descriptors or memory sets unknown, when
// given: the name may be there.
bool name_scan(const Folder& folder, const std::string& dir, const std::string& base,
               std::string& found, bool* unknown) {
    DIR* d = ::opendir(dir.empty() ? folder.itself().c_str() : folder.at(dir).c_str());
    if (d == nullptr) {
        if (unknown != nullptr && (errno == EMFILE || errno == ENFILE || errno == ENOMEM)) {
            *unknown = true;
        }
        return false;
    }
    bool hit = false;
    while (struct dirent* e = ::readdir(d)) {
        if (strcasecmp(e->d_name, base.c_str()) == 0) {
            found = dir + e->d_name;
            hit = true;
            break;
        }
    }
    ::closedir(d);
    return hit;
}

bool is_regular_file(const Folder& folder, const std::string& path) {
    struct stat st;
    return ::stat(folder.at(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

size_t delete_files_with_extension(const Folder& folder, const char* ext) {
    size_t deleted = 0;
    DIR* d = ::opendir(folder.itself().c_str());
    if (d == nullptr) return deleted;
    size_t ext_len = std::char_traits<char>::length(ext);
    while (struct dirent* e = ::readdir(d)) {
        size_t len = std::char_traits<char>::length(e->d_name);
        if (len < ext_len || strcasecmp(e->d_name + len - ext_len, ext) != 0) continue;
        struct stat st;
        const std::string path = folder.at(e->d_name);
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A file gone meanwhile was deleted by someone else: nothing to tell.
        if (::unlink(path.c_str()) == 0) {
            ++deleted;
        } else if (errno != ENOENT) {
            std::fprintf(stderr, "talvero: cannot delete %s: %s\n", e->d_name, std::strerror(errno));
        }
    }
    ::closedir(d);
    return deleted;
}

// The lowered name a look-up matches by: strcasecmp's rule, A-Z only.
static std::string lowered(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = lower_letter(c);
    return key;
}

// The listing on POSIX: the names as read, kept current from inotify's notices.
struct DirectoryListing::State {
    Folder folder;  // of the listing loaded, or of the look-ups since it was dropped
    bool find(const std::string& name, std::string& found);
    void take_leftovers(const std::string& file_name, std::vector<std::string>& temps);
    void forget();
    bool scan_instead();
    // Loads the listing and, with apply_notices, applies the changes noticed since; false
    // when look-ups must scan instead.
    bool kept_current(bool apply_notices = true);
    void scan_leftovers(const std::string& file_name, std::vector<std::string>& temps);
    bool current();
    // With watch, notices are asked for (where they can be had); without, only the leftovers
    // found count.
    void load(bool watch);
    void add(const std::string& name);
    void remove(const std::string& name);

    static constexpr size_t event_buffer_size = 1 << 16;

    int notices_ = -1;
    bool loaded_ = false;
    bool unwatched_ = false;  // no notices to be had: scan every time
    bool unasked_ = false;    // loaded for leftovers alone: no notices asked for yet
    int scans_ = 0;           // look-ups of this run answered by a scan, before any listing
    bool scanning_ = false;   // the listing ran out of memory: every look-up of the run scans
    std::unordered_map<std::string, std::vector<std::string>> names_;      // by lowered name
    std::unordered_map<std::string, std::vector<std::string>> leftovers_;  // by value file
    std::unique_ptr<char[]> events_;  // where the notices are read, once there is a watch
};

DirectoryListing::DirectoryListing() = default;

DirectoryListing::~DirectoryListing() { forget(); }

// Made at the first look-up, so a run that looks nothing up takes no memory for it.
DirectoryListing::State& DirectoryListing::state() {
    if (!state_) state_ = std::make_unique<State>();
    return *state_;
}

bool DirectoryListing::find(const Folder& folder, const std::string& name, std::string& found) {
    State& s = state();
    if (!s.loaded_) s.folder = folder;
    return s.find(name, found);
}

void DirectoryListing::take_leftovers(const Folder& folder, const std::string& file_name,
                                      std::vector<std::string>& temps) {
    State& s = state();
    if (!s.loaded_) s.folder = folder;
    s.take_leftovers(file_name, temps);
}

void DirectoryListing::forget() {
    if (state_) state_->forget();
}

// Setting up a watch and closing it again costs more than a few scans (closing waits for the
// kernel), so a run scans for its first look-ups and keeps a listing only once it makes many.
constexpr int scans_before_listing = 16;

bool DirectoryListing::State::scan_instead() {
    if (scanning_) return true;
    if (loaded_ || scans_ >= scans_before_listing) return false;
    ++scans_;
    return true;
}

bool DirectoryListing::State::find(const std::string& name, std::string& found) {
    if (scan_instead() || !kept_current()) return name_scan(folder, "", name, found, nullptr);
    auto it = names_.find(lowered(name));
    if (it == names_.end()) return false;
    // Several names that differ in case alone: the directory's own order decides, as a scan.
    if (it->second.size() > 1) return name_scan(folder, "", name, found, nullptr);
    found = it->second.front();
    return true;
}

void DirectoryListing::State::take_leftovers(const std::string& file_name,
                                             std::vector<std::string>& temps) {
    if (scan_instead() || !kept_current(false)) {
        scan_leftovers(file_name, temps);
        return;
    }
    auto it = leftovers_.find(file_name);
    if (it == leftovers_.end()) return;
    temps = std::move(it->second);
    leftovers_.erase(it);
}

void DirectoryListing::State::forget() {
    if (notices_ >= 0) ::close(notices_);
    notices_ = -1;
    loaded_ = false;
    unwatched_ = false;
    unasked_ = false;
    scanning_ = false;
    scans_ = 0;
    // Swapped out, not cleared, so the memory goes too: the listing may have run out of it.
    decltype(names_)().swap(names_);
    decltype(leftovers_)().swap(leftovers_);
}

// The listing takes memory as the directory grows; where there is not enough of it, the run
// looks up names as it would without notices, by scanning. The watch is set up at the first
// look-up of a name that needs it: a run that only writes its values takes no notices, which
// its own creates and renames would otherwise fill with work for the kernel that nobody reads.
bool DirectoryListing::State::kept_current(bool apply_notices) {
    try {
        if (!loaded_ || (apply_notices && unasked_)) load(apply_notices);
        return !apply_notices || current();
    } catch (const std::bad_alloc&) {
        forget();
        scanning_ = true;
        return false;
    }
}

// The watch is set before the directory is read, so no change can fall between the two.
// Without a watch the names cannot be trusted later, but the leftovers found still count.
void DirectoryListing::State::load(bool watch) {
    const int scans = scans_;
    forget();
    scans_ = scans;
    const std::string itself = folder.itself();
    if (watch && local_file_system(itself)) notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (notices_ >= 0 && ::inotify_add_watch(notices_, itself.c_str(), changes) < 0) {
        ::close(notices_);
        notices_ = -1;
    }
    // Off the stack: a run may have a small stack, and the notices come in large reads.
    if (notices_ >= 0 && !events_) events_ = std::make_unique<char[]>(event_buffer_size);
    unwatched_ = notices_ < 0;
    unasked_ = !watch;
    if (DIR* d = ::opendir(itself.c_str())) {
        while (struct dirent* e = ::readdir(d)) add(e->d_name);
        ::closedir(d);
    }
    if (unwatched_) names_.clear();
    loaded_ = true;
}

// Applies the changes noticed since the last look-up; false when the listing cannot be kept.
bool DirectoryListing::State::current() {
    if (unwatched_) return false;
    char* const buffer = events_.get();  // new[] aligns it for any inotify_event
    constexpr size_t largest = sizeof(struct inotify_event) + NAME_MAX + 1;
    for (;;) {
        ssize_t n = ::read(notices_, buffer, event_buffer_size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 || errno == EAGAIN;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(p);
            p += sizeof(struct inotify_event) + event->len;
            if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                load(true);  // changes were lost, or the directory itself moved: read it again
                return !unwatched_;
            }
            if (event->len == 0) continue;
            if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) add(event->name);
            if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) remove(event->name);
        }
        if (static_cast<size_t>(n) + largest <= event_buffer_size) return true;  // read to the end
    }
}

void DirectoryListing::State::scan_leftovers(const std::string& file_name,
                                             std::vector<std::string>& temps) {
    DIR* d = ::opendir(folder.itself().c_str());
    if (d == nullptr) return;
    std::string target;
    while (struct dirent* e = ::readdir(d)) {
        if (writer_of(e->d_name, target) > 0 && target == file_name) temps.push_back(e->d_name);
    }
    ::closedir(d);
}

void DirectoryListing::State::add(const std::string& name) {
    std::string target;
    if (writer_of(name, target) > 0) {
        leftovers_[target].push_back(name);
        return;
    }
    std::vector<std::string>& same = names_[lowered(name)];
    for (const std::string& known : same) {
        if (known == name) return;  // seen by the scan and noticed as well
    }
    same.push_back(name);
}

void DirectoryListing::State::remove(const std::string& name) {
    std::string target;
    bool temp = writer_of(name, target) > 0;
    auto& map = temp ? leftovers_ : names_;
    auto it = map.find(temp ? target : lowered(name));
    if (it == map.end()) return;
    std::vector<std::string>& same = it->second;
    for (size_t i = 0; i < same.size(); ++i) {
        if (same[i] == name) {
            same.erase(same.begin() + static_cast<long>(i));
            break;
        }
    }
    if (same.empty()) map.erase(it);
}

bool file_runnable(const Folder& folder, const std::string& path) {
    return ::access(folder.at(path).c_str(), X_OK) == 0;
}
