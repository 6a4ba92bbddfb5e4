// Completion by place: the part the walk takes the cursor's line as decides what is offered.
#include "lsp/completion.h"

#include <algorithm>

#include "core/text.h"
#include "core/words.h"
#include "lsp/folder_files.h"
#include "lsp/script_lines.h"
#include "platform/codepage.h"
#include "platform/dos_text.h"

using nlohmann::json;

namespace {

// The protocol's CompletionItemKind.
enum ItemKind { variable_item = 6, file_item = 17, keyword_item = 14, reference_item = 18 };

void offer_words(json& items, bool (*take)(const Word&)) {
    for (const Word& word : language_words) {
        if (take(word)) {
            items.push_back({{"label", word.text}, {"kind", keyword_item}, {"detail", word.summary}});
        }
    }
}

void offer_names(json& items, const ScriptIndex& index, const std::string& folder,
                 const std::string& code_page) {
    std::vector<std::string> offered;
    auto offer = [&](const std::string& name, const char* detail) {
        if (std::find(offered.begin(), offered.end(), name) != offered.end()) return;
        offered.push_back(name);
        items.push_back({{"label", codepage_text_to_utf8(code_page, name)},
                         {"kind", variable_item},
                         {"detail", detail}});
    };
    for (const std::string& name : index.variables) offer(name, "written by the script");
    for (std::string file : files_ending(folder, ".var")) {
        file.resize(file.size() - 4);
        for (char& c : file) c = lower_letter(c);
        offer(file, "a .var file of the folder");
    }
}

}  // namespace

json completion_at(const Document& doc, const ScriptIndex& index, int64_t line,
                   const std::string& folder, const std::string& code_page) {
    json items = json::array();
    const std::vector<ScriptLine> lines = script_lines(doc.bytes());
    auto at = std::find_if(lines.begin(), lines.end(),
                           [&](const ScriptLine& l) { return l.line == line; });
    const Part part = at == lines.end() ? Part::command : at->part;
    const bool literal = at != lines.end() && at->literal;
    const bool return_file = at != lines.end() && at->return_file;
    const std::string line_text = doc.script_text(line);
    const std::string_view text = trim_view(line_text);
    switch (part) {
        case Part::first_kind:
        case Part::second_kind:
            items.push_back({{"label", keyword::variable},
                             {"kind", keyword_item},
                             {"detail", "an operand: the variable named on the next line"}});
            offer_words(items, [](const Word& w) { return w.role == WordRole::operand_kind; });
            return items;
        case Part::comparison:
            offer_words(items, [](const Word& w) { return w.role == WordRole::comparison; });
            return items;
        case Part::goto_target:
            for (const IndexedLine& label : index.labels) {
                items.push_back({{"label", codepage_text_to_utf8(code_page, label.text)},
                                 {"kind", reference_item},
                                 {"detail", "label, line " + std::to_string(label.line)}});
            }
            return items;
        case Part::first_name:
        case Part::second_name:
            if (!literal && !return_file) offer_names(items, index, folder, code_page);
            return items;
        case Part::variable_name:
        case Part::input_name:
        case Part::pager_name:
            if (!return_file) offer_names(items, index, folder, code_page);
            return items;
        default:
            break;
    }
    if (!text.empty() && text.front() == '#') {
        for (const std::string& program : program_files(folder)) {
            items.push_back({{"label", std::string("#").append(codepage_text_to_utf8(code_page, program))},
                             {"kind", file_item},
                             {"detail", "a program of the folder"}});
        }
        return items;
    }
    offer_words(items, [](const Word&) { return true; });
    for (const IndexedLine& label : index.labels) {
        items.push_back({{"label", codepage_text_to_utf8(code_page, label.text)},
                         {"kind", reference_item},
                         {"detail", "label"}});
    }
    return items;
}
