// Hover: Markdown made from the reference's sections, the goto index and the folder's files.
#include "lsp/hover.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "core/text.h"
#include "core/words.h"
#include "lsp/code_actions.h"
#include "lsp/folder_files.h"
#include "lsp/keywords.h"
#include "lsp/script_lines.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "store/variable_store.h"

using nlohmann::json;

namespace {

// The word a section is headed by: a block's end line is explained with its block, an if's
// kinds and comparisons with if.
std::string_view heading_word(std::string_view word) {
    for (const Block& block : blocks) {
        if (word == block.closing) return block.opening;
    }
    for (const Word& w : language_words) {
        if (w.text == word && (w.role == WordRole::operand_kind || w.role == WordRole::comparison)) {
            return keyword::if_condition;
        }
    }
    return word;
}

// Whether a heading "do and doend" or "beginprogram, endprogram, exitprogram" names the word.
bool heading_names(std::string_view heading, std::string_view word) {
    size_t at = 0;
    while ((at = heading.find(word, at)) != std::string_view::npos) {
        const bool starts = at == 0 || heading[at - 1] == ' ';
        const size_t end = at + word.size();
        const bool ends = end == heading.size() || heading[end] == ',' || heading[end] == ' ';
        if (starts && ends) return true;
        at = end;
    }
    return false;
}

json markdown(const std::string& text, const json& range) {
    return {{"contents", {{"kind", "markdown"}, {"value", text}}}, {"range", range}};
}

}  // namespace

void ReferenceSections::read() {
    read_ = true;
    std::ifstream in(path_, std::ios::binary);
    std::string line;
    std::string heading;
    bool in_commands = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            in_commands = line == "## Commands";
            heading.clear();
            continue;
        }
        if (!in_commands) continue;
        if (line.rfind("### ", 0) == 0) {
            heading = line.substr(4);
            by_heading_[heading] = line + "\n";
        } else if (!heading.empty()) {
            by_heading_[heading] += line + "\n";
        }
    }
}

const std::string& ReferenceSections::section(std::string_view word) {
    static const std::string none;
    if (!read_ && !path_.empty()) read();
    const std::string_view headed = heading_word(word);
    for (const auto& [heading, text] : by_heading_) {
        if (heading_names(heading, headed)) return text;
    }
    return none;
}

json hover_at(const Document& doc, const ScriptIndex& index, int64_t line,
              ReferenceSections& reference, const std::string& folder,
              const std::string& code_page) {
    const json range = line_range(doc, line);
    for (const IndexedGoto& g : index.gotos) {
        if (g.target.line != line) continue;
        if (g.landing == 0) {
            return markdown("No line matches this target: the run ends with `LABEL ... not found!`",
                            range);
        }
        const std::string landing(trim_view(doc.script_text(g.landing)));
        return markdown("The goto lands on line " + std::to_string(g.landing) + ": `" +
                            codepage_text_to_utf8(code_page, landing) + "`",
                        range);
    }
    const std::vector<ScriptLine> lines = script_lines(doc.bytes());
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const ScriptLine& l) { return l.line == line; });
    if (at == lines.end() || at->blank) return nullptr;
    if (names_a_variable(*at)) {
        std::string found;
        std::string value;
        const std::string file = variable_file_name(at->lowered, doc.names());
        const std::string path = folder.empty() ? file : folder + "/" + file;
        if (find_case_variant(Folder{}, path, found) &&
            first_line({}, found, value)) {
            return markdown("`" + file + "` holds: `" + codepage_text_to_utf8(code_page, value) + "`",
                            range);
        }
        return markdown("`" + file + "` is not in the document's folder now", range);
    }
    const bool word_line = at->new_command || at->ends_block ||
                           at->part == Part::first_kind || at->part == Part::second_kind ||
                           at->part == Part::comparison ||
                           (at->part == Part::preamble && at->lowered == keyword::beginprogram);
    const std::string_view summary = keyword_summary(at->lowered);
    if (!word_line || summary.empty()) return nullptr;
    const std::string& section = reference.section(at->lowered);
    return markdown(section.empty() ? at->lowered + ": " + std::string(summary) : section, range);
}
