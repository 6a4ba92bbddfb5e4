// VariableStore: the one place that turns a name into a file and opens or writes it.
#include "store/variable_store.h"

#include <utility>

#include "core/fatal.h"
#include "core/text.h"
#include "platform/files.h"

static std::string value_file_name(std::string_view name, const char* extension) {
    std::string file(name.substr(0, 8));
    for (char& c : file) c = lower_letter(c);
    return file + extension;
}

std::string variable_file_name(std::string_view name) { return value_file_name(name, ".var"); }

std::string return_file_name(std::string_view name) { return value_file_name(name, ".ret"); }

// Values live in the current directory: a name that could reach another one is refused.
static bool stays_here(const std::string& file_name) {
    return file_name.find_first_of("/\\") == std::string::npos;
}

ValueWriter::ValueWriter(std::string file_name) : file_name_(std::move(file_name)) {
    if (stays_here(file_name_)) handle_ = file_create_temp(file_name_, temp_name_);
    broken_ = handle_ < 0;
}

ValueWriter::~ValueWriter() {
    if (handle_ >= 0) file_finish(handle_);
    if (!temp_name_.empty()) file_remove(temp_name_);
}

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
    bool stored = !broken_ && file_finish(handle_);
    handle_ = -1;
    if (stored) {
        // A case variant written by another program is replaced, so one name stays one file.
        std::string target;
        if (!find_case_variant(file_name_, target)) target = file_name_;
        stored = file_replace(temp_name_, target);
    }
    if (!stored) {
        if (!temp_name_.empty()) file_remove(temp_name_);
        fatal_exit({"ERROR WRITING VARIABLE FILE \"", file_name_, "\"!\n"});
    }
    temp_name_.clear();  // renamed or removed: nothing is left for the destructor
    return stored;
}

ValueWriter create_value(const std::string& file_name) { return ValueWriter(file_name); }

void open_value(ScriptReader& reader, const std::string& file_name) {
    std::string found;
    if (stays_here(file_name) && find_case_variant(file_name, found)) {
        reader.open(found.c_str());
    } else {
        reader.open("");  // no such file: the reader is failed
    }
}

bool read_first_line(const std::string& file_name, LineBuffer& buf) {
    ScriptReader reader;
    open_value(reader, file_name);
    if (reader.failed()) {
        buf.clear();
        return false;
    }
    reader.read_line(buf);
    reader.close();
    return true;
}
