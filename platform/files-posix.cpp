// Files on POSIX: descriptors for reading, and directory scans for the DOS name rules.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <unordered_map>
#include <utility>

#include "platform/dos_text.h"
#include "platform/files.h"
#include "platform/platform-posix.h"

int file_open_read(const char* path) {
    // O_NONBLOCK: a FIFO would otherwise hold the open until a writer came.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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

bool file_seek(int handle, int64_t offset) {
    return offset >= 0 && ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

void file_close(int handle) { ::close(handle); }

bool file_present(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// The temporary file being written, for the signal handler; process-wide because a handler
// can reach nothing else, and empty again once each write is done.
char pending_temp[4096];
volatile sig_atomic_t temp_pending = 0;

void remove_pending_temp_and_end(int sig) {
    if (temp_pending) ::unlink(pending_temp);
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // delivered at the default action as soon as the handler returns
}

const FileWriter& writer() {
    FileWriter& writer = platform_state().writer;
    if (!writer.known) {
        writer.user = ::geteuid();
        writer.process = ::getpid();
        writer.known = true;
    }
    return writer;
}

mode_t creation_mask() {
    CreationMask& creation = platform_state().creation;
    if (!creation.known) {
        creation.mask = ::umask(0);
        ::umask(creation.mask);
        creation.known = true;
    }
    return creation.mask;
}

// A file the user made read-only stays read-only, also for the superuser, who could write it.
bool may_write(const std::string& path, const struct stat& st, uid_t user) {
    if (user == 0) return (st.st_mode & 0222) != 0;
    if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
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

FileTarget file_target(const std::string& path) {
    FileTarget target;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        // Only a name that is free may be taken; anything else is in the way.
        target.refused = errno != ENOENT;
        return target;
    }
    target.exists = true;
    if (S_ISDIR(st.st_mode)) {
        target.refused = true;
    } else if (S_ISREG(st.st_mode)) {
        target.refused = !may_write(path, st, writer().user);
        target.rights = st.st_mode & 0777;
    }
    return target;
}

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

int file_create_temp(const std::string& target, unsigned mode, std::string& temp_name) {
    std::string name = "." + target + "." + std::to_string(writer().process);
    if (name.size() >= sizeof pending_temp) return -1;
    name.copy(pending_temp, name.size());
    pending_temp[name.size()] = '\0';
    std::atomic_signal_fence(std::memory_order_seq_cst);  // the name is whole before the flag
    temp_pending = 1;  // before the create, so no signal falls between the two
    int fd = create_exclusive(pending_temp, mode);
    if (fd < 0 && errno == EEXIST) {
        // Left by a dead process that had this process id: no living writer holds the name.
        ::unlink(pending_temp);
        fd = create_exclusive(pending_temp, mode);
    }
    if (fd < 0) {
        temp_pending = 0;
        return -1;
    }
    if (mode != 0 && (mode & creation_mask()) != 0) ::fchmod(fd, mode);
    temp_name = name;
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
    bool replaced = ::rename(temp.c_str(), target.c_str()) == 0;
    temp_pending = 0;  // after the rename: a signal before it still finds the file to remove
    return replaced;
}

void file_discard(const std::string& temp) {
    ::unlink(temp.c_str());
    temp_pending = 0;
}

void file_remove_dead_leftovers(std::vector<std::string>& temps) {
    std::string target;
    for (const std::string& temp : temps) {
        long pid = writer_of(temp, target);
        // A writer that still lives, or that this process cannot even ask about, keeps its file.
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlink(temp.c_str());
        }
    }
    temps.clear();
}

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

bool find_case_path(const std::string& path, std::string& found) {
    if (find_case_variant(path, found)) return true;
    std::string sofar;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        std::string hit;
        if (part.empty() || !find_case_variant(sofar + part, hit)) {
            if (!part.empty()) return false;
            hit = sofar;  // a leading or doubled slash stays as it is
        }
        if (slash == std::string::npos) {
            found = hit;
            return true;
        }
        sofar = hit + "/";
        start = slash + 1;
    }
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

// The lowered name a look-up matches by: strcasecmp's rule, A-Z only.
static std::string lowered(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = lower_letter(c);
    return key;
}

// The listing on POSIX: the names as read, kept current from inotify's notices.
struct DirectoryListing::State {
    bool find(const std::string& name, std::string& found);
    void take_leftovers(const std::string& file_name, std::vector<std::string>& temps);
    void forget();
    bool scan_instead();
    void scan_leftovers(const std::string& file_name, std::vector<std::string>& temps);
    bool current();
    void load();
    void add(const std::string& name);
    void remove(const std::string& name);

    int notices_ = -1;
    bool loaded_ = false;
    bool unwatched_ = false;  // no notices to be had: scan every time
    int scans_ = 0;           // look-ups of this run answered by a scan, before any listing
    std::unordered_map<std::string, std::vector<std::string>> names_;      // by lowered name
    std::unordered_map<std::string, std::vector<std::string>> leftovers_;  // by value file
};

DirectoryListing::DirectoryListing() = default;

DirectoryListing::~DirectoryListing() {
    if (state_) state_->forget();
}

DirectoryListing::State& DirectoryListing::state() {
    if (!state_) state_ = std::make_unique<State>();
    return *state_;
}

bool DirectoryListing::find(const std::string& name, std::string& found) {
    return state().find(name, found);
}

void DirectoryListing::take_leftovers(const std::string& file_name,
                                      std::vector<std::string>& temps) {
    state().take_leftovers(file_name, temps);
}

void DirectoryListing::forget() {
    if (state_) state_->forget();
}

// Setting up a watch and closing it again costs more than a few scans (closing waits for the
// kernel), so a run scans for its first look-ups and keeps a listing only once it makes many.
constexpr int scans_before_listing = 16;

bool DirectoryListing::State::scan_instead() {
    if (loaded_ || scans_ >= scans_before_listing) return false;
    ++scans_;
    return true;
}

bool DirectoryListing::State::find(const std::string& name, std::string& found) {
    if (scan_instead()) return scan_for("", name, found);
    if (!current()) return scan_for("", name, found);
    auto it = names_.find(lowered(name));
    if (it == names_.end()) return false;
    // Several names that differ in case alone: the directory's own order decides, as a scan.
    if (it->second.size() > 1) return scan_for("", name, found);
    found = it->second.front();
    return true;
}

void DirectoryListing::State::take_leftovers(const std::string& file_name,
                                             std::vector<std::string>& temps) {
    if (scan_instead()) {
        scan_leftovers(file_name, temps);
        return;
    }
    if (!loaded_) load();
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
    scans_ = 0;
    names_.clear();
    leftovers_.clear();
}

// Network and user-space file systems notify only of this machine's changes, so a listing
// there would miss another host's files: such a directory is scanned at every look-up.
static bool notices_cover_all_changes() {
    struct statfs fs;
    if (::statfs(".", &fs) != 0) return false;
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

// The watch is set before the directory is read, so no change can fall between the two.
// Without a watch the names cannot be trusted later, but the leftovers found still count.
void DirectoryListing::State::load() {
    const int scans = scans_;
    forget();
    scans_ = scans;
    if (notices_cover_all_changes()) notices_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    constexpr uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    if (notices_ >= 0 && ::inotify_add_watch(notices_, ".", changes) < 0) {
        ::close(notices_);
        notices_ = -1;
    }
    unwatched_ = notices_ < 0;
    if (DIR* d = ::opendir(".")) {
        while (struct dirent* e = ::readdir(d)) add(e->d_name);
        ::closedir(d);
    }
    if (unwatched_) names_.clear();
    loaded_ = true;
}

// Applies the changes noticed since the last look-up; false when the listing cannot be kept.
bool DirectoryListing::State::current() {
    if (!loaded_) load();
    if (unwatched_) return false;
    alignas(struct inotify_event) char buffer[1 << 16];
    constexpr size_t largest = sizeof(struct inotify_event) + NAME_MAX + 1;
    for (;;) {
        ssize_t n = ::read(notices_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 || errno == EAGAIN;
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(p);
            p += sizeof(struct inotify_event) + event->len;
            if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) != 0) {
                load();  // changes were lost, or the directory itself moved: read it again
                return !unwatched_;
            }
            if (event->len == 0) continue;
            if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) add(event->name);
            if ((event->mask & (IN_DELETE | IN_MOVED_FROM)) != 0) remove(event->name);
        }
        if (static_cast<size_t>(n) + largest <= sizeof buffer) return true;  // read to the end
    }
}

void DirectoryListing::State::scan_leftovers(const std::string& file_name,
                                             std::vector<std::string>& temps) {
    DIR* d = ::opendir(".");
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
