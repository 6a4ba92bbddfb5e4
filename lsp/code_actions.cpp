// Code actions: fixes and silencing lines as workspace edits, each with its diagnostic.
#include "lsp/code_actions.h"

#include <algorithm>

#include "core/commands.h"
#include "diag/script_walker.h"
#include "platform/codepage.h"

using nlohmann::json;

namespace {

// Where a "check: ignore" line silences a finding: the first line of the command it belongs
// to, or 0 for a finding of the program's start, silenced above beginprogram.
class SilencePlaces {
  public:
    explicit SilencePlaces(const Document& doc) {
        walker_.open_text(doc.bytes());
        next_ = next_command();
    }
    int64_t command_of(int64_t line) {
        while (next_ <= line) {
            command_ = next_;
            next_ = next_command();
        }
        return start_ == 0 || line <= start_ ? 0 : command_;
    }
    int64_t start_line() const { return start_; }

  private:
    int64_t next_command() {
        WalkRead r;
        while (walker_.next(r)) {
            start_ = walker_.state().start_line;
            if (r.new_command) return r.line;
        }
        return INT64_MAX;
    }

    ScriptWalker walker_;
    int64_t start_ = 0;    // the beginprogram line, once read
    int64_t command_ = 0;  // the last command line up to the line asked about
    int64_t next_ = 0;     // the command line after it
};

std::string_view lead_of(std::string_view line) {
    return line.substr(0, line.find_first_not_of(" \t") == std::string_view::npos
                              ? 0
                              : line.find_first_not_of(" \t"));
}

// The line end a script line (1-based) ends with: CR LF or LF.
std::string_view ending_of(const Document& doc, int64_t line) {
    return doc.ends_in_crlf(line) ? "\r\n" : "\n";
}

json position(const TextPosition& at) { return {{"line", at.line}, {"character", at.column}}; }

// Whole script lines replaced, in the editor's lines and columns.
json text_edit(const Document& doc, const FixEdit& e, const std::string& code_page) {
    TextPosition from, to, ignored;
    doc.bounds(e.line, from, ignored);
    doc.bounds(std::min(e.line + e.lines - 1, doc.script_line_count()), ignored, to);
    return {{"range", {{"start", position(from)}, {"end", position(to)}}},
            {"newText", codepage_text_to_utf8(code_page, e.text)}};
}

json action(const std::string& uri, const Document& doc, const std::string& title,
            const std::vector<FixEdit>& edits, const json& diagnostic, bool preferred,
            const std::string& code_page) {
    json changes = json::array();
    for (const FixEdit& e : edits) changes.push_back(text_edit(doc, e, code_page));
    json a = {{"title", codepage_text_to_utf8(code_page, title)},
              {"kind", "quickfix"},
              {"diagnostics", json::array({diagnostic})},
              {"edit", {{"changes", {{uri, changes}}}}}};
    if (preferred) a["isPreferred"] = true;
    return a;
}

// The edit that silences code at command (0: above beginprogram).
FixEdit silencing(const Document& doc, int64_t command, int64_t start, std::string_view code) {
    const std::string ignore = "check: ignore " + std::string(code);
    if (command == 0) {
        // Above beginprogram, or at the top of a script that has none.
        const int64_t at = start == 0 ? 1 : start;
        const std::string_view line = doc.script_bytes(at);
        return {at, 1, ignore + std::string(ending_of(doc, at)) + std::string(line)};
    }
    const std::string_view line = doc.script_bytes(command);
    const std::string lead(lead_of(line));
    const std::string end(ending_of(doc, command));
    return {command, 1,
            lead + std::string(keyword::commentary) + end + lead + ignore + end + lead +
                std::string(rule_of(Part::comment_text).end_line) + end + std::string(line)};
}

}  // namespace

json line_range(const Document& doc, int64_t line) {
    TextPosition from, to;
    doc.span(line, from, to);
    return {{"start", position(from)}, {"end", position(to)}};
}

json diagnostic_of(const Document& doc, const Finding& f, const std::string& code_page) {
    std::string message = f.message;
    for (const std::string& note : f.notes) message += "\n" + note;
    return {{"range", line_range(doc, f.line)},
            {"severity", f.error ? 1 : 2},
            {"code", std::string(f.code)},
            {"source", "talvero"},
            {"message", codepage_text_to_utf8(code_page, message)}};
}

namespace {

// A position's line, as the protocol counts; false when it is no position of whole numbers.
bool line_of(const json& position, int64_t& line) {
    if (!position.is_object()) return false;
    const auto l = position.find("line");
    const auto c = position.find("character");
    if (l == position.end() || c == position.end() || !l->is_number_integer() ||
        !c->is_number_integer()) {
        return false;
    }
    line = l->get<int64_t>();
    return true;
}

// The diagnostic the editor sent for the finding: the same code, on the editor line the
// finding begins on.
bool sent_for(const json& d, const Finding& f, int64_t editor_line) {
    int64_t line = -1;
    if (!d.is_object() || !d.contains("range") || !d["range"].is_object() ||
        !line_of(d["range"].value("start", json()), line)) {
        return false;
    }
    const auto code = d.find("code");
    return code != d.end() && code->is_string() && *code == f.code && line == editor_line;
}

}  // namespace

std::optional<json> code_actions(const std::string& uri, const Document& doc,
                                 const std::vector<Finding>& findings, const json& params,
                                 const std::string& code_page) {
    json actions = json::array();
    const auto range = params.find("range");
    int64_t from = 0;
    int64_t to = 0;
    if (range == params.end() || !range->is_object() || !line_of(range->value("start", json()), from) ||
        !line_of(range->value("end", json()), to)) {
        return std::nullopt;
    }
    // The script lines the editor's lines of the range begin in.
    from = doc.script_line(std::clamp<int64_t>(from, 0, doc.line_count() - 1));
    to = doc.script_line(std::clamp<int64_t>(to, 0, doc.line_count() - 1));
    const auto context = params.find("context");
    json sent = json::array();
    if (context != params.end() && context->is_object()) {
        const auto diagnostics = context->find("diagnostics");
        if (diagnostics != context->end() && diagnostics->is_array()) sent = *diagnostics;
        // A client that asks only for other kinds gets none of these quick fixes.
        const auto only = context->find("only");
        if (only != context->end() && only->is_array() &&
            std::none_of(only->begin(), only->end(),
                         [](const json& k) { return k.is_string() && k == "quickfix"; })) {
            return actions;
        }
    }
    SilencePlaces places(doc);
    for (const Finding& f : findings) {
        if (f.line < from || f.line > to) continue;
        json diagnostic = diagnostic_of(doc, f, code_page);
        TextPosition at, ignored;
        doc.span(f.line, at, ignored);
        for (const json& d : sent) {
            if (sent_for(d, f, at.line)) {
                diagnostic = d;
                break;
            }
        }
        const auto sure = std::count_if(f.fixes.begin(), f.fixes.end(),
                                        [](const Fix& fix) { return fix.sure; });
        for (const Fix& fix : f.fixes) {
            actions.push_back(action(uri, doc, fix.title, fix.edits, diagnostic,
                                     fix.sure && sure == 1, code_page));
        }
        const int64_t command = places.command_of(f.line);
        actions.push_back(action(uri, doc, "Silence " + std::string(f.code) + " here",
                                 {silencing(doc, command, places.start_line(), f.code)},
                                 diagnostic, false, code_page));
    }
    return actions;
}
