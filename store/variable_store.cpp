// VariableStore: the one place that turns a name into a file and opens or writes it.
#include "store/variable_store.h"

#include <cerrno>
#include <functional>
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

// Values live in the run's folder: a name that could reach another one is refused.
static bool stays_here(const std::string& file_name) {
    return file_name.find_first_of("/\\") == std::string::npos;
}

ValueWriter::ValueWriter(VariableStore& store, std::string file_name, Placement placement)
    : store_(store), placement_(placement), file_name_(std::move(file_name)) {
    target_found_.refused = true;
    // Only a name whose last write left a value that fitted the buffer may be left as it is;
    // a name written as it was last time has its file opened for the comparison at once.
    const VariableStore::Hint hint = store.hint(file_name_);
    if (stays_here(file_name_)) {
        const bool steady = hint == VariableStore::Hint::steady;
        target_found_ = store.target_for(file_name_, target_, steady ? &check_ : nullptr);
    }
    created_ = !target_found_.refused;
    broken_ = !created_;
    if (created_ && hint == VariableStore::Hint::none) open_file();
}

// A file this writer may write but not replace keeping its owner and group (a folder that is
// not its own to change, a sticky folder, a file of another owner) is written in place.
void ValueWriter::start(const FileTarget& target, const FileWriter& writer) {
    writer_ = &writer;
    if (!target.in_place) {
        handle_ = file_create_temp(store_.folder_, file_name_, target, writer, temp_name_);
        // EINVAL: an owner or group that this user namespace cannot map.
        if (handle_ >= 0 || (errno != EACCES && errno != EPERM && errno != EINVAL)) return;
    }
    if (target.regular) handle_ = file_open_in_place(store_.folder_, target_);
}

ValueWriter::~ValueWriter() {
    if (check_ >= 0) file_close(check_);
    if (handle_ >= 0) finish(false);
}

// Closes the file: a temporary one renamed over the target when keep is set, else removed;
// false when the value is not stored whole.
bool ValueWriter::finish(bool keep) {
    const int handle = handle_;
    handle_ = -1;  // renamed or removed: nothing is left for the destructor
    if (temp_name_.empty()) return file_finish(handle) && keep;
    if (keep) return file_replace(store_.folder_, handle, temp_name_, target_, *writer_);
    file_discard(store_.folder_, handle, temp_name_);
    return false;
}

bool ValueWriter::open_file(bool closing) {
    opened_ = true;
    // In place only over a plain file of its own or a free name: a link is replaced, as a
    // write through it would reach another file.
    if (placement_ == Placement::in_place && (!target_found_.exists || target_found_.sole_name)) {
        // Opened at close(), with the whole value in hand: one that covers the file's bytes
        // is written over them.
        const bool covers = closing && static_cast<int64_t>(used_) >= target_found_.size;
        handle_ = file_open_scratch(store_.folder_, target_, covers);
    }
    if (handle_ < 0) start(target_found_, store_.writer());
    created_ = handle_ >= 0;
    broken_ = !created_;
    return created_;
}

bool ValueWriter::abandon() {
    if (!broken_ && !opened_) open_file();
    return created_;
}

std::string ValueWriter::failure() const { return message::write_error.around(file_name_); }

void ValueWriter::write_line(std::string_view text) {
    if (broken_) return;
    if (used_ + text.size() + 2 > sizeof buffer_) {
        spilled_ = true;
        flush();
    }
    if (text.size() + 2 > sizeof buffer_) {
        broken_ = !file_write(handle_, text.data(), text.size());
        text = {};
    }
    text.copy(buffer_ + used_, text.size());
    used_ += text.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
}

void ValueWriter::flush(bool closing) {
    if (!broken_ && !opened_) open_file(closing);
    if (!broken_ && used_ > 0) broken_ = !file_write(handle_, buffer_, used_);
    used_ = 0;
}

bool ValueWriter::close() {
    const std::string_view whole(buffer_, used_);
    // The whole value is in the buffer: left as it is when the file holds it already.
    const bool left =
        !broken_ && !opened_ && store_.worth_reading(file_name_, whole) && held(whole);
    if (check_ >= 0) file_close(check_);
    check_ = -1;
    if (left) {
        store_.remember_write(file_name_, whole);
        return true;
    }
    flush(!spilled_);
    const bool stored = handle_ >= 0 && finish(!broken_);  // closed after a failure too
    if (stored && !spilled_) {
        store_.remember_write(file_name_, whole);
    } else {
        store_.forget_write(file_name_);
    }
    return stored;
}

// Whether the target holds these bytes now: read through the descriptor the target check
// opened, or opened now.
bool ValueWriter::held(std::string_view whole) {
    FileTarget now = target_found_;
    if (check_ < 0 && target_found_.exists) {
        check_ = file_open_target(store_.folder_, target_, store_.writer(), now);
    }
    return check_ >= 0 && file_holds(check_, now, whole.data(), whole.size(), store_.writer());
}

void VariableStore::reset(const Folder& folder) {
    folder_ = folder;
    listing_.forget();
    last_writes_.clear();
    writer_known_ = false;
}

const FileWriter& VariableStore::writer() {
    if (!writer_known_) writer_ = file_writer(folder_);
    writer_known_ = true;
    return writer_;
}

// A run writes few names again and again; one that writes ever new names forgets them all
// now and then, so the hints stay small.
constexpr size_t hint_limit = 256;

VariableStore::Hint VariableStore::hint(const std::string& file_name) const {
    auto it = last_writes_.find(file_name);
    if (it == last_writes_.end()) return Hint::none;
    return it->second.repeated ? Hint::steady : Hint::changing;
}

bool VariableStore::worth_reading(const std::string& file_name, std::string_view bytes) const {
    auto it = last_writes_.find(file_name);
    return it != last_writes_.end() && it->second.digest == std::hash<std::string_view>{}(bytes);
}

void VariableStore::remember_write(const std::string& file_name, std::string_view bytes) {
    if (last_writes_.size() >= hint_limit && last_writes_.count(file_name) == 0) {
        last_writes_.clear();
    }
    const size_t digest = std::hash<std::string_view>{}(bytes);
    auto [it, added] = last_writes_.try_emplace(file_name);
    it->second.repeated = !added && it->second.digest == digest;
    it->second.digest = digest;
}

FileTarget VariableStore::target_for(const std::string& file_name, std::string& target,
                                     int* check) {
    std::vector<std::string> leftovers;
    listing_.take_leftovers(folder_, file_name, leftovers);
    if (!leftovers.empty()) file_remove_dead_leftovers(folder_, leftovers);

    target = file_name;
    FileTarget found;
    if (check != nullptr && (*check = file_open_target(folder_, target, writer(), found)) >= 0) {
        return found;
    }
    found = file_target(folder_, target, writer());
    // A case variant written by another program is replaced, so one name stays one file.
    if (!found.exists && !found.refused && listing_.find(folder_, file_name, target)) {
        found = file_target(folder_, target, writer());
        if (!found.exists) target = file_name;  // gone since it was listed
    }
    return found;
}

void VariableStore::open_value(ScriptReader& reader, const std::string& file_name) {
    if (!stays_here(file_name)) {
        reader.open("");  // the reader is failed
        return;
    }
    reader.open(folder_, file_name.c_str(), file_name);
    // Only a name that nothing holds is looked for in another letter case.
    std::string found;
    if (reader.failed() && !file_present(folder_, file_name) &&
        listing_.find(folder_, file_name, found)) {
        reader.open(folder_, found.c_str(), found);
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
