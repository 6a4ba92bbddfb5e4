// Interpreter: one run of a script, its start-up, main loop (or its steps) and end of run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_state.h"
#include "driver/run_lines.h"
#include "flow/do_loops.h"
#include "flow/goto.h"
#include "store/variable_store.h"

// How a run ended, or that it has not.
enum class RunEnd {
    running,        // not ended: the next step runs its next command
    completed,      // endprogram, or the script's own end: the end-of-run step is done
    failed,         // a command failed: its message (RunStop::failure) is shown
    output_failed,  // a write of the run's output failed: the run ended there, silently
    turn_limit,     // stopped at RunOptions::turn_limit, without the end-of-run step
    stopped,        // finished by its front end before its end, without the end-of-run step
    refused,        // never started: the code page was refused
};

// A counted loop that is open: the line of its do, and the passes still to run, the current
// one included.
struct OpenLoop {
    int64_t do_line = 0;
    int passes_left = 0;
    bool operator==(const OpenLoop&) const = default;
};

// Where a run stands between two steps.
struct RunStop {
    RunEnd end = RunEnd::running;
    // While running, the line of the command the next step runs (blank lines and lines no
    // command begins with passed over); 0 when the script ends before one. Once ended, the
    // line of the last command run, as far as where() was asked before the end; else 0.
    int64_t line = 0;
    std::vector<OpenLoop> loops;  // the innermost last; none once ended
    ConditionOutcome last_condition = ConditionOutcome::none;  // of the last if run
    std::string failure;  // the message a failed run ended with
    // With hold_failures(): the message the next step ends the run with, the run held
    // before it is shown; line is then the line of the command that failed.
    std::string failure_ahead;
};

class Interpreter {
  public:
    // Runs the script of the options and returns the exit status. Everything the run shows
    // goes to standard output; nothing calls exit(). A watcher (a trace) given by the front
    // end is told of the run's turns.
    int run(const RunOptions& run_options, RunWatcher* watcher = nullptr);
    // The same run as the entry platform: its output goes to the platform's sink, its typed
    // text comes from the platform's keyboard source, and its files and programs are taken in
    // run_options.folder (the process's current directory when it is empty). It is begin(),
    // then step() until the run ends, then finish().
    int run(Platform& platform, const RunOptions& run_options, RunWatcher* watcher = nullptr);

    // A run a step at a time, for a front end that stops between commands (a debugger).
    // begin() starts it as run() does: the code page, the clear, the banner, the script read
    // to its beginprogram; false when the run ended there. Each step() runs the next command,
    // whatever it reads (a do's count, a display's lines, an if's operands, a program); when
    // the run ends in it, it ends as run() ends it (the failure's message, or the end-of-run
    // step), and step() is false. where() tells where the run stands; finish() ends it (a
    // run not ended stops where it is) and gives the exit status run() would give. The
    // platform and the watcher must outlive finish().
    bool begin(Platform& platform, const RunOptions& run_options, RunWatcher* watcher = nullptr);
    bool step();
    const RunStop& where();
    int finish();
    // A step whose command fails does not end the run at once: where() then gives the
    // message in failure_ahead, and the next step ends the run with it, as run() would.
    void hold_failures(bool hold) { hold_failures_ = hold; }
    // Moves a run between two steps as a goto of target (lowered and trimmed) would: the next
    // step runs what follows the first line equal to it. False, the run where it was, when no
    // line is (or the run has ended, or holds a failure).
    bool jump_to(std::string_view target);

    // How the last run ended with one of the language's messages.
    struct Failure {
        bool failed = false;       // it did
        bool script_found = true;  // false: the script could not be opened
        std::string file;          // the script's file as opened, in the run's folder
        int64_t line = 0;          // the line of the command that failed
    };
    const Failure& failure() const { return failure_; }
    // Whether the end of the last run deleted any .var file, and any .ret file.
    bool deleted_variables() const { return deleted_variables_; }
    bool deleted_returns() const { return deleted_returns_; }

  private:
    Next start_up();
    bool turn();
    void stop();
    // Step 1 of the chain: the next command line, or a line that ends its turn unexamined.
    enum class Taken { command, inert, missing };
    // The trimmed command line into line, unless the script ended first.
    Taken take_command_line(std::string_view& line);
    // The same, with the lines the reader's buffer holds passed over while pass_over(line).
    template <class PassOver>
    Taken take_line_after(PassOver pass_over, std::string_view& line);
    Next dispatch(Command command);
    // After a program or a keyboard read: the script may have been rewritten meanwhile.
    Next forget_script_bytes(Next next);
    Next settle_literals(Next next);
    Next end_of_run();
    Next fatal_exit();
    int64_t failing_line();
    bool within_turn_limit() {
        return run_.options.turn_limit == 0 || turns_taken_++ < run_.options.turn_limit;
    }

    RunState run_;
    std::string script_name_;  // the name as typed, with ".TVR" unless it was typed with it
    LoopStack loops_;
    VariableStore values_;
    JumpCache jumps_;
    RunWatcher* watcher_ = nullptr;  // the front end's (a trace), or none
    Next next_ = Next::loop_head;    // where the last handler sent the run
    RunEnd end_ = RunEnd::running;
    int64_t command_start_ = -1;       // where the command line of the last turn began
    std::unique_ptr<RunLines> lines_;  // made at the first where()
    RunStop stop_;
    bool hold_failures_ = false;
    bool failure_held_ = false;  // a failure waits for the next step to be shown
    int64_t turns_taken_ = 0;
    bool script_ended_ = false;  // the last turn found no command line: the script had ended
    Failure failure_;
    bool deleted_variables_ = false;
    bool deleted_returns_ = false;
};
