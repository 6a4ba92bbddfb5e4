// ScriptLines: the checker's walk of the script, kept line by line.
#include "lsp/script_lines.h"

#include <memory>

#include "core/language_rules.h"
#include "diag/script_walker.h"

std::vector<ScriptLine> script_lines(std::string_view text) {
    auto walker = std::make_unique<ScriptWalker>();  // large: off the stack
    walker->open_text(text);
    std::vector<ScriptLine> lines;
    OperandKind first_kind = OperandKind::variable;
    OperandKind second_kind = OperandKind::variable;
    bool shows_returns = false;  // the pager command is showreturns
    WalkRead r;
    while (walker->next(r)) {
        if (r.continues) continue;
        const WalkState& s = walker->state();
        ScriptLine l;
        l.line = r.line;
        l.part = r.part;
        l.command = r.new_command || r.part != Part::command ? s.command : Command::none;
        l.command_line = s.command_line;
        l.new_command = r.new_command;
        l.blank = r.blank;
        l.ends_block = r.ends_block;
        l.lowered = std::string(r.lowered.view());
        if (r.new_command) shows_returns = l.lowered != keyword::viewvariable;
        if (r.part == Part::first_kind) first_kind = operand_kind(l.lowered);
        if (r.part == Part::second_kind) second_kind = operand_kind(l.lowered);
        if (r.part == Part::first_name || r.part == Part::second_name) {
            const OperandKind kind = r.part == Part::first_name ? first_kind : second_kind;
            l.literal = kind == OperandKind::value;
            l.return_file = kind == OperandKind::return_file;
        } else if (r.part == Part::pager_name) {
            l.return_file = shows_returns;
        }
        lines.push_back(std::move(l));
    }
    return lines;
}

bool names_a_variable(const ScriptLine& l) {
    if (l.blank) return false;
    switch (l.part) {
        case Part::variable_name:
        case Part::input_name:
            return true;
        case Part::pager_name:
        case Part::first_name:
        case Part::second_name:
            return !l.literal && !l.return_file;
        default:
            return false;
    }
}
