// ScriptBytes: a positioned read, from the file by the system or from memory by a copy.
#include "core/script_bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

long ScriptBytes::read_at(char* buffer, size_t size, int64_t offset) const {
    if (!in_memory_) return handle_ < 0 ? -1 : file_read_at(handle_, buffer, size, offset);
    if (offset < 0) return -1;
    if (static_cast<uint64_t>(offset) >= text_.size()) return 0;
    const size_t n = std::min(size, text_.size() - static_cast<size_t>(offset));
    std::memcpy(buffer, text_.data() + offset, n);
    return static_cast<long>(n);
}
