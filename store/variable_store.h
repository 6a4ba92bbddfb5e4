// VariableStore: turns names into value-file names and creates, writes and opens those files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/line_buffer.h"
#include "core/script_reader.h"
#include "platform/files.h"

// The name cut to its first 8 characters, A-Z lowered, then ".var" / ".ret".
std::string variable_file_name(std::string_view name);
std::string return_file_name(std::string_view name);

class VariableStore;

// How a value reaches its file. A variable's value replaces the file whole; the run's
// scratch files (an if's literals), which every run in the folder shares, are written in
// place, where a rename would protect nothing.
enum class Placement { replace, in_place };

// A value being written. The lines go to a temporary file of the folder that
// close() renames over the target, so a reader never sees half a value and a value that is
// not closed leaves the earlier one in place. A file that this writer may write but not
// replace with one of the same owner and group is written in place instead, not atomically.
// A scratch file (Placement::in_place) is written in place, emptied and written; one that is
// no plain file of one name is still replaced.
//
// The target is checked at once. A name whose last write left a value that fitted the
// writer's buffer has its file opened only when the lines outgrow the buffer or at close():
// a value that the file already holds, byte for byte, is then not written at all (see
// VariableStore::worth_reading).
class ValueWriter {
  public:
    ValueWriter(VariableStore& store, std::string file_name, Placement placement);
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;
    ~ValueWriter();  // a value never closed is discarded with its temporary file

    // False when the file could not be created. Asked again after each line: a file opened
    // late (below) may fail then.
    bool created() const { return created_; }
    // The text and a line break (CR LF, as DOS text files hold them).
    void write_line(std::string_view text);
    // Completes the file; false when any part of the value could not be written.
    bool close();
    // For a value that is given up (its block cut off): false when its file cannot be
    // created, which a writer that opened its file at once would have found.
    bool abandon();
    // The message of a value that could not be created or written.
    std::string failure() const;

  private:
    // closing: the whole value is in the buffer.
    bool open_file(bool closing = false);
    void start(const FileTarget& target, const FileWriter& writer);
    bool finish(bool keep);
    bool held(std::string_view whole);
    void flush(bool closing = false);

    VariableStore& store_;
    Placement placement_;
    FileTarget target_found_;
    std::string file_name_;
    std::string target_;     // file_name_, or the case variant of it that the directory holds
    std::string temp_name_;  // empty when the value is written in place
    const FileWriter* writer_ = nullptr;
    int handle_ = -1;
    int check_ = -1;        // the target, open for reading: what it holds may be the value already
    bool opened_ = false;   // the file was opened, or tried
    bool spilled_ = false;  // the value outgrew the buffer
    bool created_ = false;
    bool broken_ = false;
    size_t used_ = 0;
    char buffer_[4096];
};

// The value files of one run, in its folder. It keeps what it learns of the folder for the run:
// reset() at the start and the end of every run.
class VariableStore {
  public:
    // Forgets what was learnt of the folder; the files from now on are taken in folder.
    void reset(const Folder& folder = Folder{});
    const Folder& folder() const { return folder_; }

    // Starts writing a value file: the earlier value stays until close(). A name that holds
    // "/" or "\\" would reach another directory and is refused, as is a target that is a
    // directory or a file made read-only: the writer is then not created().
    ValueWriter create_value(const std::string& file_name,
                             Placement placement = Placement::replace) {
        return ValueWriter(*this, file_name, placement);
    }

    // Opens a value file for reading: the name exactly, else a file of the folder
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
    // What the run's writes of a name suggest about the next one: nothing yet (none), a value
    // that keeps changing, or one written as it was last time. A hint of where reading the
    // file first may pay, never a value: what the file holds is always read.
    enum class Hint { none, changing, steady };
    Hint hint(const std::string& file_name) const;
    // True when the last write of the name left these same bytes.
    bool worth_reading(const std::string& file_name, std::string_view bytes) const;
    void remember_write(const std::string& file_name, std::string_view bytes);
    void forget_write(const std::string& file_name) { last_writes_.erase(file_name); }

    // Where a value for file_name goes, and what is there now; the leftovers of writers of
    // the same value that died are removed on the way.
    // With check, a regular file found is also left open there for reading (else -1).
    FileTarget target_for(const std::string& file_name, std::string& target, int* check);
    const FileWriter& writer();

    Folder folder_;
    DirectoryListing listing_;
    struct LastWrite {
        size_t digest = 0;      // of the bytes the write left
        bool repeated = false;  // the same as the write before it left
    };
    std::unordered_map<std::string, LastWrite> last_writes_;  // by file name
    FileWriter writer_;
    bool writer_known_ = false;
};
