// The listing of a folder on POSIX: its names as read, kept current from inotify's notices.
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
#include "platform/files-posix.h"
#include "platform/files.h"
#include "platform/temp_names.h"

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
        if (temp_file_writer(e->d_name, target) > 0 && target == file_name) {
            temps.push_back(e->d_name);
        }
    }
    ::closedir(d);
}

void DirectoryListing::State::add(const std::string& name) {
    std::string target;
    if (temp_file_writer(name, target) > 0) {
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
    bool temp = temp_file_writer(name, target) > 0;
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
