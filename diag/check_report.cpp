// The report of talvero --check: a sink per form, and the status over every script checked.
#include "diag/check_report.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/script_lookup.h"
#include "diag/checker.h"
#include "platform/charset.h"
#include "platform/codepage.h"
#include "platform/output.h"
#include "platform/platform.h"

namespace {

class TextReport : public FindingSink {
  public:
    TextReport(Output& out, std::string shown) : out_(out), shown_(std::move(shown)) {}
    void take(const Finding& f) override {
        std::string at = shown_ + ":" + std::to_string(f.line);
        out_.line(at + (f.error ? ": error: " : ": warning: ") + f.message + " [" +
                  std::string(f.code) + "]");
        for (const std::string& note : f.notes) out_.line(at + ": note: " + note);
    }

  private:
    Output& out_;
    std::string shown_;
};

// Script text in a message is UTF-8 in the document: converted from the code page, if any.
// The path names the file as the file system does, whatever the script's code page.
class JsonReport : public FindingSink {
  public:
    JsonReport(std::string path, std::string code_page)
        : path_(std::move(path)), code_page_(std::move(code_page)) {}
    void take(const Finding& f) override {
        nlohmann::json notes = nlohmann::json::array();
        for (const std::string& note : f.notes) notes.push_back(utf8(note));
        findings_.push_back({{"path", path_},
                             {"line", f.line},
                             {"severity", f.error ? "error" : "warning"},
                             {"code", std::string(f.code)},
                             {"message", utf8(f.message)},
                             {"notes", notes}});
    }
    nlohmann::json take_findings() { return std::exchange(findings_, nlohmann::json::array()); }

  private:
    std::string utf8(const std::string& text) const {
        return codepage_text_to_utf8(code_page_, text);
    }
    std::string path_;
    std::string code_page_;
    nlohmann::json findings_ = nlohmann::json::array();
};

int status_of(const CheckCounts& counts, bool strict) {
    return counts.errors > 0 || (strict && counts.warnings > 0) ? 1 : 0;
}

// One script: its findings to the report, its entry into the JSON document.
bool check_one(Output& out, const RunOptions& options, const CheckSettings& settings,
               const std::string& name, CheckCounts& counts, nlohmann::json& files) {
    ScriptFile file = locate_script(Folder{}, name);
    bool read = false;
    if (options.check_json) {
        const std::string path = codepage_text_to_utf8("", file.path);
        JsonReport report(path, options.codepage);
        read = check_file(file.path, settings, report, counts);
        nlohmann::json entry = {{"path", path},
                                {"readable", read},
                                {"findings", report.take_findings()}};
        if (read)
            entry["summary"] = findings_summary(counts.errors, counts.warnings, counts.silenced);
        files.push_back(entry);
    } else {
        TextReport report(out, file.path);
        read = check_file(file.path, settings, report, counts);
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
    for (size_t i = 0; i <= options.further_scripts.size(); ++i) {
        const std::string& name = i == 0 ? options.script_arg : options.further_scripts[i - 1];
        CheckCounts counts;
        if (!check_one(out, options, settings, name, counts, files)) {
            status = 2;
            continue;
        }
        any_read = true;
        all.errors += counts.errors;
        all.warnings += counts.warnings;
        all.silenced += counts.silenced;
    }
    if (options.check_json) {
        out.line(nlohmann::json{{"files", files}}.dump(2, ' ', false,
                                                       nlohmann::json::error_handler_t::replace));
    } else if (any_read) {
        // One summary for all the scripts checked.
        out.line(findings_summary(all.errors, all.warnings, all.silenced));
    }
    if (!any_read) return platform.finish(2);
    return platform.finish(std::max(status, status_of(all, options.check_strict)));
}
