// ScriptWalker: the script read as the main loop reads it when no jump is taken, line by line.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "core/commands.h"
#include "core/line_buffer.h"
#include "core/script_reader.h"
#include "diag/line_counter.h"

// A position of the script reader, whatever width the reader gives it.
using ScriptPos = decltype(std::declval<ScriptReader&>().tell());

// The do lines open in the text at a point, innermost last; deeper ones are only counted.
struct OpenLoops {
    static constexpr int tracked = 32;
    int depth = 0;
    int64_t lines[tracked] = {};
    int64_t innermost() const { return depth > 0 && depth <= tracked ? lines[depth - 1] : 0; }
    bool holds(int64_t do_line) const;
};

// Where the walk stands between two reads; small and copied freely.
struct WalkState {
    Part expect = Part::preamble;
    Command command = Command::none;  // the command the last command line started
    int64_t command_line = 0;
    int64_t start_line = 0;  // the beginprogram line
    bool any_command = false;
    bool selector_variable = false;
    bool too_many_parameters = false;
    int16_t parameters_left = 0;
    bool first_literal = false;  // the if's first operand is a value
    LineBuffer literal;          // ... and this is it
    LineBuffer comparison;
    bool constant = false;   // both operands are values, so the outcome is fixed
    bool skip_open = false;  // inside the lines a failed if would skip
    int64_t skip_if_line = 0;
    int64_t previous_line = 0;
    bool previous_continued = false;
    OpenLoops loops;
};

// One read as the walk took it.
struct WalkRead {
    LineBuffer text;     // trimmed, letter case kept
    LineBuffer lowered;  // trimmed and lowered
    int raw_length = 0;  // characters before the trim, up to a zero byte
    bool trailing_blank = false;  // the trim dropped a blank or tab at its end
    char raw_first = 0;           // its first character before the trim
    int64_t line = 0;    // the physical line the read began on
    int64_t start = 0;   // the byte position the read began at
    Part part = Part::command;
    bool blank = false;
    bool continues = false;           // began inside the physical line of the read before
    bool first_continuation = false;  // and that read began the physical line
    bool new_command = false;         // a command line
    bool ends_block = false;          // the end line of a display, comment or variable block
    int64_t enclosing_if = 0;         // for an if line inside the skip of another: its line
    bool opens_skip = false;          // the last line of an if whose condition may fail
    int64_t ends_skip_of = 0;         // for the endif that ends a failed if's skip: its line
};

// Reads with a ScriptReader of its own, by the run's rules: require_line's blank skipping where
// the command's handler uses it, a block's lines as text, a parameter's selector name taken
// blank or not. Every read is classified, and its physical line counted from its position.
// Its reader and its line counter read by position, from the script's one descriptor or from
// the text in memory, which walkers opened beside it share: a whole check holds one
// descriptor of the script.
class ScriptWalker {
  public:
    ScriptWalker() = default;
    ScriptWalker(const ScriptWalker&) = delete;
    ScriptWalker& operator=(const ScriptWalker&) = delete;
    ~ScriptWalker() { close(); }

    // False when the file cannot be opened; path is taken in folder.
    bool open(const Folder& folder, const char* path);
    bool open(const char* path) { return open(Folder{}, path); }
    // Walks text held in memory, which outlives the walker.
    bool open_text(std::string_view text);
    // Walks the bytes other walks, while other stays open.
    bool open_beside(const ScriptWalker& other);
    ScriptBytes bytes() const { return bytes_; }
    // Goes on from pos in the given state, as after a jump.
    void restart(int64_t pos, const WalkState& state);
    // The next read; false at the end of the text.
    bool next(WalkRead& read);
    const WalkState& state() const { return state_; }
    int64_t position() { return reader_.tell(); }
    int64_t program_start() const { return program_start_; }

  private:
    bool start(ScriptBytes bytes, bool owned);
    void close();
    void take(WalkRead& read);
    void take_command(WalkRead& read);
    void take_parameter(WalkRead& read);
    void take_operand(WalkRead& read);

    ScriptReader reader_{ReaderRole::script};
    LineCounter lines_;
    WalkState state_;
    int64_t program_start_ = -1;
    ScriptBytes bytes_;
    bool owned_ = false;  // the descriptor is this walker's own, closed with it
};

// The message of a run that ends inside the command the walk stands in; empty between
// commands, and after a parameter count the run refuses at once.
std::string cut_off_message(const WalkState& state);
