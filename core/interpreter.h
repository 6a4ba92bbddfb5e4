// Interpreter: the state of one run, its start-up, main loop and end of run.
#pragma once

#include <cstdint>
#include <string>

#include "core/fatal.h"
#include "core/line_buffer.h"
#include "core/run_options.h"
#include "core/script_reader.h"
#include "diag/trace.h"
#include "flow/goto.h"
#include "flow/loop_stack.h"
#include "store/system_command.h"
#include "store/variable_store.h"

struct RunFlags {
    int16_t keep_files = 0;
    int16_t variables_used = 0;
    int16_t commands_used = 0;
};

class Interpreter {
  public:
    // Runs the script of the options and returns the exit status. Everything the run shows
    // goes to standard output; nothing calls exit().
    int run(const RunOptions& run_options);

    RunOptions options;
    std::string script_name;  // the name as typed, with ".TVR" unless it was typed with it
    ScriptReader script{ReaderRole::script};
    LineBuffer cmd_line;
    LineBuffer arg_line;
    LineBuffer param_line;
    int64_t program_start = 0;
    RunFlags run_flags;
    bool deleted_files = false;  // the end of the run deleted the .var or .ret files
    LoopStack loops;
    ParameterTable parameters;
    VariableStore values;
    Tracer tracer;  // idle unless the options ask for a trace
    JumpCache jumps;

  private:
    Next start_up();
    Next turn();
    // Step 1 of the chain: the next command line, or a line that ends its turn unexamined.
    enum class Taken { command, inert, missing };
    Taken take_command_line();
    // After a program or a keyboard read: the script may have been rewritten meanwhile.
    Next forget_script_bytes(Next next);
    Next end_of_run();
    bool within_turn_limit() {
        return options.turn_limit == 0 || turns_taken++ < options.turn_limit;
    }

    int64_t turns_taken = 0;
};
