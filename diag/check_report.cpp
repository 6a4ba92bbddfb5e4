// The report of talvero --check: a sink per form, and the status over every script checked.
#include "diag/check_report.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/script_lookup.h"
#include "core/version.h"
#include "diag/checker.h"
#include "diag/line_columns.h"
#include "diag/reference_links.h"
#include "diag/script_fixer.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform.h"

namespace {

// The compiler form: FILE:LINE: (with --format gcc, FILE:LINE:COLUMN:, the column where the
// line's text begins) then the severity, the message and its code, and a line per note.
class LineReport : public FindingSink {
  public:
    LineReport(Output& out, std::string shown, const ScriptSource* columns_of)
        : out_(out), shown_(std::move(shown)) {
        if (columns_of != nullptr) columns_ = std::make_unique<LineColumns>(*columns_of);
    }
    void take(const Finding& f) override {
        std::string at = shown_ + ":" + std::to_string(f.line);
        if (columns_) at += ":" + std::to_string(columns_->column(f.line));
        out_.line(at + (f.error ? ": error: " : ": warning: ") + f.message + " [" +
                  std::string(f.code) + "]");
        for (const std::string& note : f.notes) out_.line(at + ": note: " + note);
    }

  private:
    Output& out_;
    std::string shown_;
    std::unique_ptr<LineColumns> columns_;
};

// Script text in a message is UTF-8 in the document: converted from the code page, if any.
// The path names the file as the file system does, whatever the script's code page.
class JsonReport : public FindingSink {
  public:
    JsonReport(std::string path, std::string code_page, const ReferenceLinks& links)
        : path_(std::move(path)), code_page_(std::move(code_page)), links_(links) {}
    void take(const Finding& f) override {
        nlohmann::json notes = nlohmann::json::array();
        for (const std::string& note : f.notes) notes.push_back(utf8(note));
        nlohmann::json finding = {{"path", path_},
                                  {"line", f.line},
                                  {"severity", f.error ? "error" : "warning"},
                                  {"code", std::string(f.code)},
                                  {"message", utf8(f.message)},
                                  {"notes", notes}};
        if (const std::string link = links_.link(f.code); !link.empty()) {
            finding["documentation"] = link;
        }
        if (!f.fixes.empty()) finding["fixes"] = fixes(f.fixes);
        findings_.push_back(std::move(finding));
    }
    nlohmann::json take_findings() { return std::exchange(findings_, nlohmann::json::array()); }

  protected:
    // Each fix as {title, sure, edits: [{line, lines, text}]}, its text in UTF-8.
    nlohmann::json fixes(const std::vector<Fix>& made) const {
        nlohmann::json list = nlohmann::json::array();
        for (const Fix& fix : made) {
            nlohmann::json edits = nlohmann::json::array();
            for (const FixEdit& e : fix.edits) {
                edits.push_back({{"line", e.line}, {"lines", e.lines}, {"text", utf8(e.text)}});
            }
            list.push_back({{"title", utf8(fix.title)}, {"sure", fix.sure}, {"edits", edits}});
        }
        return list;
    }
    std::string utf8(const std::string& text) const {
        return codepage_text_to_utf8(code_page_, text);
    }
    std::string path_;
    std::string code_page_;
    const ReferenceLinks& links_;
    nlohmann::json findings_ = nlohmann::json::array();
};

// SARIF 2.1.0 results: the message with its notes, the line and the column of its text.
class SarifReport : public JsonReport {
  public:
    SarifReport(std::string path, std::string code_page, const ReferenceLinks& links,
                const ScriptSource& script)
        : JsonReport(std::move(path), std::move(code_page), links), columns_(script) {}
    void take(const Finding& f) override {
        std::string text = utf8(f.message);
        for (const std::string& note : f.notes) text += "\n" + utf8(note);
        nlohmann::json region = {{"startLine", f.line}, {"startColumn", columns_.column(f.line)}};
        findings_.push_back(
            {{"ruleId", std::string(f.code)},
             {"level", f.error ? "error" : "warning"},
             {"message", {{"text", text}}},
             {"locations",
              {{{"physicalLocation",
                 {{"artifactLocation", {{"uri", uri(path_)}}}, {"region", region}}}}}}});
    }

  private:
    static std::string uri(const std::string& path) { return percent_encoded(path, "/"); }
    LineColumns columns_;
};

// The tool and its rules: every code of the catalogue, its title, its section's text and link.
nlohmann::json sarif_log(nlohmann::json results, ReferenceLinks& links) {
    nlohmann::json rules = nlohmann::json::array();
    int count = 0;
    const FindingKind* kinds = finding_kinds(count);
    for (int i = 0; i < count; ++i) {
        const FindingKind& k = kinds[i];
        nlohmann::json rule = {
            {"id", std::string(k.id)},
            {"shortDescription", {{"text", std::string(k.title)}}},
            {"defaultConfiguration", {{"level", is_error_code(k.code) ? "error" : "warning"}}}};
        const std::string& help = links.help(k.id);
        rule["help"] = {{"text", help.empty() ? std::string(k.title) : help}};
        if (const std::string link = links.link(k.id); !link.empty()) rule["helpUri"] = link;
        rules.push_back(std::move(rule));
    }
    nlohmann::json driver = {{"name", "talvero"},
                             {"version", TALVERO_VERSION},
                             {"rules", rules}};
    return {{"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
            {"version", "2.1.0"},
            {"runs", {{{"tool", {{"driver", driver}}}, {"results", results}}}}};
}

// The script "-": all of standard input, named <stdin>, its programs in the current directory.
bool read_standard_input(std::string& text) {
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, stdin)) > 0) text.append(block, got);
    return !std::ferror(stdin);
}

// Warnings count only under strict: 0 errors and 3 warnings give 0 without it and 1 with it.
int status_of(const CheckCounts& counts, bool strict) {
    return counts.errors > 0 || (strict && counts.warnings > 0) ? 1 : 0;
}

// One script: its findings to the report, its entry into the JSON document or SARIF results.
bool check_one(Output& out, const RunOptions& options, const CheckSettings& settings,
               ReferenceLinks& links, const std::string& name, CheckCounts& counts,
               nlohmann::json& files) {
    ScriptFile file;
    std::string input;
    ScriptSource script;
    bool readable = true;
    if (name == "-") {
        file.path = file.shown = "<stdin>";
        readable = read_standard_input(input);
        script = ScriptSource::memory(input, file.path, {});
    } else {
        file = locate_script(Folder{}, name);
        script = ScriptSource::file(file.path);
    }
    auto check = [&](FindingSink& report) {
        return readable && check_source(script, settings, report, counts);
    };
    bool read = false;
    const CheckFormat form = options.check_format;
    if (form == CheckFormat::json || form == CheckFormat::sarif) {
        const std::string path = codepage_text_to_utf8("", file.path);
        std::unique_ptr<JsonReport> report =
            form == CheckFormat::json
                ? std::make_unique<JsonReport>(path, options.codepage, links)
                : std::make_unique<SarifReport>(path, options.codepage, links, script);
        read = check(*report);
        if (form == CheckFormat::sarif) {
            for (nlohmann::json& result : report->take_findings()) files.push_back(result);
        } else {
            nlohmann::json entry = {{"path", path},
                                    {"readable", read},
                                    {"findings", report->take_findings()}};
            if (read)
                entry["summary"] = findings_summary(counts.errors, counts.warnings, counts.silenced);
            files.push_back(entry);
        }
    } else {
        LineReport report(out, file.path, form == CheckFormat::gcc ? &script : nullptr);
        read = check(report);
    }
    if (!read) {
        const std::string& why = counts.unchecked;
        std::fprintf(stderr, "talvero: cannot %s %s%s\n", why.empty() ? "read" : "check",
                     file.shown.c_str(), why.empty() ? "" : (": " + why).c_str());
    }
    return read;
}

}  // namespace

int check_script(const RunOptions& options) {
    Platform platform;  // as a fresh process finds it, whatever an earlier run left
    return check_script(platform, options);
}

int check_script(Platform& platform, const RunOptions& options) {
    Output& out = platform.output();
    CheckSettings settings;
    settings.ignore = options.check_ignore;
    settings.hint_codepage = options.codepage.empty() && terminal_is_utf8();
    int status = 0;
    bool any_read = false;
    CheckCounts all;
    nlohmann::json files = nlohmann::json::array();
    ReferenceLinks links(options.reference);
    for (size_t i = 0; i <= options.further_scripts.size(); ++i) {
        const std::string& name = i == 0 ? options.script_arg : options.further_scripts[i - 1];
        if (options.check_fix) {
            status = std::max(status, fix_script(out, settings, name));
            continue;
        }
        CheckCounts counts;
        if (!check_one(out, options, settings, links, name, counts, files)) {
            status = 2;
            continue;
        }
        any_read = true;
        all.errors += counts.errors;
        all.warnings += counts.warnings;
        all.silenced += counts.silenced;
    }
    if (options.check_fix) return platform.finish(status);
    const auto dump = [](const nlohmann::json& document) {
        return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    if (options.check_format == CheckFormat::json) {
        out.line(dump(nlohmann::json{{"files", files}}));
    } else if (options.check_format == CheckFormat::sarif) {
        out.line(dump(sarif_log(std::move(files), links)));
    } else if (any_read) {
        // One summary for all the scripts checked.
        out.line(findings_summary(all.errors, all.warnings, all.silenced));
    }
    if (!any_read) return platform.finish(2);
    return platform.finish(std::max(status, status_of(all, options.check_strict)));
}
