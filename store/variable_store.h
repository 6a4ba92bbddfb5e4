// VariableStore: turns names into value-file names and creates, writes and opens those files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/line_buffer.h"
#include "core/name_rule.h"
#include "core/script_reader.h"
#include "platform/file_closer.h"
#include "platform/files.h"
#include "store/value_file.h"

// The name cut to its first 8 characters (core/name_rule.h), A-Z lowered, then ".var" / ".ret".
std::string variable_file_name(std::string_view name, NameEncoding encoding);
std::string return_file_name(std::string_view name, NameEncoding encoding);

class VariableStore;

// How a value file's reader is used: within one command, with no wait between its reads (an
// if's operands), or across waits (the pager at its prompts), while the file may grow.
enum class ValueReading { at_once, across_waits };

// Where a value being written stands. Each state leads only to those below it, and the one
// that holds is all a writer knows of its value's fate.
enum class WriterState {
    refused,    // no file could be had: the name, the target or the open refused it
    buffering,  // the lines gather in memory; no file is open yet
    streaming,  // its file is open: the buffer goes to it whenever it fills
    failed,     // a write to the file failed: the rest is dropped, and close() says so
    closed,     // close() is done, the value stored or not
};

// A value being written, over its ValueFile (which says how it reaches the disk). The target
// is checked at once. A name whose last write left a value that fitted the writer's buffer has
// its file opened only when the lines outgrow the buffer or at close(): a value that the file
// already holds, byte for byte, is then not written at all (see VariableStore::unchanged).
class ValueWriter {
  public:
    ValueWriter(VariableStore& store, std::string file_name, Placement placement);
    ValueWriter(const ValueWriter&) = delete;
    ValueWriter& operator=(const ValueWriter&) = delete;
    ~ValueWriter();  // a value never closed is discarded with its temporary file

    // False when the file could not be created. Asked again after each line: a file opened
    // late (below) may fail then.
    bool created() const { return state_ != WriterState::refused; }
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
    // Opens the file, given the whole value's length when it is all in the buffer.
    void open_file(int64_t length = -1);
    // The buffer to the file, opened now if it is not yet.
    void flush();

    VariableStore& store_;
    Placement placement_;
    WriterState state_ = WriterState::refused;
    std::string file_name_;
    ValueFile file_;
    size_t flushed_ = 0;  // bytes of the value that went to the file before the buffer's
    size_t used_ = 0;
    // A line is at most line_limit bytes, so one always fits the buffer with its line break.
    static constexpr size_t buffer_size = 4096;
    static_assert(line_limit + 2 <= buffer_size);
    char buffer_[buffer_size];
};

// The value files of one run, in its folder. It keeps what it learns of the folder for the run:
// reset() at the start and the end of every run.
class VariableStore {
  public:
    VariableStore() = default;
    ~VariableStore();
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

    // An if's literal, as its scratch file (v0000001.var, v0000002.var) will hold it: the
    // text and a line break. The first write of each of the two names in a run, and the first
    // after each settle_literals(), goes to the file at once, so a file that cannot be written
    // is found at that if; later ones are kept in memory and written only where the file
    // could be seen, since nothing reads or changes it in between. False when the file could
    // not be written.
    bool write_literal(const char* file_name, std::string_view text);
    // Writes the literals kept in memory to their files, as a write at each if would have left
    // them: before a program starts or its parameters are read, before a keyboard read or the
    // pager, before a command reads or writes those names, and at the end of a run. The
    // file the last replace put in place is closed there as well, when it is kept open. The
    // empty string, or the message of the first file that could not be written.
    std::string settle_literals();
    // True for the name of a literal's scratch file.
    static bool is_literal_file(const std::string& file_name);

    // Opens a value file for reading: the name exactly, else a file of the folder
    // whose name matches it case-insensitively. The reader is failed when there is none.
    void open_value(ScriptReader& reader, const std::string& file_name, ValueReading reading);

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

    // Aims file at where a value for file_name goes and what is there now; the leftovers of
    // writers of the same value that died are removed on the way. With probe, a regular file
    // found is also kept open for reading, for unchanged().
    void target_for(const std::string& file_name, ValueFile& file, bool probe);
    // The unchanged-write probe: true when the last write of the name left whole and the
    // target holds whole now, byte for byte, so the value need not be written. Read through
    // the descriptor the target check kept, or opened now; closed after.
    bool unchanged(const std::string& file_name, const ValueFile& file, std::string_view whole);
    // Closes the probe of file_name, if it is open.
    void drop_probe(const std::string& file_name);
    const FileWriter& writer();

    // Writes the literal now; false when it cannot be written.
    bool store_literal(const char* file_name, std::string_view bytes);

    // The value file the last replace put in place, kept open (KeptFile) in place of the one
    // kept before: a read of its name goes through it while the name holds it, and a replace
    // of it reads its access list through it.
    void keep(const std::string& path, KeptFile kept);
    // Closes the kept file, and waits for the closer: no file of the run's is left open.
    void drop_kept();
    // The kept file's descriptor in target, when target is that file.
    void mark_kept(FileTarget& target) const;

    // A literal's scratch file: the bytes kept for it, while its file does not hold them yet.
    struct Literal {
        std::string bytes;
        bool kept = false;     // in memory only
        bool written = false;  // written by this run already
    };
    Literal literals_[2];

    Folder folder_;
    DirectoryListing listing_;
    struct LastWrite {
        size_t digest = 0;      // of the bytes the write left
        bool repeated = false;  // the same as the write before it left
    };
    std::unordered_map<std::string, LastWrite> last_writes_;  // by file name
    // The target of the value being written, open for reading: values are written one at a
    // time, and a second writer's target check takes it over.
    int probe_ = -1;
    FileTarget probe_target_;
    std::string probe_name_;
    FileWriter writer_;
    bool writer_known_ = false;
    KeptFile kept_;
    std::string kept_path_;  // the name it was put in place under
    FileCloser closer_;      // of the files kept before
};
