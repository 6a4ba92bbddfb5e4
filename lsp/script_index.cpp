// ScriptIndex: one walk of the script, each goto resolved by the run's own search.
#include "lsp/script_index.h"

#include <algorithm>
#include <memory>

#include "diag/goto_resolver.h"
#include "diag/script_walker.h"

void index_script(std::string_view text, ScriptIndex& index) {
    // Both are large: off the stack.
    auto walker_owner = std::make_unique<ScriptWalker>();
    auto gotos_owner = std::make_unique<GotoResolver>();
    ScriptWalker& walker = *walker_owner;
    GotoResolver& gotos = *gotos_owner;
    index = ScriptIndex{};
    walker.open_text(text);
    WalkRead r;
    while (walker.next(r)) {
        if (r.part == Part::preamble && walker.state().expect == Part::command) {
            gotos.open(walker, walker.program_start(), walker.state());
        }
        IndexedLine here{r.line, std::string(r.lowered.view())};
        if (r.new_command && walker.state().command == Command::label) {
            index.labels.push_back(here);
        } else if (r.part == Part::goto_target && !r.blank) {
            const GotoLanding& landing = gotos.resolve(r.lowered);
            index.gotos.push_back({here, landing.found ? landing.line : 0});
        } else if ((r.part == Part::variable_name || r.part == Part::input_name) && !r.blank &&
                   std::find(index.variables.begin(), index.variables.end(), here.text) ==
                       index.variables.end()) {
            index.variables.push_back(here.text);
        }
    }
}
