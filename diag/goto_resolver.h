// GotoResolver: where a goto of the script lands, found by the search a run makes.
#pragma once

#include <cstdint>
#include <string>

#include "diag/script_walker.h"

struct GotoLanding {
    bool found = false;
    int64_t line = 0;           // the target line found
    Part part = Part::command;  // what the linear reading takes that line as
    bool ends_block = false;
    int64_t block_line = 0;  // the command the target line belongs to
    OpenLoops loops;         // the do loops open in the text after the target line
    int64_t resume = 0;      // where reading resumes: just after the target line
    WalkState after;         // the walk's state there, as the linear reading takes it
    std::string near;        // not found: a label line the target may have meant
};

// Searches from the program start for the first line equal to the target, passing over
// the line after every "goto" line, exactly as a run does; meanwhile it walks the script, so
// it knows what the line found is a part of. The last few targets are remembered.
class GotoResolver {
  public:
    // Searches the file that script has open, through its descriptor.
    bool open(const ScriptWalker& script, int64_t program_start, const WalkState& start);
    const GotoLanding& resolve(const LineBuffer& target);

  private:
    struct Remembered {
        std::string target;
        GotoLanding landing;
    };
    static constexpr int remembered_capacity = 32;
    GotoLanding search(const LineBuffer& target);

    ScriptWalker walker_;
    int64_t program_start_ = 0;
    WalkState start_;
    Remembered remembered_[remembered_capacity];
    int remembered_count_ = 0;
    int next_slot_ = 0;
};
