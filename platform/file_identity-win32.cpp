// File identity on Windows: the volume, the file index, the size and the write and change times.
#include <windows.h>

#include "platform/file_identity.h"

namespace {

// A FILETIME or LARGE_INTEGER time of 100 ns steps as seconds and nanoseconds.
void split_time(int64_t ticks, int64_t& sec, int64_t& nsec) {
    sec = ticks / 10000000;
    nsec = ticks % 10000000 * 100;
}

}  // namespace

bool file_identity(int handle, FileIdentity& id) {
    HANDLE h = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return false;
    id.device = info.dwVolumeSerialNumber;
    id.inode = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
    id.size =
        static_cast<int64_t>(static_cast<uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    const int64_t written =
        static_cast<int64_t>(static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                             info.ftLastWriteTime.dwLowDateTime);
    split_time(written, id.modified_sec, id.modified_nsec);
    FILE_BASIC_INFO basic;
    if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        split_time(basic.ChangeTime.QuadPart, id.changed_sec, id.changed_nsec);
    }
    return true;
}
