// Folding ranges and semantic tokens from the walk's lines and the language's blocks.
#include "lsp/folding.h"

#include <iterator>
#include <vector>

#include "core/words.h"
#include "lsp/script_lines.h"

using nlohmann::json;

json folding_ranges(const Document& doc) {
    json ranges = json::array();
    std::vector<int64_t> open[std::size(blocks)];  // per block, the lines that opened one
    for (const ScriptLine& l : script_lines(doc.bytes())) {
        for (size_t b = 0; b < std::size(blocks); ++b) {
            const Block& block = blocks[b];
            if (l.new_command && l.lowered == block.opening) {
                open[b].push_back(l.line);
            } else if ((l.ends_block || (l.part == Part::command && !block.exact_end)) &&
                       l.lowered == block.closing && !open[b].empty()) {
                json range = {{"startLine", doc.editor_line(open[b].back())},
                              {"endLine", doc.editor_line(l.line)}};
                if (block.opening == keyword::commentary) range["kind"] = "comment";
                ranges.push_back(range);
                open[b].pop_back();
            }
        }
    }
    return ranges;
}

namespace {

enum Token { keyword_token, label_token, string_token, variable_token, comment_token, program_token };
enum Modifier { declaration = 1, readonly = 2 };

// The token of a line; false for a line that has none.
bool token_of(const ScriptLine& l, int& type, int& modifiers) {
    modifiers = 0;
    if (l.blank) return false;
    switch (l.part) {
        case Part::preamble:
            type = keyword_token;
            return l.lowered == keyword::beginprogram;
        case Part::command:
            if (l.command == Command::label) {
                type = label_token;
                modifiers = declaration;
                return true;
            }
            type = l.command == Command::system ? program_token : keyword_token;
            return l.command != Command::none || l.lowered == keyword::endif;
        case Part::display_text:
        case Part::variable_first:
        case Part::variable_value:
            type = l.ends_block ? keyword_token : string_token;
            return true;
        case Part::comment_text:
            type = l.ends_block ? keyword_token : comment_token;
            return true;
        case Part::goto_target:
            type = label_token;
            return true;
        case Part::first_kind:
        case Part::second_kind:
        case Part::comparison:
            type = keyword_token;
            return true;
        case Part::first_name:
        case Part::second_name:
            type = l.literal ? string_token : variable_token;
            modifiers = l.literal ? readonly : 0;
            return true;
        case Part::variable_name:
        case Part::input_name:
        case Part::pager_name:
        case Part::selector_name:
            type = variable_token;
            return true;
        case Part::do_count:
        case Part::parameter_count:
            type = string_token;
            modifiers = readonly;
            return true;
        default:
            return false;
    }
}

}  // namespace

json semantic_legend() {
    return {{"tokenTypes", {"keyword", "label", "string", "variable", "comment", "function"}},
            {"tokenModifiers", {"declaration", "readonly"}}};
}

json semantic_tokens(const Document& doc) {
    json data = json::array();
    int64_t previous = 0;
    for (const ScriptLine& l : script_lines(doc.bytes())) {
        int type = 0;
        int modifiers = 0;
        if (!token_of(l, type, modifiers)) continue;
        // A token stays on one editor line: a script line that a lone CR splits is marked on
        // the editor's line it begins on, to that line's end.
        TextPosition from, to;
        doc.span(l.line, from, to);
        if (from.line == to.line && from.column == to.column) continue;
        const int64_t end = to.line == from.line ? to.column : doc.units(from.line);
        data.insert(data.end(),
                    {from.line - previous, from.column, end - from.column, type, modifiers});
        previous = from.line;
    }
    return {{"data", data}};
}
