// Files in the browser: one folder in memory, given by the page and told of every finished write.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/case_names-posix.h"
#include "platform/dos_text.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/temp_names.h"

// The page's copy of the folder follows every finished write and every removal.
EM_JS(void, folder_told_written, (const char* name, const char* data, size_t size),
      { Module.talveroHost.written(name, data, size); });
EM_JS(void, folder_told_removed, (const char* name), { Module.talveroHost.removed(name); });

namespace {

// A file's bytes, shared by the handles open on it: a file replaced by a rename stays whole for
// a reader that opened it before, as on a disk.
struct FileData {
    std::vector<char> bytes;
    uint64_t id = 0;       // stands in for the inode
    uint64_t version = 0;  // counts the writes, for the identity's change time
};

struct Entry {
    bool directory = false;
    std::shared_ptr<FileData> data;  // null for a directory
};

// The folder: paths relative to it, '/' between components, in name order.
std::map<std::string, Entry> entries;
uint64_t next_id = 1;

struct OpenFile {
    std::shared_ptr<FileData> data;
    int64_t position = 0;
    std::string path;  // the name it was written under, told to the page when it is finished
    bool written = false;
};
std::vector<std::unique_ptr<OpenFile>> handles;

// The path in the folder's own form: "." and empty components dropped, ".." taken back; false
// for a path that leaves the folder (absolute, or too many "..").
bool normal(const std::string& path, std::string& out) {
    if (path.empty() || path[0] == '/') return false;
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    out.clear();
    for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
    return true;
}

Entry* find(const std::string& path) {
    std::string key;
    if (!normal(path, key)) return nullptr;
    if (key.empty()) return nullptr;  // the folder itself is no entry
    auto it = entries.find(key);
    return it == entries.end() ? nullptr : &it->second;
}

std::string parent_of(const std::string& key) {
    size_t slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash);
}

// Where a new entry may go: the folder itself, or a directory of it.
bool parent_exists(const std::string& key) {
    const std::string parent = parent_of(key);
    if (parent.empty()) return true;
    auto it = entries.find(parent);
    return it != entries.end() && it->second.directory;
}

FileData* regular(const std::string& path) {
    Entry* e = find(path);
    return e != nullptr && !e->directory ? e->data.get() : nullptr;
}

int open_handle(std::shared_ptr<FileData> data, std::string path, bool written) {
    auto file = std::make_unique<OpenFile>();
    file->data = std::move(data);
    file->path = std::move(path);
    file->written = written;
    for (size_t i = 0; i < handles.size(); ++i) {
        if (!handles[i]) {
            handles[i] = std::move(file);
            return static_cast<int>(i);
        }
    }
    handles.push_back(std::move(file));
    return static_cast<int>(handles.size() - 1);
}

OpenFile* handle_of(int handle) {
    if (handle < 0 || static_cast<size_t>(handle) >= handles.size()) return nullptr;
    return handles[static_cast<size_t>(handle)].get();
}

void close_handle(int handle) {
    if (handle_of(handle) != nullptr) handles[static_cast<size_t>(handle)].reset();
}

// A new, empty file at path, in place of what was there; null where it cannot be made.
std::shared_ptr<FileData> make_file(const std::string& path) {
    std::string key;
    if (!normal(path, key) || key.empty() || !parent_exists(key)) return nullptr;
    auto data = std::make_shared<FileData>();
    data->id = next_id++;
    entries[key] = Entry{false, data};
    return data;
}

// The name of the page's copy: temporary files are this folder's own and never shown.
void tell_written(const std::string& path) {
    std::string key;
    FileData* data = regular(path);
    if (data == nullptr || !normal(path, key)) return;
    folder_told_written(key.c_str(), data->bytes.data(), data->bytes.size());
}

void tell_removed(const std::string& key) { folder_told_removed(key.c_str()); }

bool remove_entry(const std::string& path, bool tell) {
    std::string key;
    if (!normal(path, key)) return false;
    auto it = entries.find(key);
    if (it == entries.end() || it->second.directory) return false;
    entries.erase(it);
    if (tell) tell_removed(key);
    return true;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lower_letter(x) == lower_letter(y);
           });
}

// The entries directly in dir (a normal path, empty for the folder), by name.
template <typename Visit>
void each_in(const std::string& dir, Visit visit) {
    for (const auto& [key, entry] : entries) {
        if (parent_of(key) != dir) continue;
        const std::string name = dir.empty() ? key : key.substr(dir.size() + 1);
        if (!visit(name, entry)) return;
    }
}

bool exists(const std::string& path) {
    std::string key;
    if (!normal(path, key)) return false;
    return key.empty() || entries.count(key) != 0;
}

// The writer's number in a temporary file's name: there is one writer, this module.
constexpr long writer_process = 1;

}  // namespace

// What the page puts into the folder before a run, and the writes of its helpers: a file that
// exists is written in place, as a program writes it, so a reader open on it reads the new bytes.
extern "C" {

EMSCRIPTEN_KEEPALIVE void talvero_folder_put(const char* path, const char* data, size_t size) {
    Entry* e = find(path);
    std::shared_ptr<FileData> file = e != nullptr && !e->directory ? e->data : make_file(path);
    if (!file) return;
    file->bytes.assign(data, data + size);
    ++file->version;
}

EMSCRIPTEN_KEEPALIVE void talvero_folder_put_directory(const char* path) {
    std::string key;
    if (normal(path, key) && !key.empty() && parent_exists(key)) entries[key] = Entry{true, {}};
}

EMSCRIPTEN_KEEPALIVE void talvero_folder_remove(const char* path) { remove_entry(path, false); }

}  // extern "C"

int file_open_read(const Folder& folder, const char* name) {
    const std::string path = folder.at(name);
    Entry* e = find(path);
    if (e == nullptr || e->directory) return -1;
    return open_handle(e->data, path, false);
}

long file_read(int handle, char* buffer, size_t size) {
    OpenFile* f = handle_of(handle);
    if (f == nullptr) return -1;
    long n = file_read_at(handle, buffer, size, f->position);
    if (n > 0) f->position += n;
    return n;
}

long file_read_at(int handle, char* buffer, size_t size, int64_t offset) {
    OpenFile* f = handle_of(handle);
    if (f == nullptr || offset < 0) return -1;
    const std::vector<char>& bytes = f->data->bytes;
    if (static_cast<uint64_t>(offset) >= bytes.size()) return 0;
    const size_t n = std::min(size, bytes.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, bytes.data() + offset, n);
    return static_cast<long>(n);
}

long file_read_from(int handle, char* buffer, size_t size, int64_t offset) {
    return file_read_at(handle, buffer, size, offset);
}

void file_close(int handle) { close_handle(handle); }

bool file_present(const Folder& folder, const std::string& path) {
    return find(folder.at(path)) != nullptr;
}

FileWriter file_writer(const Folder&) {
    FileWriter writer;
    writer.process = writer_process;
    return writer;
}

FileTarget file_target(const Folder& folder, const std::string& name, const FileWriter&) {
    const std::string path = folder.at(name);
    FileTarget target;
    Entry* e = find(path);
    if (e == nullptr) {
        std::string key;
        target.refused = !normal(path, key) || key.empty();
        return target;
    }
    target.exists = true;
    if (e->directory) {
        target.refused = true;
        return target;
    }
    target.regular = true;
    target.sole_name = true;
    target.size = static_cast<int64_t>(e->data->bytes.size());
    target.inode = e->data->id;
    return target;
}

int file_open_target(const Folder& folder, const std::string& path, const FileWriter& writer,
                     FileTarget& target) {
    const int handle = file_open_read(folder, path.c_str());
    if (handle >= 0) target = file_target(folder, path, writer);
    return handle;
}

bool file_holds(int handle, const FileTarget& target, const char* data, size_t size,
                const FileWriter&) {
    OpenFile* f = handle_of(handle);
    if (f == nullptr || target.refused || !target.sole_name) return false;
    const std::vector<char>& bytes = f->data->bytes;
    const size_t from = static_cast<size_t>(std::min<int64_t>(f->position, bytes.size()));
    return bytes.size() - from == size && std::memcmp(bytes.data() + from, data, size) == 0;
}

FileOpened file_create_temp(const Folder& folder, const std::string& name, const std::string&,
                            const FileTarget&, const FileWriter& writer, std::string& temp_name) {
    for (int attempt = 0; attempt < temp_attempts; ++attempt) {
        std::string temp = temp_file_name(name, writer.process, attempt);
        std::string path = folder.at(temp);
        if (exists(path)) continue;  // an existing name is never taken over
        std::shared_ptr<FileData> data = make_file(path);
        if (!data) return {};
        temp_name = temp;
        return {.handle = open_handle(std::move(data), std::move(path), false),
                .not_permitted = false};
    }
    return {};
}

FileOpened file_open_in_place(const Folder& folder, const std::string& name,
                              const FileTarget& target, int64_t length) {
    const std::string path = folder.at(name);
    Entry* e = find(path);
    std::shared_ptr<FileData> data;
    if (!target.exists) {
        // A name that was free is made new: a file put there meanwhile is not taken for it.
        if (e == nullptr) data = make_file(path);
    } else if (e != nullptr && !e->directory && e->data->id == target.inode) {
        data = e->data;
    }
    if (!data) return {};
    const int64_t size = static_cast<int64_t>(data->bytes.size());
    if (size > 0 && (length < 0 || size > length)) data->bytes.clear();
    ++data->version;
    return {.handle = open_handle(std::move(data), path, true), .not_permitted = false};
}

bool file_write(int handle, const char* data, size_t size) {
    OpenFile* f = handle_of(handle);
    if (f == nullptr) return false;
    std::vector<char>& bytes = f->data->bytes;
    const size_t at = static_cast<size_t>(f->position);
    if (bytes.size() < at + size) bytes.resize(at + size);
    std::memcpy(bytes.data() + at, data, size);
    f->position += static_cast<int64_t>(size);
    ++f->data->version;
    return true;
}

bool file_finish(int handle) {
    OpenFile* f = handle_of(handle);
    if (f == nullptr) return false;
    if (f->written) tell_written(f->path);
    close_handle(handle);
    return true;
}

bool file_replace(const Folder& folder, int handle, const std::string& temp_name,
                  const std::string& target_name, const FileWriter&, KeptFile*) {
    const std::string temp = folder.at(temp_name);
    const std::string target = folder.at(target_name);
    std::string from, to;
    Entry* e = find(temp);
    if (e == nullptr || !normal(target, to) || to.empty() || !parent_exists(to) ||
        (find(target) != nullptr && find(target)->directory)) {
        file_discard(folder, handle, temp_name);
        return false;
    }
    normal(temp, from);
    Entry moved = std::move(*e);
    entries.erase(from);
    entries[to] = std::move(moved);
    close_handle(handle);
    tell_written(to);
    return true;
}

// Every replace closes its file: none is kept.
bool file_reads_as(const Folder&, const std::string&, const KeptFile&, const FileWriter&,
                   int64_t&) {
    return false;
}

void file_discard(const Folder& folder, int handle, const std::string& temp) {
    remove_entry(folder.at(temp), false);
    close_handle(handle);
}

// One writer works on the folder: no temporary file is another's, living or dead.
void file_remove_dead_leftovers(const Folder&, std::vector<std::string>& temps) { temps.clear(); }

void file_start_up() {}

// Nothing here could write a kept literal on the way out: each is written where its if is.
bool file_scratch_pending(const Folder&, int, const std::string&, const char*, size_t) {
    return false;
}

void file_scratch_settled(int) {}

bool name_exists(const Folder& folder, const std::string& path) { return exists(folder.at(path)); }

bool name_scan(const Folder& folder, const std::string& dir, const std::string& base,
               std::string& found, bool*) {
    std::string key;
    if (!normal(folder.at(dir.empty() ? "." : dir), key)) return false;
    if (!key.empty()) {
        auto it = entries.find(key);
        if (it == entries.end() || !it->second.directory) return false;
    }
    bool hit = false;
    each_in(key, [&](const std::string& name, const Entry&) {
        if (!same_ignoring_case(name, base)) return true;
        found = dir + name;
        hit = true;
        return false;
    });
    return hit;
}

bool is_regular_file(const Folder& folder, const std::string& path) {
    return regular(folder.at(path)) != nullptr;
}

size_t delete_files_with_extension(const Folder& folder, const char* ext) {
    const size_t ext_len = std::strlen(ext);
    std::vector<std::string> doomed;
    std::string dir;
    if (!normal(folder.at("."), dir)) return 0;
    each_in(dir, [&](const std::string& name, const Entry& entry) {
        if (!entry.directory && name.size() >= ext_len &&
            same_ignoring_case(name.substr(name.size() - ext_len), ext)) {
            doomed.push_back(name);
        }
        return true;
    });
    for (const std::string& name : doomed) remove_entry(folder.at(name), true);
    return doomed.size();
}

// The listing in memory is the folder itself: a look-up costs no scan of a disk.
struct DirectoryListing::State {};

DirectoryListing::DirectoryListing() = default;

DirectoryListing::~DirectoryListing() = default;

DirectoryListing::State& DirectoryListing::state() {
    if (!state_) state_ = std::make_unique<State>();
    return *state_;
}

bool DirectoryListing::find(const Folder& folder, const std::string& name, std::string& found) {
    return name_scan(folder, "", name, found, nullptr);
}

void DirectoryListing::take_leftovers(const Folder&, const std::string&,
                                      std::vector<std::string>&) {}

void DirectoryListing::forget() {}

// A file of the folder is never a program: the page's helpers are.
bool file_runnable(const Folder&, const std::string&) { return false; }

bool file_identity(int handle, FileIdentity& id) {
    OpenFile* f = handle_of(handle);
    if (f == nullptr) return false;
    id.inode = f->data->id;
    id.size = static_cast<int64_t>(f->data->bytes.size());
    id.modified_sec = static_cast<int64_t>(f->data->version);
    return true;
}
