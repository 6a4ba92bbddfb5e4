// goto with its jump cache against a plain search of a model of the file: random goto-heavy
// scripts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/run_state.h"
#include "core/text.h"
#include "flow/goto.h"
#include "tests/line_rule_model.h"
#include "tests/temp_dir.h"

namespace {

// A normalised line of the model, as trim_lower leaves it.
std::string lowered(const std::string& line) {
    LineBuffer buf;
    // Candidates are normalised here by trim_lower and then compared byte by byte, while GotoRule
    // compares them in place with equals_lowered. Agreement between the two searches therefore
    // also covers that shortcut.
    buf.assign(line);
    trim_lower(buf.text);
    return std::string(buf.view());
}

// Lines where targets, gotos, blanks and the pieces of long lines meet.
std::string random_script(std::mt19937& rng) {
    // Several entries become equal once trimmed and lowered ("a:" and "A:", "\tLoop:" and
    // "loop:"), so a script often holds duplicate labels and only the first may win. The explicit
    // size 4 keeps the bytes from the zero on; without it the string would end at "a:". The two
    // filler lines are 256 and 255 characters long and end in the text of a label.
    static const std::string lines[] = {
        "a:",
        "A:",
        "  b: ",
        "\tLoop:",
        "loop:",
        "a",
        "goto",
        "GoTo  ",
        "display",
        "enddisplay",
        "",
        "   ",
        "text",
        "c\r:",
        std::string("a:\0b", 4),
        std::string(254, 'x') + "a:",
        std::string(253, 'y') + "b:",
        "do",
        "3",
        "doend",
        "commentary",
        "endcommentary",
    };
    std::string script = "beginprogram\n";
    const int count = std::uniform_int_distribution<int>(1, 120)(rng);
    for (int i = 0; i < count; ++i) {
        script += lines[std::uniform_int_distribution<size_t>(0, std::size(lines) - 1)(rng)];
        // One line in four ends in CR LF, the last line included, so resume positions must count
        // the extra byte.
        script += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? "\r\n" : "\n";
    }
    return script;
}

// The search as the language defines it, over the model.
bool model_search(const std::string& content, int64_t start, const std::string& target,
                  int64_t& resume) {
    LineRuleModel model(content);
    model.seek(start);
    std::string line;
    while (model.read_line(line)) {
        std::string candidate = lowered(line);
        if (candidate == "goto") {
            // Drops the target line of this goto along with the blank lines before it. In "goto",
            // "", "a:", "a:", a search for "a:" passes over the first label and resumes after the
            // second.
            while (model.read_line(line) && lowered(line).empty()) {
            }
            continue;
        }
        if (candidate.empty()) continue;
        if (candidate == target) {
            resume = model.pos;
            return true;
        }
    }
    return false;
}

// Positions just after each goto keyword line of the program.
std::vector<int64_t> goto_sites(const std::string& content, int64_t start) {
    LineRuleModel model(content);
    model.seek(start);
    std::vector<int64_t> sites;
    std::string line;
    while (model.read_line(line)) {
        // Unlike the search, this also counts a goto that is itself the target line of another:
        // "goto", "goto", "a:" gives two sites.
        if (lowered(line) == "goto") sites.push_back(model.pos);
    }
    return sites;
}

void write_file(const std::string& path, const std::string& content, int stamp) {
    // Rewritten in place, as a program would, with a time of its own so the change shows.
    int fd = open(path.c_str(), O_WRONLY | O_TRUNC);
    // The open has no O_CREAT, so the file must already exist; it stays the same file for a reader
    // that has it open.
    ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    futimens(fd, times);
    close(fd);
}

TEST(GotoDifferential, CachedJumpsAgainstTheSearch) {
    std::mt19937 rng(1222);
    const TempDir dir;
    const std::string path = dir.path() + "/g.TVR";
    auto run = std::make_unique<RunState>();
    JumpCache jumps;
    int stamp = 1000000;
    size_t hits = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string content = random_script(rng);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        run->script.open(path.c_str());
        // The path is reused and this write sets no stamp, so answers of the last round are
        // dropped outright and not left to the identity check.
        jumps.clear();
        // Stays right after a rewrite too, since random_script starts each script with the same 13
        // bytes.
        run->program_start = static_cast<int64_t>(std::string("beginprogram\n").size());
        for (int jump = 0; jump < 60; ++jump) {
            const int change = std::uniform_int_distribution<int>(0, 19)(rng);
            if (change == 0) {
                // Neither the reader nor the cache is told of the new text; run_goto has to see it
                // from the file's identity.
                content = random_script(rng);
                write_file(path, content, ++stamp);
            } else if (change == 1) {
                // Stands for a program or keyboard read between jumps, after which the interpreter
                // forgets the answers.
                run->script.drop_buffer();
                jumps.clear();
            }
            std::vector<int64_t> sites = goto_sites(content, run->program_start);
            if (sites.empty()) break;
            const int64_t site =
                sites[std::uniform_int_distribution<size_t>(0, sites.size() - 1)(rng)];
            run->script.seek(site);
            const size_t cached = jumps.size();
            testing::internal::CaptureStdout();
            run->failure.clear();
            const Next next = run_goto(*run, jumps);
            ASSERT_EQ(testing::internal::GetCapturedStdout(), "");  // the driver shows failures
            const std::string shown = run->failure;
            SCOPED_TRACE("round " + std::to_string(round) + ", jump " + std::to_string(jump));
            int64_t resume = 0;
            // Still the target after the jump, because the search spills long candidates into
            // arg_line and not cmd_line.
            const std::string target(run->cmd_line.view());
            // The goto had no target line to read, so there is nothing to ask the model.
            if (shown == "GOTO LABEL not found!\n") {
                ASSERT_EQ(next, Next::abort);
            } else if (model_search(content, run->program_start, target, resume)) {
                ASSERT_EQ(next, Next::loop_head) << shown;
                ASSERT_EQ(run->script.tell(), resume) << target;
                // A new answer adds an entry, so a found jump that leaves the size as it was is
                // counted as answered from the cache. An empty cache is excluded because a script
                // without a known identity adds nothing either.
                if (jumps.size() == cached && cached > 0) ++hits;
            } else {
                ASSERT_EQ(next, Next::abort);
                ASSERT_EQ(shown, "LABEL \"" + target + "\" not found!\n");
            }
            if (next == Next::abort) break;
            // Some reading on, as the main loop would do between jumps.
            LineBuffer buf;
            for (int k = std::uniform_int_distribution<int>(0, 5)(rng); k > 0; --k) {
                run->script.read_line(buf);
            }
            if (run->script.failed()) break;
        }
    }
    run->script.close();
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
    // Without this floor the test would also pass with a cache that never answers, since each jump
    // would then simply search.
    EXPECT_GT(hits, 1000u) << "the cache answered too few jumps to be tested";
}

}  // namespace
