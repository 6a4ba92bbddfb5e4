// VariableStore: the one place that turns a name into a file and opens or writes it.
#include "store/variable_store.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "core/commands.h"
#include "core/text.h"

static std::string value_file_name(std::string_view name, std::string_view extension) {
    std::string file(name.substr(0, 8));
    for (char& c : file) c = lower_letter(c);
    return file.append(extension);
}

std::string variable_file_name(std::string_view name) {
    return value_file_name(name, variable_extension);
}

std::string return_file_name(std::string_view name) {
    return value_file_name(name, return_extension);
}

// Values live in the current directory: a name that could reach another one is refused.
static bool stays_here(const std::string& file_name) {
    return file_name.find_first_of("/\\") == std::string::npos;
}

ValueWriter::ValueWriter(VariableStore& store, std::string file_name)
    : file_name_(std::move(file_name)) {
    if (stays_here(file_name_)) {
        FileTarget target = store.target_for(file_name_, target_);
        if (!target.refused) start(target, store.writer());
    }
    created_ = handle_ >= 0;
    broken_ = !created_;
}

// A file this writer may write but not replace keeping its owner and group (a folder that is
// not its own to change, a sticky folder, a file of another owner) is written in place.
void ValueWriter::start(const FileTarget& target, const FileWriter& writer) {
    writer_ = &writer;
    if (!target.in_place) {
        handle_ = file_create_temp(file_name_, target, writer, temp_name_);
        // EINVAL: an owner or group that this user namespace cannot map.
        if (handle_ >= 0 || (errno != EACCES && errno != EPERM && errno != EINVAL)) return;
    }
    if (target.regular) handle_ = file_open_in_place(target_);
}

ValueWriter::~ValueWriter() {
    if (handle_ >= 0) finish(false);
}

// Closes the file: a temporary one renamed over the target when keep is set, else removed;
// false when the value is not stored whole.
bool ValueWriter::finish(bool keep) {
    const int handle = handle_;
    handle_ = -1;  // renamed or removed: nothing is left for the destructor
    if (temp_name_.empty()) return file_finish(handle) && keep;
    if (keep) return file_replace(handle, temp_name_, target_, *writer_);
    file_discard(handle, temp_name_);
    return false;
}

std::string ValueWriter::failure() const { return message::write_error.around(file_name_); }

void ValueWriter::write_line(std::string_view text) {
    if (broken_) return;
    if (used_ + text.size() + 2 > sizeof buffer_) flush();
    if (text.size() + 2 > sizeof buffer_) {
        broken_ = !file_write(handle_, text.data(), text.size());
        text = {};
    }
    text.copy(buffer_ + used_, text.size());
    used_ += text.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
}

void ValueWriter::flush() {
    if (!broken_ && used_ > 0) broken_ = !file_write(handle_, buffer_, used_);
    used_ = 0;
}

bool ValueWriter::close() {
    flush();
    return handle_ >= 0 && finish(!broken_);  // closed after a failure too
}

void VariableStore::reset() {
    listing_.forget();
    writer_known_ = false;
}

const FileWriter& VariableStore::writer() {
    if (!writer_known_) writer_ = file_writer();
    writer_known_ = true;
    return writer_;
}

FileTarget VariableStore::target_for(const std::string& file_name, std::string& target) {
    std::vector<std::string> leftovers;
    listing_.take_leftovers(file_name, leftovers);
    if (!leftovers.empty()) file_remove_dead_leftovers(leftovers);

    target = file_name;
    FileTarget found = file_target(target, writer());
    // A case variant written by another program is replaced, so one name stays one file.
    if (!found.exists && !found.refused && listing_.find(file_name, target)) {
        found = file_target(target, writer());
        if (!found.exists) target = file_name;  // gone since it was listed
    }
    return found;
}

void VariableStore::open_value(ScriptReader& reader, const std::string& file_name) {
    if (!stays_here(file_name)) {
        reader.open("");  // the reader is failed
        return;
    }
    reader.open(file_name.c_str());
    // Only a name that nothing holds is looked for in another letter case.
    std::string found;
    if (reader.failed() && !file_present(file_name) && listing_.find(file_name, found)) {
        reader.open(found.c_str());
    }
}

VariableStore::FirstLine VariableStore::read_first_line(const std::string& file_name,
                                                        LineBuffer& buf) {
    ScriptReader reader;
    open_value(reader, file_name);
    if (reader.failed()) {
        buf.clear();
        return {};
    }
    reader.read_line(buf);
    if (reader.read_error()) return {.read = false, .failure = reader.read_error_message()};
    return {.read = true, .failure = {}};
}
