// Files on Windows: handles for reading, atomic replacement, and the names the system reserves.
#include "platform/files-win32.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/dos_text.h"
#include "platform/files.h"
#include "platform/temp_names.h"
#include "platform/wide-win32.h"

namespace {

// A handle as the int the shared interface passes: Windows keeps handles within 32 bits, so
// one truncated and sign-extended again is the same handle.
int to_int(HANDLE h) { return static_cast<int>(reinterpret_cast<intptr_t>(h)); }
HANDLE to_handle(int handle) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle)); }

bool equals_lowered(std::string_view name, std::string_view word) {
    if (name.size() != word.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (lower_letter(name[i]) != word[i]) return false;
    }
    return true;
}

// A device name, whatever follows its first dot: "con", "nul.txt", "com1.var".
bool is_device_name(std::string_view part) {
    std::string_view stem = part.substr(0, part.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"}) {
        if (equals_lowered(stem, device)) return true;
    }
    if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
    return equals_lowered(stem.substr(0, 3), "com") || equals_lowered(stem.substr(0, 3), "lpt");
}

// One component of a path that the file system would take for something else: a device, a
// stream after ':', or a name whose trailing dots and blanks it would drop.
bool is_altered_name(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    if (part.find(':') != std::string_view::npos) return true;
    if (part.back() == '.' || part.back() == ' ') return true;
    return is_device_name(part);
}

}  // namespace

bool file_name_refused(const std::string& path) {
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':' &&
        ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z'))) {
        rest.remove_prefix(2);  // a drive
    }
    if (rest.empty()) return true;
    for (;;) {
        const size_t slash = rest.find_first_of("/\\");
        if (is_altered_name(rest.substr(0, slash))) return true;
        if (slash == std::string_view::npos) return false;
        rest.remove_prefix(slash + 1);
    }
}

namespace {

DWORD attributes_of(const Folder& folder, const std::string& path) {
    if (file_name_refused(path)) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(wide_path(folder, path).c_str());
}

bool is_file(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

int file_open_read(const Folder& folder, const char* path) {
    if (file_name_refused(path)) return -1;
    // Delete sharing too: another run may replace the file while this one reads it.
    HANDLE h = CreateFileW(wide_path(folder, path).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return -1;
        std::fprintf(stderr, "talvero: cannot read %s: it is held open by another program\n",
                     narrow_utf8(wide_name(folder, path)).c_str());
        return file_held;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return -1;
    }
    return to_int(h);
}

long file_read(int handle, char* buffer, size_t size) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (!ReadFile(to_handle(handle), buffer, want, &n, nullptr)) return -1;
    return static_cast<long>(n);
}

long file_read_from(int handle, char* buffer, size_t size, int64_t offset) {
    if (offset < 0) return -1;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
    if (ReadFile(to_handle(handle), buffer, want, &n, &at)) return static_cast<long>(n);
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
}

// A read at an offset moves a handle's position on Windows: it is put back after.
long file_read_at(int handle, char* buffer, size_t size, int64_t offset) {
    if (offset < 0) return -1;
    HANDLE h = to_handle(handle);
    LARGE_INTEGER here = {};
    LARGE_INTEGER none = {};
    if (!SetFilePointerEx(h, none, &here, FILE_CURRENT)) return -1;
    const long n = file_read_from(handle, buffer, size, offset);
    SetFilePointerEx(h, here, nullptr, FILE_BEGIN);
    return n;
}

void file_close(int handle) { CloseHandle(to_handle(handle)); }

bool file_present(const Folder& folder, const std::string& path) {
    return attributes_of(folder, path) != INVALID_FILE_ATTRIBUTES;
}

// The writer's identity has no owner rule on Windows: only the process id names its files.
FileWriter file_writer(const Folder&) {
    FileWriter writer;
    writer.process = static_cast<long>(GetCurrentProcessId());
    return writer;
}

FileTarget file_target(const Folder& folder, const std::string& path, const FileWriter&) {
    FileTarget target;
    if (file_name_refused(path)) {
        target.refused = true;
        return target;
    }
    const DWORD attributes = GetFileAttributesW(wide_path(folder, path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        target.refused = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
        return target;
    }
    target.exists = true;
    target.refused = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
    target.regular = (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    return target;
}

namespace {

// The temporary file being written, for the console's interruption handler, which runs on a
// thread of its own while the process waits for it.
wchar_t pending_temp[MAX_PATH + 64];
PVOID volatile pending_handle = INVALID_HANDLE_VALUE;
volatile LONG temp_pending = 0;

// The scratch files a run keeps in memory, for the interruption handler: two buffers each,
// the one current names whole, a new value written to the other before current moves.
struct PendingScratch {
    static constexpr size_t capacity = 512;
    wchar_t path[MAX_PATH + 64];
    char bytes[2][capacity];
    DWORD size[2];
    volatile LONG current = -1;  // -1: nothing pending
};
PendingScratch pending_scratch[2];

// In place over a file of one name, as the run itself writes it.
void write_scratch_now(const PendingScratch& scratch, LONG at) {
    HANDLE h = CreateFileW(scratch.path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD written = 0;
    if (GetFileInformationByHandle(h, &info) && info.nNumberOfLinks == 1 &&
        WriteFile(h, scratch.bytes[at], scratch.size[at], &written, nullptr)) {
        SetEndOfFile(h);
    }
    CloseHandle(h);
}

BOOL WINAPI remove_pending_temp(DWORD) {
    for (const PendingScratch& scratch : pending_scratch) {
        const LONG at = scratch.current;
        if (at >= 0) write_scratch_now(scratch, at);
    }
    if (InterlockedExchange(&temp_pending, 0) != 0) {
        HANDLE h = InterlockedExchangePointer(&pending_handle, INVALID_HANDLE_VALUE);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        DeleteFileW(pending_temp);
    }
    return FALSE;  // the process ends as it would have
}

// Created new, without delete or write sharing and locked whole: no other run can take it
// over or remove it while this one writes it.
HANDLE create_exclusive(const wchar_t* name) {
    HANDLE h = CreateFileW(name, GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    OVERLAPPED whole = {};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                    &whole)) {
        CloseHandle(h);
        DeleteFileW(name);
        SetLastError(ERROR_LOCK_VIOLATION);  // taken meanwhile: no refusal of this folder
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

}  // namespace

void file_start_up() { SetConsoleCtrlHandler(remove_pending_temp, TRUE); }

bool file_scratch_pending(const Folder& folder, int slot, const std::string& path,
                          const char* data, size_t size) {
    PendingScratch& scratch = pending_scratch[slot];
    const std::wstring wide = wide_path(folder, path);
    if (size > PendingScratch::capacity || wide.size() >= sizeof scratch.path / sizeof(wchar_t) ||
        file_name_refused(path)) {
        file_scratch_settled(slot);
        return false;
    }
    if (scratch.current < 0 || wide != scratch.path) {
        InterlockedExchange(&scratch.current, -1);
        wcscpy(scratch.path, wide.c_str());
    }
    const LONG next = scratch.current == 0 ? 1 : 0;
    std::memcpy(scratch.bytes[next], data, size);
    scratch.size[next] = static_cast<DWORD>(size);
    InterlockedExchange(&scratch.current, next);  // a full barrier: the bytes are whole first
    return true;
}

void file_scratch_settled(int slot) { InterlockedExchange(&pending_scratch[slot].current, -1); }

// Named by temp_file_name; a name that exists is never taken over.
// A file moved over another keeps its own security descriptor; Windows has no list to copy.
FileOpened file_create_temp(const Folder& folder, const std::string& name, const std::string&,
                            const FileTarget&, const FileWriter& writer,
                            std::string& temp_name) {
    if (file_name_refused(name)) return {};
    for (int attempt = 0; attempt < temp_attempts; ++attempt) {
        const std::string temp = temp_file_name(name, writer.process, attempt);
        const std::wstring wide = wide_path(folder, temp);
        if (wide.size() >= sizeof pending_temp / sizeof pending_temp[0]) return {};
        HANDLE h = create_exclusive(wide.c_str());
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS) continue;
            // A folder this user may not add files to: the file itself may still be written.
            return {.handle = -1, .not_permitted = error == ERROR_ACCESS_DENIED};
        }
        wcscpy(pending_temp, wide.c_str());
        pending_handle = h;
        InterlockedExchange(&temp_pending, 1);
        temp_name = temp;
        return {.handle = to_int(h), .not_permitted = false};
    }
    return {};
}

// The target is not opened for the comparison here: every value is written, which is always
// correct, only never spared.
int file_open_target(const Folder&, const std::string&, const FileWriter&, FileTarget&) {
    return -1;
}

bool file_holds(int, const FileTarget&, const char*, size_t, const FileWriter&) { return false; }

// Opened first, then checked on the handle: a file of one name (a hard link is another).
FileOpened file_open_in_place(const Folder& folder, const std::string& path,
                              const FileTarget& target, int64_t length) {
    if (file_name_refused(path)) return {};
    HANDLE h = CreateFileW(wide_path(folder, path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           target.exists ? OPEN_EXISTING : CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info;
    LARGE_INTEGER size = {};
    const bool sole = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                      info.nNumberOfLinks == 1 && GetFileSizeEx(h, &size);
    const bool covered = size.QuadPart == 0 || (length >= 0 && size.QuadPart <= length);
    if (sole && (covered || SetEndOfFile(h))) return {.handle = to_int(h), .not_permitted = false};
    CloseHandle(h);
    return {};
}

bool file_write(int handle, const char* data, size_t size) {
    while (size > 0) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(size < (1u << 30) ? size : (1u << 30));
        if (!WriteFile(to_handle(handle), data, chunk, &n, nullptr) || n == 0) return false;
        data += n;
        size -= n;
    }
    return true;
}

bool file_finish(int handle) { return CloseHandle(to_handle(handle)) != 0; }

namespace {

// Closes the temporary file being written; the handler still removes it, by its name, until
// it is replaced or discarded.
bool close_temp(int handle) {
    InterlockedCompareExchangePointer(&pending_handle, INVALID_HANDLE_VALUE, to_handle(handle));
    return CloseHandle(to_handle(handle)) != 0;
}

// A virus scanner or an indexer may hold the target for a moment: a few short tries.
bool move_over(const std::wstring& from, const std::wstring& to) {
    for (DWORD wait = 10;; wait *= 2) {
        if (MoveFileExW(from.c_str(), to.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        const bool held = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ||
                          error == ERROR_LOCK_VIOLATION;
        if (!held || wait > 160) return false;
        Sleep(wait);
    }
}

}  // namespace

// The temporary file is closed first: Windows moves no file that a handle without delete
// sharing holds open, this writer's own included.
bool file_replace(const Folder& folder, int handle, const std::string& temp,
                  const std::string& target, const FileWriter&, KeptFile*) {
    const bool stored = close_temp(handle);
    const std::wstring from = wide_path(folder, temp);
    const bool replaced =
        stored && !file_name_refused(target) && move_over(from, wide_path(folder, target));
    if (!replaced) DeleteFileW(from.c_str());
    InterlockedExchange(&temp_pending, 0);  // after the move, as on POSIX
    return replaced;
}

// A file kept open would hold it against the moves and deletions of others: none is kept.
bool file_reads_as(const Folder&, const std::string&, const KeptFile&, const FileWriter&,
                   int64_t&) {
    return false;
}

void file_discard(const Folder& folder, int handle, const std::string& temp) {
    close_temp(handle);
    DeleteFileW(wide_path(folder, temp).c_str());
    InterlockedExchange(&temp_pending, 0);
}

// A writer that still lives holds its file against deletion, so only dead writers' files go.
void file_remove_dead_leftovers(const Folder& folder, std::vector<std::string>& temps) {
    for (const std::string& temp : temps) DeleteFileW(wide_path(folder, temp).c_str());
    temps.clear();
}

// The file system matches letter case itself: the name exactly is the only look-up.
bool find_case_variant(const Folder& folder, const std::string& path, std::string& found) {
    if (attributes_of(folder, path) == INVALID_FILE_ATTRIBUTES) return false;
    found = path;
    return true;
}

// Windows has no run bit: whether a file is a program it can start is known only at the start.
bool file_runnable(const Folder& folder, const std::string& path) {
    return is_regular_file(folder, path);
}

bool find_case_path(const Folder& folder, const std::string& path, std::string& found,
                    bool* unknown) {
    if (unknown != nullptr) *unknown = false;
    return find_case_variant(folder, path, found);
}

bool find_script_file(const Folder& folder, const std::string& typed, std::string& found,
                      FirstCharacters first_eight, std::string* short_name) {
    if (short_name != nullptr) short_name->clear();
    if (find_case_variant(folder, typed, found)) return true;
    const size_t slash = typed.find_last_of("/\\");
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = typed.rfind('.');
    if (dot == std::string::npos || dot < start) return false;
    const std::string stem = typed.substr(start, dot - start);
    const std::string_view first = first_eight(stem);
    if (first.size() == stem.size()) return false;
    const std::string short_path = typed.substr(0, start) + std::string(first) + typed.substr(dot);
    if (short_name != nullptr) *short_name = short_path;
    return find_case_variant(folder, short_path, found);
}

bool is_regular_file(const Folder& folder, const std::string& path) {
    return is_file(attributes_of(folder, path));
}

namespace {

void report_not_deleted(const std::wstring& name, DWORD error) {
    const char* why = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION
                          ? "it is held open by another program"
                      : error == ERROR_ACCESS_DENIED ? "access is denied"
                                                     : "the system refused";
    std::fprintf(stderr, "talvero: cannot delete %s: %s\n", narrow_utf8(name).c_str(), why);
}

bool ends_with_lowered(const std::wstring& name, const char* ext) {
    const size_t n = std::strlen(ext);
    if (name.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        wchar_t c = name[name.size() - n + i];
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != static_cast<wchar_t>(ext[i])) return false;
    }
    return true;
}

}  // namespace

// Every name is listed and matched by its long form: a pattern would match short aliases too,
// so "*.var" would take "x.varnish" by its alias X~1.VAR.
size_t delete_files_with_extension(const Folder& folder, const char* ext) {
    size_t deleted = 0;
    WIN32_FIND_DATAW entry;
    const std::wstring in = folder.is_current() ? std::wstring() : wide_path(folder, "");
    HANDLE find = FindFirstFileExW((in + L"*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return deleted;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        if (!ends_with_lowered(entry.cFileName, ext)) continue;
        if (DeleteFileW((in + entry.cFileName).c_str())) {
            ++deleted;
        } else {
            report_not_deleted(entry.cFileName, GetLastError());
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return deleted;
}

// The listing on Windows: letter case is the file system's own concern, so only the
// temporaries of writers are ever looked for.
struct DirectoryListing::State {};

DirectoryListing::DirectoryListing() : state_(std::make_unique<State>()) {}
DirectoryListing::~DirectoryListing() = default;

DirectoryListing::State& DirectoryListing::state() { return *state_; }

bool DirectoryListing::find(const Folder&, const std::string&, std::string&) { return false; }

// The temporaries are named ".NAME.PID".
void DirectoryListing::take_leftovers(const Folder& folder, const std::string& file_name,
                                      std::vector<std::string>& temps) {
    if (file_name_refused(file_name)) return;
    const std::wstring prefix = wide_name(folder, "." + file_name + ".");
    const std::wstring in = folder.is_current() ? std::wstring() : wide_path(folder, "");
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileExW((in + prefix + L"*").c_str(), FindExInfoBasic, &entry,
                                   FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = entry.cFileName;
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 10) continue;
        if (_wcsnicmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
        if (name.find_first_not_of(L"0123456789", prefix.size()) != std::wstring::npos) continue;
        temps.push_back(narrow_utf8(name));
    } while (FindNextFileW(find, &entry));
    FindClose(find);
}

void DirectoryListing::forget() {}
