// Files on POSIX: descriptors for reading, and directory scans for the DOS name rules.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files.h"

int file_open_read(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long file_read(int handle, char* buffer, size_t size) {
    for (;;) {
        ssize_t n = ::read(handle, buffer, size);
        if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
}

bool file_seek(int handle, int64_t offset) {
    return offset >= 0 && ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

void file_close(int handle) { ::close(handle); }

int file_create_temp(const std::string& target, std::string& temp_name) {
    // A write past a file-size limit must fail like a full disk, not end the process.
    static const bool xfsz_ignored = (signal(SIGXFSZ, SIG_IGN), true);
    (void)xfsz_ignored;
    std::string pattern = "." + target + ".XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    static const mode_t mode = [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    ::fchmod(fd, mode);  // the permissions a plain create would give
    temp_name = pattern;
    return fd;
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

bool file_replace(const std::string& temp, const std::string& target) {
    return ::rename(temp.c_str(), target.c_str()) == 0;
}

void file_remove(const std::string& path) { ::unlink(path.c_str()); }

static bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

static void split_path(const std::string& path, std::string& dir, std::string& base) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir.clear();
        base = path;
    } else {
        dir = path.substr(0, slash + 1);
        base = path.substr(slash + 1);
    }
}

// The first entry of dir (empty for the current directory) that matches base when
// letter case is ignored.
static bool scan_for(const std::string& dir, const std::string& base, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return false;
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

bool find_case_variant(const std::string& path, std::string& found) {
    if (exists(path)) {
        found = path;
        return true;
    }
    std::string dir, base;
    split_path(path, dir, base);
    return !base.empty() && scan_for(dir, base, found);
}

bool find_script_file(const std::string& typed, std::string& found) {
    if (find_case_variant(typed, found)) return true;
    std::string dir, base;
    split_path(typed, dir, base);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot <= 8) return false;
    return scan_for(dir, base.substr(0, 8) + base.substr(dot), found);
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void delete_files_with_extension(const char* ext) {
    DIR* d = ::opendir(".");
    if (d == nullptr) return;
    size_t ext_len = std::char_traits<char>::length(ext);
    while (struct dirent* e = ::readdir(d)) {
        size_t len = std::char_traits<char>::length(e->d_name);
        if (len < ext_len || strcasecmp(e->d_name + len - ext_len, ext) != 0) continue;
        struct stat st;
        if (::lstat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(e->d_name);
    }
    ::closedir(d);
}
