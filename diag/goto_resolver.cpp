// GotoResolver: the run's goto rule over the walked script, with a memory of recent targets.
#include "diag/goto_resolver.h"

#include "diag/line_hints.h"
#include "flow/goto.h"

bool GotoResolver::open(const ScriptWalker& script, int64_t program_start, const WalkState& start) {
    program_start_ = program_start;
    start_ = start;
    // Remembered landings hold lines and positions of the script opened before, so they must not
    // answer for this one.
    remembered_count_ = next_slot_ = 0;
    return walker_.open_beside(script);
}

// A label line one edit from the target, or the target with its colon.
static bool is_near_label(std::string_view line, std::string_view target) {
    if (line.empty() || line.back() != ':') return false;
    if (line.substr(0, line.size() - 1) == target) return true;
    // The colon counts in the comparison here. Targets under three characters are left out, as one
    // edit could turn them into too many unrelated labels.
    return target.size() >= 3 && one_edit_apart(line, target);
}

GotoLanding GotoResolver::search(const LineBuffer& target) {
    walker_.restart(program_start_, start_);
    GotoLanding landing;
    WalkRead read;
    GotoRule rule(target.view());
    while (walker_.next(read)) {
        // The rule must see each line in turn, since it passes over the line after a goto. Only a
        // line it reports as differing can become the suggestion, and the first such label is
        // kept.
        const GotoRule::Line line = rule.take(read.text.view());
        if (line == GotoRule::Line::differs && landing.near.empty() &&
            is_near_label(read.lowered.view(), target.view())) {
            landing.near = std::string(read.lowered.view());
        }
        if (line != GotoRule::Line::target) continue;
        landing.found = true;
        landing.line = read.line;
        landing.part = read.part;
        landing.ends_block = read.ends_block;
        landing.block_line = walker_.state().command_line;
        landing.loops = walker_.state().loops;
        landing.resume = walker_.position();
        landing.after = walker_.state();
        break;
    }
    return landing;
}

// Failed searches are remembered too. The slots form a ring: the 33rd distinct target overwrites
// the first, so the returned reference holds its landing only until its slot is reused.
const GotoLanding& GotoResolver::resolve(const LineBuffer& target) {
    for (int i = 0; i < remembered_count_; ++i) {
        if (remembered_[i].target == target.view()) return remembered_[i].landing;
    }
    Remembered& slot = remembered_[next_slot_];
    next_slot_ = (next_slot_ + 1) % remembered_capacity;
    if (remembered_count_ < remembered_capacity) ++remembered_count_;
    slot.target = std::string(target.view());
    slot.landing = search(target);
    return slot.landing;
}
