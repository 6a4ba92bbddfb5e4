// File identity on POSIX: fstat's device, inode, size and modification and change times.
#include <sys/stat.h>

#include "platform/file_identity.h"

bool file_identity(int handle, FileIdentity& id) {
    struct stat st;
    if (::fstat(handle, &st) != 0) return false;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.size = static_cast<int64_t>(st.st_size);
    id.modified_sec = static_cast<int64_t>(st.st_mtim.tv_sec);
    id.modified_nsec = static_cast<int64_t>(st.st_mtim.tv_nsec);
    id.changed_sec = static_cast<int64_t>(st.st_ctim.tv_sec);
    id.changed_nsec = static_cast<int64_t>(st.st_ctim.tv_nsec);
    return true;
}
