// Value targets on POSIX: who writes, what stands under a name, whether it holds the value.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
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

bool local_file_system(const std::string& folder) {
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
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0) writer.descriptors = limit.rlim_cur;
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
