// StopLines: the lines of a script a debugged run can stop at, and whether any run reaches them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/commands.h"

// A breakpoint as placed: on the command line at or after the line asked for.
struct PlacedBreakpoint {
    bool verified = false;
    int64_t line = 0;     // where it stands: the line asked for when it is not verified
    std::string message;  // why it is not verified
};

// An if's operands and comparison as its lines give them, lowered as the run reads them.
struct ConditionText {
    std::string first, comparison, second;  // an operand: its kind line, a blank, its name
};

class StopLines {
  public:
    // Reads the script as the checker does: false when it cannot be read.
    bool read(const std::string& path);
    PlacedBreakpoint place(int64_t line) const;
    // The command of a command line; Command::none for any other line.
    Command command_at(int64_t line) const;
    // The lines of the if on line; empty texts for any other line.
    ConditionText condition_at(int64_t line) const;
    // Whether line lies outside the body of the loop whose do line is do_line, as the text
    // pairs each do with the doend after it; false when the text gives it no doend.
    bool outside_loop(int64_t do_line, int64_t line) const;

  private:
    // Every line that holds a command, by the linear reading and the readings a jump
    // starts off it; true where some run reaches it.
    struct CommandLine {
        Command command = Command::none;
        bool reached = false;
    };
    std::map<int64_t, CommandLine> commands_;
    std::map<int64_t, int64_t> loop_ends_;         // the doend line of each do line
    std::map<int64_t, ConditionText> conditions_;  // by the line of their if
};
