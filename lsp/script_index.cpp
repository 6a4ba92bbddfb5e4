// ScriptIndex: one walk of the script, each goto resolved by the run's own search, and the
// readings a jump into a block makes, for the gotos they run.
#include "lsp/script_index.h"

#include <algorithm>
#include <memory>
#include <set>

#include "diag/reach.h"
#include "diag/script_walker.h"

void index_script(std::string_view text, ScriptIndex& index) {
    // Both are large: off the stack.
    auto walker_owner = std::make_unique<ScriptWalker>();
    // Only where a run goes: no value name is asked for.
    auto reach_owner = std::make_unique<Reach>(NameEncoding::utf8);
    ScriptWalker& walker = *walker_owner;
    Reach& reach = *reach_owner;
    index = ScriptIndex{};
    if (!walker.open_text(text) || !reach.run(walker)) return;
    GotoResolver& gotos = reach.gotos();
    std::set<std::string> names;
    auto add_goto = [&](const WalkRead& r) {
        const GotoLanding& landing = gotos.resolve(r.lowered);
        index.gotos.push_back(
            {{r.line, std::string(r.lowered.view())}, landing.found ? landing.line : 0});
    };
    WalkRead r;
    while (walker.next(r)) {
        if (r.new_command && walker.state().command == Command::label) {
            index.labels.push_back({r.line, std::string(r.lowered.view())});
        } else if (r.part == Part::goto_target && !r.blank) {
            add_goto(r);
        } else if ((r.part == Part::variable_name || r.part == Part::input_name) && !r.blank &&
                   names.insert(std::string(r.lowered.view())).second) {
            index.variables.emplace_back(r.lowered.view());
        }
    }
    // A goto line of a block that a jump into the block runs as a command.
    reach.forget_followed();
    for (const OffFrameEntry& entry : reach.off_frame()) {
        reach.follow(entry, [&](const WalkRead& read, ScriptWalker&) {
            if (read.part == Part::goto_target && !read.blank) add_goto(read);
        });
    }
    std::sort(index.gotos.begin(), index.gotos.end(),
              [](const IndexedGoto& a, const IndexedGoto& b) { return a.target.line < b.target.line; });
}
