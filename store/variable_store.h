// VariableStore: turns names into value-file names and creates, writes and opens those files.
#pragma once

#include <string>
#include <string_view>

#include "core/line_buffer.h"
#include "core/script_reader.h"
#include "platform/files.h"

// The name cut to its first 8 characters, A-Z lowered, then ".var" / ".ret".
std::string variable_file_name(std::string_view name);
std::string return_file_name(std::string_view name);

class VariableStore;

// A value being written. The lines go to a temporary file of the current directory that
// close() renames over the target, so a reader never sees half a value and a value that is
// not closed leaves the earlier one in place. A file that this writer may write but not
// replace with one of the same owner and group is written in place instead, not atomically.
class ValueWriter {
  public:
    ValueWriter(VariableStore& store, std::string file_name);
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;
    ~ValueWriter();  // a value never closed is discarded with its temporary file

    // False when the file could not be created.
    bool created() const { return created_; }
    // The text and a line break (CR LF, as DOS text files hold them).
    void write_line(std::string_view text);
    // Completes the file; false when any part of the value could not be written.
    bool close();
    // The message of a value that could not be created or written.
    std::string failure() const;

  private:
    void start(const FileTarget& target, const FileWriter& writer);
    bool finish(bool keep);
    void flush();

    std::string file_name_;
    std::string target_;     // file_name_, or the case variant of it that the directory holds
    std::string temp_name_;  // empty when the value is written in place
    const FileWriter* writer_ = nullptr;
    int handle_ = -1;
    bool created_ = false;
    bool broken_ = false;
    size_t used_ = 0;
    char buffer_[4096];
};

// The value files of one run. It keeps what it learns of the current directory for the run:
// reset() at the start and the end of every run.
class VariableStore {
  public:
    void reset();

    // Starts writing a value file: the earlier value stays until close(). A name that holds
    // "/" or "\\" would reach another directory and is refused, as is a target that is a
    // directory or a file made read-only: the writer is then not created().
    ValueWriter create_value(const std::string& file_name) { return ValueWriter(*this, file_name); }

    // Opens a value file for reading: the name exactly, else a file of the current directory
    // whose name matches it case-insensitively. The reader is failed when there is none.
    void open_value(ScriptReader& reader, const std::string& file_name);

    // The file's first line, exactly as stored, into buf. False when the file cannot be
    // opened, or when a read of it failed: failure then holds the read-error message.
    struct FirstLine {
        bool read = false;
        std::string failure;
        explicit operator bool() const { return read; }
    };
    FirstLine read_first_line(const std::string& file_name, LineBuffer& buf);

  private:
    friend class ValueWriter;
    // Where a value for file_name goes, and what is there now; the leftovers of writers of
    // the same value that died are removed on the way.
    FileTarget target_for(const std::string& file_name, std::string& target);
    const FileWriter& writer();

    DirectoryListing listing_;
    FileWriter writer_;
    bool writer_known_ = false;
};
