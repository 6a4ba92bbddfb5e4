// File identity: which file an open descriptor holds and when that file last changed.
#pragma once

#include <cstdint>

// Equal identities mean the same file, of the same size, not written or changed in between
// as far as the file system's clock can tell.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified_sec = 0;
    int64_t modified_nsec = 0;
    int64_t changed_sec = 0;
    int64_t changed_nsec = 0;
    bool operator==(const FileIdentity&) const = default;
};

// False when the descriptor cannot be asked.
bool file_identity(int handle, FileIdentity& id);
