// Files on POSIX: descriptors for reading, and the names a folder holds.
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

#include "platform/case_names-posix.h"
#include "platform/dos_text.h"
#include "platform/files.h"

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

bool file_runnable(const Folder& folder, const std::string& path) {
    return ::access(folder.at(path).c_str(), X_OK) == 0;
}
