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

// The line ending the document's line n (0-based) ends with: CR LF or LF.
std::string_view ending_of(const Document& doc, int64_t n) {
    const std::string_view l = doc.line(n);
    const size_t after = static_cast<size_t>(l.data() - doc.bytes().data()) + l.size();
    return after < doc.bytes().size() && doc.bytes()[after] == '\r' ? "\r\n" : "\n";
}

json text_edit(const Document& doc, const FixEdit& e, const std::string& code_page) {
    const int64_t first = e.line - 1;
    const int64_t last = std::min(first + e.lines - 1, doc.line_count() - 1);
    return {{"range",
             {{"start", {{"line", first}, {"character", 0}}},
              {"end", {{"line", last}, {"character", doc.units(last)}}}}},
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
        const std::string_view line = doc.line(at - 1);
        return {at, 1, ignore + std::string(ending_of(doc, at - 1)) + std::string(line)};
    }
    const std::string_view line = doc.line(command - 1);
    const std::string lead(lead_of(line));
    const std::string end(ending_of(doc, command - 1));
    return {command, 1,
            lead + std::string(keyword::commentary) + end + lead + ignore + end + lead +
                std::string(rule_of(Part::comment_text).end_line) + end + std::string(line)};
}

}  // namespace

json line_range(const Document& doc, int64_t line) {
    int64_t n = std::max<int64_t>(0, std::min(line - 1, doc.line_count() - 1));
    std::string_view l = doc.line(n);
    size_t first = l.find_first_not_of(" \t");
    size_t last = l.find_last_not_of(" \t");
    int64_t from = first == std::string_view::npos ? 0 : doc.units(n, first);
    int64_t to = last == std::string_view::npos ? 0 : doc.units(n, last + 1);
    return {{"start", {{"line", n}, {"character", from}}}, {"end", {{"line", n}, {"character", to}}}};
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

// The diagnostic the editor sent for the finding: the same code on the same line.
bool sent_for(const json& d, const Finding& f) {
    int64_t line = -1;
    if (!d.is_object() || !d.contains("range") || !d["range"].is_object() ||
        !line_of(d["range"].value("start", json()), line)) {
        return false;
    }
    const auto code = d.find("code");
    return code != d.end() && code->is_string() && *code == f.code && line == f.line - 1;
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
    ++from;
    ++to;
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
        for (const json& d : sent) {
            if (sent_for(d, f)) {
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
