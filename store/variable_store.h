// VariableStore: turns names into value-file names and creates, writes and opens those files.
#pragma once

#include <string>
#include <string_view>

#include "core/line_buffer.h"
#include "core/script_reader.h"

// The name cut to its first 8 characters, A-Z lowered, then ".var" / ".ret".
std::string variable_file_name(std::string_view name);
std::string return_file_name(std::string_view name);

// A value being written. The lines go to a temporary file of the current directory that
// close() renames over the target, so a reader never sees half a value and a value that is
// not closed leaves the earlier one in place.
class ValueWriter {
  public:
    explicit ValueWriter(std::string file_name);
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;
    ~ValueWriter();  // a value never closed is discarded with its temporary file

    // The text and a line break (CR LF, as DOS text files hold them).
    void write_line(std::string_view text);
    // Completes the file. When any part of the value could not be written, calls fatal_exit
    // with "ERROR WRITING VARIABLE FILE \"name\"!\n" and returns false.
    bool close();

  private:
    void flush();

    std::string file_name_;
    std::string temp_name_;
    int handle_ = -1;
    bool broken_ = false;
    size_t used_ = 0;
    char buffer_[4096];
};

// Starts writing a value file: ValueWriter writer = create_value(name); the earlier value
// stays until close(). A name that holds "/" or "\\" would reach another directory and is
// refused: its close() fails.
ValueWriter create_value(const std::string& file_name);

// Opens a value file for reading: the name exactly, else a file of the current directory
// whose name matches it case-insensitively. The reader is failed when there is none.
void open_value(ScriptReader& reader, const std::string& file_name);

// The file's first line, exactly as stored, into buf; false when the file cannot be opened.
bool read_first_line(const std::string& file_name, LineBuffer& buf);
