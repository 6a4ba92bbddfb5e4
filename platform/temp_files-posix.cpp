// Temporary files on POSIX: made beside their target, renamed over it, leftovers removed.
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

#include "platform/file_closer.h"
#include "platform/files-posix.h"
#include "platform/files.h"
#include "platform/platform-posix.h"
#include "platform/temp_names.h"

namespace {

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

}  // namespace

// The access list (ACL) of a file, as the system stores it beside the permission bits.
constexpr const char* access_acl = "system.posix_acl_access";

// The access list of the file at path, or of kept, a descriptor of the file found there.
static ssize_t access_list_of(const std::string& path, int kept, char* list, size_t size) {
    return kept >= 0 ? ::fgetxattr(kept, access_acl, list, size)
                     : ::lgetxattr(path.c_str(), access_acl, list, size);
}

// Gives the new file fd the access list of the file at path (through kept, when the run holds
// that file open), if it has one. It comes after any fchmod, which would rewrite the list's
// mask. False, with errno, when it cannot be given.
static bool copy_access_list(const std::string& path, int kept, int fd) {
    char small[256];
    std::vector<char> large;
    char* list = small;
    ssize_t size = access_list_of(path, kept, small, sizeof small);
    if (size < 0 && errno == ERANGE) {
        size = access_list_of(path, kept, nullptr, 0);
        if (size > 0) {
            large.resize(static_cast<size_t>(size));
            list = large.data();
            size = access_list_of(path, kept, list, large.size());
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
        std::string temp = temp_file_name(name, writer.process, attempt);
        const std::string temp_path = folder.at(temp);
        if (temp_path.size() >= temp_path_room) return {};
        // An existing name is never taken over: its writer may be alive where no process id
        // of this one can tell.
        struct stat made;
        int fd = create_locked(temp_path, target.mode, made);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return {.handle = -1, .not_permitted = not_permitted(errno)};
        // The owner first: a change of owner may clear permission bits.
        bool given = !target.chown || ::fchown(fd, target.owner, target.group) == 0;
        const unsigned mode = target.mode;
        if (given && mode != 0 && (target.chown || (mode & creation_mask(folder)) != 0)) {
            ::fchmod(fd, mode);
        }
        // A file that is no longer there (replaced meanwhile) has no list to keep.
        given = given && (!target.exists || copy_access_list(folder.at(path), target.kept, fd));
        if (!given) {
            const bool refused = not_permitted(errno);
            file_discard(folder, fd, temp);
            return {.handle = -1, .not_permitted = refused};
        }
        temp_name = std::move(temp);  // cannot fail: the file exists now
        return {.handle = fd,
                .not_permitted = false,
                .device = static_cast<uint64_t>(made.st_dev),
                .inode = static_cast<uint64_t>(made.st_ino)};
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
// Room left below the descriptor limit for a kept file: the run's other files (the script,
// the next temporary file, the operands of an if, a listing's notices) always find one, with
// the files kept before still open in the closer's hands.
constexpr uint64_t kept_room = 32 + FileCloser::most_open;

bool file_replace(const Folder& folder, int handle, const std::string& temp,
                  const std::string& target, const FileWriter& writer, KeptFile* kept) {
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
    temp_released();  // after the rename: a signal before it still finds the file to remove
    // The lock marked a temporary file only: the value's file is left unlocked for others.
    const bool keep = kept != nullptr && !writer.late_errors && kept->inode != 0 &&
                      static_cast<uint64_t>(lock) + kept_room < writer.descriptors &&
                      ::flock(lock, LOCK_UN) == 0;
    if (keep) {
        kept->handle = lock;
        return true;
    }
    ::close(lock);  // a local file system reports nothing here that the writes did not
    return true;
}

// Files are kept on local file systems only, where a read comes short only at the end.
bool file_reads_as(const Folder& folder, const std::string& path, const KeptFile& kept,
                   const FileWriter& writer, int64_t& length) {
    struct stat st;
    const bool same = kept.handle >= 0 && ::lstat(folder.at(path).c_str(), &st) == 0 &&
                      S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == kept.device &&
                      static_cast<uint64_t>(st.st_ino) == kept.inode &&
                      st.st_uid == writer.user && (st.st_mode & S_IRUSR) != 0;
    if (same) length = static_cast<int64_t>(st.st_size);
    return same;
}

void file_discard(const Folder& folder, int handle, const std::string& temp) {
    ::unlink(folder.at(temp).c_str());  // before the close: the name is never left unlocked
    temp_released();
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
        long pid = temp_file_writer(temp, target);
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
