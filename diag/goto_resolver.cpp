// GotoResolver: the run's goto rule over the walked script, with a memory of recent targets.
#include "diag/goto_resolver.h"

#include "flow/goto.h"

bool GotoResolver::open(const char* path, int64_t program_start, const WalkState& start) {
    program_start_ = program_start;
    start_ = start;
    remembered_count_ = next_slot_ = 0;
    return walker_.open(path);
}

GotoLanding GotoResolver::search(const LineBuffer& target) {
    walker_.restart(program_start_, start_);
    GotoLanding landing;
    WalkRead read;
    GotoRule rule(target.view());
    while (walker_.next(read)) {
        if (rule.take(read.text.view()) != GotoRule::Line::target) continue;
        landing.found = true;
        landing.line = read.line;
        landing.part = read.part;
        landing.ends_block = read.ends_block;
        landing.block_line = walker_.state().command_line;
        landing.loops = walker_.state().loops;
        break;
    }
    return landing;
}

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
