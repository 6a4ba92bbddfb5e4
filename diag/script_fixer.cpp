// The script fixer: rounds of checks and sure fixes on the text, then one atomic write.
#include "diag/script_fixer.h"

#include <cstdio>

#include "core/script_lookup.h"
#include "platform/files.h"
#include "store/value_file.h"

namespace {

struct Collected : FindingSink {
    std::vector<Finding> findings;
    void take(const Finding& f) override { findings.push_back(f); }
};

// A fix may bring out another (a keyword mended makes the lines after it a block): a few
// rounds settle any script; the bound keeps two fixes that undo each other from looping.
constexpr int rounds = 8;

bool read_whole(const std::string& path, std::string& text) {
    const int handle = file_open_read(Folder{}, path.c_str());
    if (handle < 0) return false;
    char block[65536];
    long got = 0;
    while ((got = file_read(handle, block, sizeof block)) > 0) {
        text.append(block, static_cast<size_t>(got));
    }
    file_close(handle);
    return got == 0;
}

void say(const std::string& shown, const char* why) {
    std::fprintf(stderr, "talvero: cannot write %s: %s\n", shown.c_str(), why);
}

bool write_whole(const std::string& path, const std::string& text) {
    const Folder folder;
    const FileWriter writer = file_writer(folder);
    const FileTarget target = file_target(folder, path, writer);
    if (target.refused || !target.exists) {
        say(path, "it is read-only, or no longer a file");
        return false;
    }
    // A file that cannot be replaced keeping its owner and group is written where it is,
    // which through a second name would change the file of that name as well.
    if (target.in_place && !target.sole_name) {
        say(path, "it could only be written in place, and another name links to it");
        return false;
    }
    ValueFile file;
    file.aim(folder, path, path, target);
    if (!file.open(Placement::replace, writer, static_cast<int64_t>(text.size())) ||
        !file.write(text.data(), text.size()) || !file.finish(true)) {
        say(path, "the file could not be stored");
        return false;
    }
    return true;
}

}  // namespace

std::vector<Fix> sure_fixes(const std::vector<Finding>& findings) {
    std::vector<Fix> fixes;
    for (const Finding& f : findings) {
        const Fix* sure = nullptr;
        int count = 0;
        for (const Fix& fix : f.fixes) {
            if (fix.sure) {
                sure = &fix;
                ++count;
            }
        }
        if (count == 1) fixes.push_back(*sure);
    }
    return fixes;
}

int fix_script(Output& out, const CheckSettings& settings, const std::string& name) {
    if (name == "-") {
        std::fprintf(stderr, "talvero: --fix writes the script's file: give its NAME, not -\n");
        return 2;
    }
    const ScriptFile file = locate_script(Folder{}, name);
    std::string text;
    if (!read_whole(file.path, text)) {
        std::fprintf(stderr, "talvero: cannot read %s\n", file.shown.c_str());
        return 2;
    }
    const std::string before = text;
    std::vector<std::string> made;  // said once the file holds them
    for (int round = 0; round < rounds; ++round) {
        Collected found;
        CheckCounts counts;
        if (!check_source(ScriptSource::memory(text, file.path, {}), settings, found, counts)) {
            std::fprintf(stderr, "talvero: cannot check %s%s\n", file.shown.c_str(),
                         counts.unchecked.empty() ? "" : (": " + counts.unchecked).c_str());
            return 2;
        }
        const std::vector<Fix> fixes = sure_fixes(found.findings);
        std::vector<const Fix*> applied;
        text = apply_fixes(text, fixes, &applied);
        for (const Fix* fix : applied) {
            made.push_back(file.path + ":" + std::to_string(fix->edits.front().line) +
                           ": fixed: " + fix->title);
        }
        if (applied.empty()) break;
    }
    if (text == before) {
        out.line(file.path + ": no sure fix to make");
        return 0;
    }
    if (!write_whole(file.path, text)) return 1;
    for (const std::string& line : made) out.line(line);
    out.line(file.path + ": " + std::to_string(made.size()) + (made.size() == 1 ? " fix" : " fixes") +
             " made");
    return 0;
}
