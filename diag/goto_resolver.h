// GotoResolver: where a goto of the script lands, found by the search a run makes.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

// A run searches from the program start for the first line equal to the target, passing over
// the line after every "goto" line. The resolver finds every target of the script at open, in
// a fixed number of passes whatever the number of gotos: one reads the targets (the lines
// after "goto" lines), one walks the script once and takes, for each target, the first line
// that search would stop at, with what the walk knows there; a third, only when some target is
// missing, finds the label lines near the missing ones. A target that no "goto" line names
// (a line that a reading off the text's frame takes as a goto's target) is searched for alone.
class GotoResolver {
  public:
    // Indexes the bytes that script walks.
    bool open(const ScriptWalker& script, int64_t program_start, const WalkState& start);
    const GotoLanding& resolve(const LineBuffer& target);
    // The search alone, from the program start to the target, as a run makes it: the plain
    // twin of the index, and what a target outside it gets.
    GotoLanding search(const LineBuffer& target);

  private:
    struct Remembered {
        std::string target;
        GotoLanding landing;
    };
    static constexpr int remembered_capacity = 32;
    void read_targets();
    void find_targets();
    void find_near_labels();
    void take_landing(GotoLanding& landing, const WalkRead& read);

    ScriptWalker walker_;
    int64_t program_start_ = 0;
    WalkState start_;
    std::unordered_map<std::string, size_t> indexed_;  // target to its place in landings_
    std::vector<GotoLanding> landings_;
    Remembered remembered_[remembered_capacity];
    int remembered_count_ = 0;
    int next_slot_ = 0;
};
