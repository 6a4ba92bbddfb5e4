// VariableStore: the one place that turns a name into a file and opens or writes it.
#include "store/variable_store.h"

#include <functional>
#include <utility>
#include <vector>

#include "core/commands.h"
#include "core/text.h"

static std::string value_file_name(std::string_view name, NameEncoding encoding,
                                   std::string_view extension) {
    std::string file(name_first_characters(name, encoding));
    for (char& c : file) c = lower_letter(c);
    return file.append(extension);
}

std::string variable_file_name(std::string_view name, NameEncoding encoding) {
    return value_file_name(name, encoding, variable_extension);
}

std::string return_file_name(std::string_view name, NameEncoding encoding) {
    return value_file_name(name, encoding, return_extension);
}

// Values live in the run's folder: a name that could reach another one is refused.
static bool stays_here(const std::string& file_name) {
    return file_name.find_first_of("/\\") == std::string::npos;
}

ValueWriter::ValueWriter(VariableStore& store, std::string file_name, Placement placement)
    : store_(store), placement_(placement), file_name_(std::move(file_name)) {
    if (!stays_here(file_name_)) return;  // refused
    // Only a name whose last write left a value that fitted the buffer may be left as it is;
    // a name written as it was last time has its file opened for the comparison at once.
    const VariableStore::Hint hint = store.hint(file_name_);
    store.target_for(file_name_, file_, hint == VariableStore::Hint::steady);
    if (file_.found().refused) return;
    state_ = WriterState::buffering;
    if (hint == VariableStore::Hint::none) open_file();
}

ValueWriter::~ValueWriter() {
    if (state_ != WriterState::closed) store_.drop_probe(file_name_);
}  // file_ discards what was never finished

void ValueWriter::open_file(int64_t length) {
    state_ = file_.open(placement_, store_.writer(), length) ? WriterState::streaming
                                                             : WriterState::refused;
}

bool ValueWriter::abandon() {
    if (state_ == WriterState::buffering) open_file();
    return created();
}

std::string ValueWriter::failure() const { return message::write_error.around(file_name_); }

void ValueWriter::write_line(std::string_view text) {
    if (state_ != WriterState::buffering && state_ != WriterState::streaming) return;
    if (used_ + text.size() + 2 > sizeof buffer_) {
        flush();
        if (state_ != WriterState::streaming) return;
    }
    text.copy(buffer_ + used_, text.size());
    used_ += text.size();
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
}

void ValueWriter::flush() {
    if (state_ == WriterState::buffering) open_file();
    if (state_ != WriterState::streaming) return;
    if (used_ > 0 && !file_.write(buffer_, used_)) state_ = WriterState::failed;
    flushed_ += used_;
    used_ = 0;
}

bool ValueWriter::close() {
    const std::string_view whole(buffer_, used_);
    const WriterState before = state_;
    state_ = WriterState::closed;
    if (before == WriterState::buffering && store_.unchanged(file_name_, file_, whole)) {
        store_.remember_write(file_name_, whole);
        return true;
    }
    store_.drop_probe(file_name_);
    // Opened now, with the whole value in hand: one that covers the file's bytes is written
    // over them.
    state_ = before;
    if (state_ == WriterState::buffering) open_file(static_cast<int64_t>(used_));
    if (state_ == WriterState::streaming) flush();
    KeptFile kept;
    const bool stored = file_.finish(state_ == WriterState::streaming,  // after a failure too
                                     placement_ == Placement::replace ? &kept : nullptr);
    if (kept.handle >= 0) store_.keep(file_.path(), kept);
    state_ = WriterState::closed;
    if (stored && flushed_ == whole.size()) {
        store_.remember_write(file_name_, whole);
    } else {
        store_.forget_write(file_name_);
    }
    return stored;
}

VariableStore::~VariableStore() {
    settle_literals();  // a store that ends before its run's end leaves them as written
    if (probe_ >= 0) file_close(probe_);
    drop_kept();
}

// The file kept before is gone from its folder: the close that frees it is the closer's.
void VariableStore::keep(const std::string& path, KeptFile kept) {
    if (kept_.handle >= 0) closer_.close(kept_.handle);
    kept_ = kept;
    kept_path_ = path;
}

void VariableStore::drop_kept() {
    if (kept_.handle >= 0) file_close(kept_.handle);
    kept_ = KeptFile{};
    closer_.settle();
}

void VariableStore::mark_kept(FileTarget& target) const {
    if (kept_.handle >= 0 && target.regular && target.device == kept_.device &&
        target.inode == kept_.inode) {
        target.kept = kept_.handle;
    }
}

static const char* const literal_files[2] = {first_literal_file, second_literal_file};

static int literal_slot(std::string_view file_name) { return file_name == literal_files[0] ? 0 : 1; }

bool VariableStore::is_literal_file(const std::string& file_name) {
    return file_name == literal_files[0] || file_name == literal_files[1];
}

bool VariableStore::store_literal(const char* file_name, std::string_view bytes) {
    ValueWriter writer(*this, file_name, Placement::in_place);
    writer.write_line(bytes.substr(0, bytes.size() - 2));  // the text, without its line break
    return writer.close();
}

bool VariableStore::write_literal(const char* file_name, std::string_view text) {
    const int slot = literal_slot(file_name);
    Literal& literal = literals_[slot];
    literal.bytes.assign(text).append("\r\n");
    literal.kept = literal.written &&
                   file_scratch_pending(folder_, slot, file_name, literal.bytes.data(),
                                        literal.bytes.size());
    if (literal.kept) return true;
    literal.written = store_literal(file_name, literal.bytes);
    return literal.written;
}

// Once the files could be seen, anything may change them (a program, a user at the keyboard):
// the next write of each literal goes to its file at once again, as every write did before.
std::string VariableStore::settle_literals() {
    // The kept file is closed here too: a watcher of the folder is told of its writer's last
    // close (inotify's IN_CLOSE_WRITE) before anything the run waits for.
    drop_kept();
    std::string failure;
    for (int slot = 0; slot < 2; ++slot) {
        Literal& literal = literals_[slot];
        literal.written = false;
        if (!literal.kept) continue;
        literal.kept = false;
        const bool stored = store_literal(literal_files[slot], literal.bytes);
        file_scratch_settled(slot);  // after the write: an interruption during it writes again
        if (!stored && failure.empty()) failure = message::write_error.around(literal_files[slot]);
    }
    return failure;
}

void VariableStore::reset(const Folder& folder) {
    for (int slot = 0; slot < 2; ++slot) {
        literals_[slot] = Literal{};
        file_scratch_settled(slot);
    }
    folder_ = folder;
    drop_probe(probe_name_);
    drop_kept();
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

void VariableStore::target_for(const std::string& file_name, ValueFile& file, bool probe) {
    std::vector<std::string> leftovers;
    listing_.take_leftovers(folder_, file_name, leftovers);
    if (!leftovers.empty()) file_remove_dead_leftovers(folder_, leftovers);

    if (probe) {
        drop_probe(probe_name_);
        probe_ = file_open_target(folder_, file_name, writer(), probe_target_);
        if (probe_ >= 0) {
            probe_name_ = file_name;
            mark_kept(probe_target_);
            file.aim(folder_, file_name, file_name, probe_target_);
            return;
        }
    }
    std::string target = file_name;
    FileTarget found = file_target(folder_, target, writer());
    // A case variant written by another program is replaced, so one name stays one file.
    if (!found.exists && !found.refused && listing_.find(folder_, file_name, target)) {
        found = file_target(folder_, target, writer());
        if (!found.exists) target = file_name;  // gone since it was listed
    }
    mark_kept(found);
    file.aim(folder_, file_name, std::move(target), found);
}

bool VariableStore::unchanged(const std::string& file_name, const ValueFile& file,
                              std::string_view whole) {
    if (!worth_reading(file_name, whole)) {
        drop_probe(file_name);
        return false;
    }
    if (probe_ < 0 || probe_name_ != file_name) {
        drop_probe(probe_name_);
        if (!file.found().exists) return false;
        probe_ = file_open_target(folder_, file.path(), writer(), probe_target_);
        probe_name_ = file_name;
    }
    const bool held = probe_ >= 0 && file_holds(probe_, probe_target_, whole.data(),
                                                whole.size(), writer());
    drop_probe(file_name);
    return held;
}

void VariableStore::drop_probe(const std::string& file_name) {
    if (probe_ < 0 || probe_name_ != file_name) return;
    file_close(probe_);
    probe_ = -1;
}

void VariableStore::open_value(ScriptReader& reader, const std::string& file_name,
                               ValueReading reading) {
    if (!stays_here(file_name)) {
        reader.open("");  // the reader is failed
        return;
    }
    // The file this run put in place, still under its name: read as an open would read it.
    // Read at once, its length as seen now marks its end when a read comes short there.
    int64_t length = -1;
    if (kept_.handle >= 0 && file_name == kept_path_ &&
        file_reads_as(folder_, file_name, kept_, writer(), length)) {
        if (reading == ValueReading::across_waits) length = -1;
        reader.open_shared(ScriptBytes::file(kept_.handle), file_name, length);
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
    open_value(reader, file_name, ValueReading::at_once);
    if (reader.failed()) {
        buf.clear();
        if (reader.read_error()) return {.read = false, .failure = reader.read_error_message()};
        return {};
    }
    reader.read_line(buf);
    if (reader.read_error()) return {.read = false, .failure = reader.read_error_message()};
    return {.read = true, .failure = {}};
}
