// Reach: the command lines some run reads, from the run's control flow.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diag/goto_resolver.h"
#include "diag/script_walker.h"
#include "diag/value_use.h"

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
    // Reads the file that script has open, through its descriptor; false when it cannot.
    bool run(const ScriptWalker& script);
    bool reached(int64_t key) const;
    // Where the gotos land, found once for both the reach and the checker's findings.
    GotoResolver& gotos() { return gotos_; }
    // The value files the whole text writes, and whether it starts programs.
    const ValueUse& values() const { return values_; }
    // The do lines a run reads that no doend follows in the text, and the doend lines a run
    // reads with no do before them, in line order.
    std::vector<int64_t> unpaired_dos() const { return reached_lines(open_dos_); }
    std::vector<int64_t> stray_doends() const { return reached_lines(stray_doends_); }
    const std::vector<OffFrameEntry>& off_frame() const { return off_frame_; }

    // Reads from an off-frame entry as a run does, each read to visit, until the reading
    // meets the linear one, ends the run or jumps, or the script ends; the walker stands at
    // the read visited.
    using Visit = std::function<void(const WalkRead&, ScriptWalker&)>;
    struct Followed {
        OffFrameEntry met;    // where both readings meet; pos < 0 when they do not
        bool at_end = false;  // the script ended first, in this state
        WalkState state;
    };
    // A reading stops at a command line that an earlier follow() read as a command; forget()
    // starts afresh, for another pass over the entries.
    Followed follow(const OffFrameEntry& entry, const Visit& visit);
    void forget_followed() { followed_.clear(); }

  private:
    struct Stretch {
        int64_t to = 0;  // the key of its last command
    };
    void walk(int64_t pos, const WalkState& state);
    void walk_whole(int64_t pos, const WalkState& state);
    void pair_loops(const WalkRead& r, int64_t after);
    std::vector<int64_t> reached_lines(const std::vector<std::pair<int64_t, int64_t>>& lines) const;
    void add_entry(int64_t pos, const WalkState& linear);
    // The skip of the if whose last line ends at pos, read in state: the linear reading's
    // state when linear, else the linear reading is at linear_pos in linear_state, before.
    void add_skip_end(int64_t pos, const WalkState& state, bool linear, int64_t linear_pos,
                      const WalkState& linear_state);
    void add_landing(const LineBuffer& target);
    bool covered(int64_t key) const;

    ScriptWalker walker_;
    ScriptWalker side_;
    ScriptWalker off_;
    ScriptWalker meet_;  // the linear reading beside off_
    GotoResolver gotos_;
    ValueUse values_;
    std::map<int64_t, Stretch> stretches_;  // by the key of their first command
    std::vector<OffFrameEntry> work_;
    std::vector<OffFrameEntry> off_work_;
    std::vector<OffFrameEntry> off_frame_;
    std::map<int64_t, bool> entries_seen_;  // by position: on the linear reading or not
    // While the whole reading runs: where it stands, and the entries ahead of it that it
    // takes up when it gets there.
    int64_t whole_pos_ = -1;
    std::set<int64_t> pending_;
    std::set<int64_t> followed_;  // keys of the command lines read off the linear reading
    int64_t do_key_ = 0;          // of the last do line
    std::vector<std::pair<int64_t, int64_t>> open_dos_;      // line, key; innermost last
    std::vector<std::pair<int64_t, int64_t>> stray_doends_;  // line, key
    // The last skip searched: from where, and its end (pos < 0: none up to the end).
    int64_t skip_from_ = -1;
    int64_t skip_end_ = -1;
    OffFrameEntry linear_at_skip_end_;  // pos < 0 until known
    // The linear reading beside off_, while follow() runs: its position and state.
    int64_t meet_pos_ = 0;
};

// The walk's state for reading lines as commands from where another reading stands.
WalkState reading_commands(const WalkState& linear);
