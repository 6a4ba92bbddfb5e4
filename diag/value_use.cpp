// ValueUse: the names of variable blocks and userinputs, and the # lines, of the whole text.
#include "diag/value_use.h"

#include "store/variable_store.h"

void ValueUse::take(const WalkRead& r, const WalkState& s) {
    if (r.new_command) {
        starts_programs_ = starts_programs_ || s.command == Command::system;
        return;
    }
    if (r.blank) return;
    if (r.part == Part::variable_name) written_.insert(variable_file_name(r.lowered.view()));
    if (r.part == Part::input_name) written_.insert(variable_file_name(r.text.view()));
}
