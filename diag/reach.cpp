// Reach: stretches of the linear reading walked from each entry, until one runs into another.
#include "diag/reach.h"

#include <algorithm>
#include <climits>

WalkState reading_commands(const WalkState& linear) {
    WalkState s = linear;
    s.expect = Part::command;
    s.command = Command::none;
    s.skip_open = false;
    s.constant = false;
    s.too_many_parameters = false;
    s.parameters_left = 0;
    return s;
}

bool Reach::run(const ScriptWalker& script) {
    if (!walker_.open_beside(script) || !side_.open_beside(script) || !off_.open_beside(script) ||
        !meet_.open_beside(script)) {
        return false;
    }
    WalkRead r;
    while (walker_.state().expect == Part::preamble && walker_.next(r)) {
    }
    if (walker_.state().expect == Part::preamble) return true;  // nothing runs
    const WalkState start = walker_.state();
    if (!gotos_.open(walker_, walker_.program_start(), start)) return false;
    entries_seen_.emplace(walker_.program_start(), true);
    walk_whole(walker_.program_start(), start);
    while (!work_.empty() || !off_work_.empty()) {
        if (!work_.empty()) {
            OffFrameEntry e = work_.back();
            work_.pop_back();
            walk(e.pos, e.linear);
            continue;
        }
        OffFrameEntry e = off_work_.back();
        off_work_.pop_back();
        Followed end = follow(e, [this](const WalkRead& read, ScriptWalker& at) {
            if (read.part == Part::goto_target && !read.blank) add_landing(read.lowered);
            if (read.opens_skip)
                add_skip_end(at.position(), at.state(), false, meet_pos_, meet_.state());
        });
        if (end.met.pos >= 0) add_entry(end.met.pos, end.met.linear);
    }
    return true;
}

bool Reach::covered(int64_t key) const {
    auto after = stretches_.upper_bound(key);
    if (after == stretches_.begin()) return false;
    return key <= std::prev(after)->second.to;
}

bool Reach::reached(int64_t key) const { return covered(key); }

// The linear reading from an entry, command by command, to a jump, an end, or a command
// that an earlier walk reached.
void Reach::walk(int64_t pos, const WalkState& state) {
    walker_.restart(pos, state);
    WalkRead r;
    int64_t from = -1;
    while (walker_.next(r)) {
        if (r.new_command) {
            const int64_t key = walker_.position();
            if (covered(key)) return;
            if (from < 0) from = key;
            stretches_[from].to = key;
            if (walker_.state().command == Command::end) return;
        } else if (r.part == Part::goto_target && !r.blank) {
            add_landing(r.lowered);
            return;
        }
        if (r.opens_skip) {
            add_skip_end(walker_.position(), walker_.state(), true, 0, walker_.state());
        }
    }
}

// The whole linear reading once, from the program start: what it reaches going on from the
// start and from each entry further on, and how its do and doend lines pair.
void Reach::walk_whole(int64_t pos, const WalkState& state) {
    walker_.restart(pos, state);
    whole_pos_ = pos;
    bool live = true;
    int64_t from = -1;
    WalkRead r;
    while (walker_.next(r)) {
        const int64_t after = walker_.position();
        pair_loops(r, after);
        values_.take(r, walker_.state());
        if (r.new_command) {
            if (live) {
                if (from < 0) from = after;
                stretches_[from].to = after;
            }
            if (live && walker_.state().command == Command::end) live = false;
        } else if (live && r.part == Part::goto_target && !r.blank) {
            add_landing(r.lowered);
            live = false;
        }
        if (live && r.opens_skip) {
            add_skip_end(walker_.position(), walker_.state(), true, 0, walker_.state());
        }
        whole_pos_ = after;
        if (!live && pending_.erase(after) > 0) {
            live = true;
            from = -1;
        }
    }
    whole_pos_ = -1;
    pending_.clear();
}

// The text's pairs: a doend closes the innermost do before it.
void Reach::pair_loops(const WalkRead& r, int64_t after) {
    if (r.part == Part::do_count && !r.blank) {
        open_dos_.emplace_back(walker_.state().command_line, do_key_);
    } else if (r.new_command && walker_.state().command == Command::do_loop) {
        do_key_ = after;
    } else if (r.new_command && walker_.state().command == Command::doend) {
        if (open_dos_.empty()) {
            stray_doends_.emplace_back(r.line, after);
        } else {
            open_dos_.pop_back();
        }
    }
}

std::vector<int64_t> Reach::reached_lines(
    const std::vector<std::pair<int64_t, int64_t>>& lines) const {
    std::vector<int64_t> found;
    for (auto [line, key] : lines) {
        if (covered(key)) found.push_back(line);
    }
    return found;
}

void Reach::add_entry(int64_t pos, const WalkState& linear) {
    const bool on_frame = linear.expect == Part::command;
    if (!entries_seen_.emplace(pos, on_frame).second) return;
    if (on_frame && whole_pos_ >= 0 && pos > whole_pos_) {
        pending_.insert(pos);  // the whole reading goes on from there when it gets there
    } else if (on_frame) {
        work_.push_back({pos, linear});
    } else {
        off_work_.push_back({pos, linear});
        off_frame_.push_back({pos, linear});
    }
}

void Reach::add_landing(const LineBuffer& target) {
    const GotoLanding& landing = gotos_.resolve(target);
    if (landing.found) add_entry(landing.resume, landing.after);
}

// A failed condition reads on to the first line that reads endif, whatever it is part of.
// The ifs before the endif last found share it, so a run of them costs one search.
void Reach::add_skip_end(int64_t pos, const WalkState& state, bool linear, int64_t linear_pos,
                         const WalkState& linear_state) {
    if (skip_from_ < 0 || pos < skip_from_ || (skip_end_ >= 0 && pos >= skip_end_)) {
        side_.restart(pos, state);
        skip_from_ = pos;
        skip_end_ = -1;
        linear_at_skip_end_.pos = -1;
        WalkRead r;
        while (side_.next(r)) {
            if (r.ends_skip_of == 0) continue;
            skip_end_ = side_.position();
            if (linear) linear_at_skip_end_ = {skip_end_, side_.state()};
            break;
        }
    }
    if (skip_end_ < 0) return;
    if (linear_at_skip_end_.pos != skip_end_) {
        // The linear reading's state at the endif, read on from where it is known.
        side_.restart(linear ? pos : linear_pos, linear ? state : linear_state);
        WalkRead r;
        while (side_.position() < skip_end_ && side_.next(r)) {
        }
        if (side_.position() != skip_end_) return;
        linear_at_skip_end_ = {skip_end_, side_.state()};
    }
    add_entry(skip_end_, linear_at_skip_end_.linear);
}

Reach::Followed Reach::follow(const OffFrameEntry& entry, const Visit& visit) {
    off_.restart(entry.pos, reading_commands(entry.linear));
    meet_.restart(entry.pos, entry.linear);
    meet_pos_ = entry.pos;
    int64_t linear_pos = entry.pos;
    int64_t linear_before = entry.pos;
    WalkState linear_state = entry.linear;
    bool linear_command = false;
    WalkRead r, linear;
    while (off_.next(r)) {
        if (r.new_command) {
            const int64_t key = off_.position();
            while (linear_pos < key) {
                linear_before = linear_pos;
                linear_state = meet_.state();
                if (!meet_.next(linear)) {
                    linear_pos = INT64_MAX;
                    break;
                }
                linear_pos = meet_.position();
                linear_command = linear.new_command;
            }
            if (linear_pos != INT64_MAX) meet_pos_ = linear_pos;
            if (linear_pos == key && linear_command) {
                return {{linear_before, linear_state}, false, {}};
            }
            // Another reading off the linear one went on from this command line already.
            if (!followed_.insert(key).second) return {{-1, {}}, false, {}};
        }
        visit(r, off_);
        if (r.new_command && off_.state().command == Command::end) return {{-1, {}}, false, {}};
        if (r.part == Part::goto_target && !r.blank) return {{-1, {}}, false, {}};
    }
    return {{-1, {}}, true, off_.state()};
}
