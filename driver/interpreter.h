// Interpreter: one run of a script, its start-up, main loop and end of run.
#pragma once

#include <cstdint>
#include <string>

#include "core/run_state.h"
#include "diag/trace.h"
#include "flow/do_loops.h"
#include "flow/goto.h"
#include "store/variable_store.h"

class Interpreter {
  public:
    // Runs the script of the options and returns the exit status. Everything the run shows
    // goes to standard output; nothing calls exit().
    int run(const RunOptions& run_options);
    // The same run as the entry platform: its output goes to the platform's sink, its typed
    // text comes from the platform's keyboard source, and its files and programs are taken in
    // run_options.folder (the process's current directory when it is empty).
    int run(Platform& platform, const RunOptions& run_options);
    // Whether the end of the last run deleted any .var file, and any .ret file.
    bool deleted_variables() const { return deleted_variables_; }
    bool deleted_returns() const { return deleted_returns_; }

  private:
    Next start_up();
    Next turn();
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
    Next end_of_run();
    Next fatal_exit();
    bool within_turn_limit() {
        return run_.options.turn_limit == 0 || turns_taken_++ < run_.options.turn_limit;
    }

    RunState run_;
    std::string script_name_;  // the name as typed, with ".TVR" unless it was typed with it
    LoopStack loops_;
    VariableStore values_;
    JumpCache jumps_;
    Tracer tracer_;                  // idle unless the options ask for a trace
    RunWatcher* watcher_ = nullptr;  // the tracer, when there is a trace
    int64_t turns_taken_ = 0;
    bool deleted_variables_ = false;
    bool deleted_returns_ = false;
};
