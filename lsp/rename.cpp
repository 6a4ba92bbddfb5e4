// Rename: edits on the trimmed text of lines, checked against the run's own goto search.
#include "lsp/rename.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "lsp/code_actions.h"
#include "lsp/script_lines.h"
#include "platform/codepage.h"
#include "platform/dos_text.h"
#include "store/variable_store.h"

using nlohmann::json;

namespace {

// The label line a line is, or that the goto target on it lands on; 0 for none.
int64_t label_of(const ScriptIndex& index, int64_t line) {
    for (const IndexedLine& label : index.labels) {
        if (label.line == line) return line;
    }
    for (const IndexedGoto& g : index.gotos) {
        if (g.target.line == line && g.landing != 0) {
            for (const IndexedLine& label : index.labels) {
                if (label.line == g.landing) return g.landing;
            }
        }
    }
    return 0;
}

// The name lines that name the same .var file as line, or none when line names none.
std::vector<int64_t> name_lines(const Document& doc, int64_t line) {
    const std::vector<ScriptLine> lines = script_lines(doc.bytes());
    auto at = std::find_if(lines.begin(), lines.end(), [&](const ScriptLine& l) {
        return l.line == line && names_a_variable(l);
    });
    if (at == lines.end()) return {};
    const std::string file = variable_file_name(at->lowered, doc.names());
    std::vector<int64_t> found;
    for (const ScriptLine& l : lines) {
        if (names_a_variable(l) && variable_file_name(l.lowered, doc.names()) == file) {
            found.push_back(l.line);
        }
    }
    return found;
}

std::string trimmed_line(const Document& doc, int64_t line) {
    return std::string(trim_view(doc.script_text(line)));
}

// The document's bytes with the trimmed text of each line replaced by text.
std::string renamed_text(const Document& doc, const std::vector<int64_t>& lines,
                         const std::string& text) {
    std::string out;
    for (int64_t n = 1; n <= doc.script_line_count(); ++n) {
        const std::string_view l = doc.script_bytes(n);
        const bool renamed = std::find(lines.begin(), lines.end(), n) != lines.end();
        if (renamed) {
            const std::string_view t = trim_view(l);
            out.append(l.substr(0, static_cast<size_t>(t.data() - l.data())));
            out.append(text);
            out.append(l.substr(static_cast<size_t>(t.data() - l.data()) + t.size()));
        } else {
            out.append(l);
        }
        // The line's own end, as it stands after the line's text.
        const size_t after = static_cast<size_t>(l.data() - doc.bytes().data()) + l.size();
        size_t end = after;
        while (end < doc.bytes().size() && doc.bytes()[end] != '\n') ++end;
        if (end < doc.bytes().size()) ++end;
        out.append(doc.bytes().substr(after, end - after));
    }
    return out;
}

json edits_of(const Document& doc, const std::vector<int64_t>& lines, const std::string& text,
              const std::string& code_page, const char* annotation) {
    json edits = json::array();
    for (int64_t line : lines) {
        json e = {{"range", line_range(doc, line)},
                  {"newText", codepage_text_to_utf8(code_page, text)}};
        if (annotation != nullptr) e["annotationId"] = annotation;
        edits.push_back(e);
    }
    return edits;
}

RenameAnswer rename_label(const std::string& uri, const Document& doc, const ScriptIndex& index,
                          int64_t label, std::string name, const std::string& code_page) {
    if (name.empty() || name.back() != ':') name += ':';
    std::vector<int64_t> lines{label};
    for (const IndexedGoto& g : index.gotos) {
        if (g.landing == label) lines.push_back(g.target.line);
    }
    std::sort(lines.begin(), lines.end());
    // Every goto resolved again on the renamed text must land where it lands now.
    ScriptIndex after;
    index_script(renamed_text(doc, lines, name), after);
    for (size_t i = 0; i < index.gotos.size() && i < after.gotos.size(); ++i) {
        const IndexedGoto& was = index.gotos[i];
        if (after.gotos[i].landing == was.landing) continue;
        const std::string now = after.gotos[i].landing == 0
                                    ? "find no label"
                                    : "land on line " + std::to_string(after.gotos[i].landing);
        const std::string before = was.landing == 0 ? "finds no label now"
                                                    : "lands on line " + std::to_string(was.landing);
        return {nullptr, "renaming to " + codepage_text_to_utf8(code_page, name) +
                             " would make the goto target on line " +
                             std::to_string(was.target.line) + " " + now + ", where it " + before};
    }
    return {{{"changes", {{uri, edits_of(doc, lines, name, code_page, nullptr)}}}}, {}};
}

RenameAnswer rename_variable(const std::string& uri, const Document& doc,
                             const std::vector<int64_t>& lines, const std::string& name,
                             const std::string& code_page) {
    if (name.find_first_of("/\\") != std::string::npos) {
        return {nullptr, "a variable's name cannot hold / or \\"};
    }
    std::string lowered = name;
    for (char& c : lowered) c = lower_letter(c);
    const std::string file = variable_file_name(lowered, doc.names());
    const std::vector<ScriptLine> all = script_lines(doc.bytes());
    for (const ScriptLine& l : all) {
        if (names_a_variable(l) && variable_file_name(l.lowered, doc.names()) == file &&
            std::find(lines.begin(), lines.end(), l.line) == lines.end()) {
            return {nullptr, codepage_text_to_utf8(code_page, name) + " names " + file +
                                 ", which line " + std::to_string(l.line) +
                                 " names already: the two variables would be one"};
        }
    }
    const char* note = "values-stay";
    return {{{"changes", {{uri, edits_of(doc, lines, name, code_page, note)}}},
             {"changeAnnotations",
              {{note,
                {{"label", "Rename the variable's name lines"},
                 {"description",
                  "the .var files on disk are not renamed: a value stored under the old name "
                  "is not found under the new one"},
                 {"needsConfirmation", false}}}}}},
            {}};
}

}  // namespace

json prepare_rename(const Document& doc, const ScriptIndex& index, int64_t line,
                    const std::string& code_page) {
    if (label_of(index, line) == 0 && name_lines(doc, line).empty()) return nullptr;
    return {{"range", line_range(doc, line)},
            {"placeholder", codepage_text_to_utf8(code_page, trimmed_line(doc, line))}};
}

RenameAnswer rename_at(const std::string& uri, const Document& doc, const ScriptIndex& index,
                       int64_t line, const std::string& new_name, const std::string& code_page) {
    const std::string name(trim_view(code_page.empty() ? new_name
                                                       : codepage_text_from_utf8(code_page, new_name)));
    if (name.empty() || name.find_first_of("\r\n") != std::string::npos) {
        return {nullptr, "a new name is one line of text"};
    }
    if (const int64_t label = label_of(index, line); label != 0) {
        return rename_label(uri, doc, index, label, name, code_page);
    }
    const std::vector<int64_t> lines = name_lines(doc, line);
    if (!lines.empty()) return rename_variable(uri, doc, lines, name, code_page);
    return {nullptr, "only a label, a goto's target or a variable's name can be renamed"};
}

json highlights(const Document& doc, const ScriptIndex& index, int64_t line) {
    json found = json::array();
    const int64_t label = label_of(index, line);
    if (label == 0) return found;
    constexpr int read = 2;
    constexpr int write = 3;
    found.push_back({{"range", line_range(doc, label)}, {"kind", write}});
    for (const IndexedGoto& g : index.gotos) {
        if (g.landing == label) found.push_back({{"range", line_range(doc, g.target.line)}, {"kind", read}});
    }
    return found;
}
