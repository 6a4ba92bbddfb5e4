// RunState: what the command handlers of one run share, and how a handler ends the run.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/commands.h"
#include "core/line_buffer.h"
#include "core/name_rule.h"
#include "core/run_options.h"
#include "core/script_reader.h"
#include "platform/folder.h"
#include "platform/platform.h"

// Where the driver goes when a handler is done.
enum class Next {
    loop_head,  // read the next command line
    end_run,    // the normal end of the run
    abort,      // the run ends with the failure's message, status 1, no end-of-run step
    // The run's output failed at the flush before a program, a keyboard read or a value
    // write, none of which then happens: the run ends as after any failed write (the driver
    // sees Output::error() and ends the run without its end-of-run step or any message).
    output_failed,
};

// What the last if of the run found: its lines run (held), or were passed over to the endif.
enum class ConditionOutcome { none, held, failed };

struct RunFlags {
    bool keep_files = false;
    bool variables_used = false;
    bool commands_used = false;
};

// What a run tells the one who watches it (a trace), which the run itself never depends on.
// The front end that starts the run gives it one, or none.
class RunWatcher {
  public:
    // Right after the run opened its script, whether or not it could; path names the file
    // opened, and out is the run's output.
    virtual void opened(Output& out, const ScriptReader& script, const std::string& path) = 0;
    // A line the main loop passed over unexamined in script's buffer: a view of it there,
    // untrimmed, with at least 16 more bytes of the buffer after it.
    virtual void passed(const ScriptReader& script, std::string_view line) = 0;
    // The main loop took a command line, line (trimmed), which script has just delivered
    // (into cmd_line, or read in pieces); empty when the script ended first.
    virtual void took(const ScriptReader& script, std::string_view line) = 0;
    // The message that ends the run, once it is shown.
    virtual void failed(std::string_view message) = 0;
    // The run has ended: its script is about to be closed.
    virtual void closed() = 0;

  protected:
    ~RunWatcher() = default;
};

struct RunState {
    // The entry the run is (see Platform): its output and keyboard, and the folder its files
    // and programs are taken in; set by the driver for each run, never a process's own.
    Platform* platform = nullptr;
    Output* out = nullptr;  // platform->output(), the path every shown line takes
    Folder folder;
    RunOptions options;
    // How the script's bytes make the characters of a value's name.
    NameEncoding names() const { return name_encoding(options.codepage); }
    ScriptReader script{ReaderRole::script};
    LineBuffer cmd_line;  // the command line of the turn; handlers read their lines into it
    LineBuffer arg_line;  // the lines handlers read besides
    int64_t program_start = 0;
    RunFlags flags;
    ConditionOutcome last_condition = ConditionOutcome::none;
    // The message of a failed command, set with Next::abort; the driver shows it.
    std::string failure;
    // A line for standard error that says why, which the driver shows after the message.
    std::string failure_note;

    Next fail(std::string_view message) {
        failure = message;
        return Next::abort;
    }
    Next fail(Enclosed message, std::string_view name) { return fail(message.around(name)); }
    // The script ended (or could not be read) before this part of a command.
    Next script_ends(Part part) { return fail(script.failure(cut_off(part))); }
    // The message of a command that the script's end or a failed read cut off, about name.
    Next script_fails(Enclosed message, std::string_view name) {
        return script.read_error() ? fail(script.read_error_message()) : fail(message, name);
    }
    // The next line of the part, read as the language table says; false, with the failure
    // set, when the script ends first.
    bool read_part(LineBuffer& buf, Part part) {
        const PartRule& rule = rule_of(part);
        const Norm norm = rule.lowered() ? trim_lower : trim;
        if (rule.skips_blank() ? script.require_line(buf, norm)
                               : script.read_normalised(buf, norm)) {
            return true;
        }
        script_ends(part);
        return false;
    }
};

// The lines of one command, taken in the order the language table gives them (each part's
// next part): a handler reads its command's lines without an order of its own. The lines of
// a block (a part with an end line) are taken one after the other up to that end line.
class CommandLines {
  public:
    CommandLines(RunState& run, Command command) : run_(run), next_(rule_of(command).first_part) {}
    // The next line of the command into buf, read as its part's rule says; false, with the
    // failure set, when the script ends first.
    bool read(LineBuffer& buf) {
        if (!in_block()) {
            part_ = next_;
            next_ = rule_of(part_).next;
        }
        const PartRule& rule = rule_of(part_);
        const bool read = run_.read_part(buf, part_);
        ended_ = read && !rule.end_line.empty() && buf == rule.end_line;
        return read;
    }
    // Whether the line read last ends its block.
    bool ended() const { return ended_; }
    Part part() const { return part_; }  // of the line read last

  private:
    bool in_block() const {
        return part_ != Part::command && !rule_of(part_).end_line.empty() && !ended_;
    }

    RunState& run_;
    Part part_ = Part::command;
    Part next_;
    bool ended_ = false;
};
