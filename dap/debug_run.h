// DebugRun: one run of a script stepped a command at a time, for the debug adapter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class OutputSink;
class KeyboardSource;
class TerminalInput;
class ClientTerminal;

// What launch asks for: the script as on the command line, the run's folder, its options.
struct LaunchSettings {
    std::string program;
    std::string folder;
    bool keep_files = false;
    bool no_clear = false;
    std::string codepage;
};

struct LoopView {
    int64_t do_line = 0;
    int passes_left = 0;  // the current pass included
};

// The outcome of the last if the run decided.
struct ConditionView {
    bool any = false;
    bool holds = false;
};

// Where the run stands between two commands.
struct RunStand {
    int64_t line = 0;             // the command line about to run; 0 when none is known
    std::vector<LoopView> loops;  // innermost last
    ConditionView condition;
    bool ended = false;
    int status = 0;
    // The message the next step ends the run with: the run is held before it is shown.
    std::string failure_ahead;
};

struct ConditionLines;
struct JudgedCondition;

class DebugRun {
  public:
    DebugRun();
    ~DebugRun();
    DebugRun(const DebugRun&) = delete;
    DebugRun& operator=(const DebugRun&) = delete;

    // Starts the run up to its first command: false, with refused set, when the options are
    // refused before anything is shown (an unknown code page). A start-up that fails ends the
    // run, as its stand says.
    bool start(const LaunchSettings& settings, OutputSink& out, KeyboardSource& keys,
               std::string& refused);
    // Starts it on the client's terminal, which stands in for the standard streams: output to
    // standard output, cleared on the terminal, typed bytes from standard input through keys.
    bool start_on_terminal(const LaunchSettings& settings, TerminalInput& keys,
                           const ClientTerminal& terminal, std::string& refused);
    const RunStand& stand() const { return stand_; }
    // Runs the command the stand shows, then tells where the run stands.
    void step();
    // Ends the run as an interruption does: no end-of-run deletion, status 130.
    void abandon();
    // The script file the run opened, for its breakpoints.
    std::string script_path() const;

    // Moves the run as a goto of label would (a label line, lowered); false when it cannot.
    bool jump_to(const std::string& label);

    // A condition judged by the run's rule on the folder's files as they stand; nothing is
    // written.
    JudgedCondition judge(const ConditionLines& condition);
    // The first line of a value file of the folder, as an if reads it; false when none.
    bool first_line(const std::string& file_name, std::string& line);
    // Writes a value file of one line as the variable command does (a temporary file renamed
    // over it); the empty string, or the message of the write that failed.
    std::string write_value(const std::string& file_name, const std::string& line);

    struct State;

  private:
    bool begin(const LaunchSettings& settings, std::string& refused);
    void take_stand();
    std::unique_ptr<State> state_;
    RunStand stand_;
};
