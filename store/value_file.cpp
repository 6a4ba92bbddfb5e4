// ValueFile: a value's file opened where the owner rules and the placement allow, then stored.
#include "store/value_file.h"

#include <utility>

ValueFile::~ValueFile() {
    if (handle_ >= 0) finish(false);
}

void ValueFile::aim(const Folder& folder, const std::string& file_name, std::string path,
                    const FileTarget& found) {
    folder_ = &folder;
    file_name_ = &file_name;
    path_ = std::move(path);
    found_ = found;
}

bool ValueFile::open(Placement placement, const FileWriter& writer, int64_t length) {
    writer_ = &writer;
    // In place only over a plain file of its own or a free name: a link is replaced, as a
    // write through it would reach another file. Anything else found there by the open is
    // replaced too.
    if (placement == Placement::in_place && (!found_.exists || found_.sole_name)) {
        handle_ = file_open_in_place(*folder_, path_, found_, length).handle;
        if (handle_ >= 0) return true;
    }
    return open_replacing(writer);
}

// A file this writer may write but not replace keeping its owner and group (a folder that is
// not its own to change, a sticky folder, a file of another owner) is written in place.
bool ValueFile::open_replacing(const FileWriter& writer) {
    if (!found_.in_place) {
        const FileOpened temp =
            file_create_temp(*folder_, *file_name_, path_, found_, writer, temp_name_);
        handle_ = temp.handle;
        made_ = {.handle = -1, .device = temp.device, .inode = temp.inode};
        if (temp || !temp.not_permitted) return bool(temp);
    }
    // Written in place only while it has no other name: a write through a second name would
    // change another file, anywhere on this file system.
    if (found_.regular && found_.sole_name) {
        handle_ = file_open_in_place(*folder_, path_, found_, -1).handle;
    }
    return handle_ >= 0;
}

bool ValueFile::write(const char* data, size_t size) {
    return handle_ >= 0 && file_write(handle_, data, size);
}

bool ValueFile::finish(bool keep, KeptFile* kept) {
    const int handle = std::exchange(handle_, -1);  // closed, renamed or removed: nothing left
    if (handle < 0) return false;
    if (temp_name_.empty()) return file_finish(handle) && keep;
    const std::string temp = std::exchange(temp_name_, std::string());
    if (keep && kept != nullptr) *kept = made_;
    if (keep) return file_replace(*folder_, handle, temp, path_, *writer_, kept);
    file_discard(*folder_, handle, temp);
    return false;
}
