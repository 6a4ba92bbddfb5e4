// Reach: the command lines some run reads, from the run's control flow.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "diag/goto_resolver.h"
#include "diag/script_walker.h"

// Where a run starts reading lines as commands that the linear reading takes as parts of a
// command: a goto landing inside a block or on a block's opener, a skip that ends at a line
// of a block. The linear reading's state there tells when both readings meet again.
struct OffFrameEntry {
    int64_t pos = 0;
    WalkState linear;
};

// Reached: the program start, the line after each command that goes on, every goto's
// landing, and the line after the endif that ends each failed condition's skip (a condition
// of two literals is decided). Commands are known by their key: the position just after
// their command line in the linear reading. What is kept is a few positions per jump.
class Reach {
  public:
    bool run(const std::string& path);
    bool reached(int64_t key) const;
    const std::vector<OffFrameEntry>& off_frame() const { return off_frame_; }

    // Reads from an off-frame entry as a run does, each read to visit, until the reading
    // meets the linear one, ends the run or jumps; the walker stands at the read visited.
    // Returns the linear entry where both meet (pos < 0 when they do not).
    using Visit = std::function<void(const WalkRead&, ScriptWalker&)>;
    OffFrameEntry follow(const OffFrameEntry& entry, const Visit& visit);

  private:
    struct Stretch {
        int64_t to = 0;  // the key of its last command
    };
    void walk(int64_t pos, const WalkState& state);
    void add_entry(int64_t pos, const WalkState& linear);
    void add_skip_end(int64_t pos, const WalkState& state);
    void add_landing(const LineBuffer& target);
    bool covered(int64_t key) const;

    std::string path_;
    ScriptWalker walker_;
    ScriptWalker side_;
    ScriptWalker off_;
    ScriptWalker meet_;  // the linear reading beside off_
    GotoResolver gotos_;
    std::map<int64_t, Stretch> stretches_;  // by the key of their first command
    std::vector<OffFrameEntry> work_;
    std::vector<OffFrameEntry> off_work_;
    std::vector<OffFrameEntry> off_frame_;
    std::map<int64_t, bool> entries_seen_;  // by position: on the linear reading or not
    // The last skip searched: from where, and its end (pos < 0: none up to the end).
    int64_t skip_from_ = -1;
    OffFrameEntry skip_end_;
};

// The walk's state for reading lines as commands from where another reading stands.
WalkState reading_commands(const WalkState& linear);
