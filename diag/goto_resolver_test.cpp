// The goto resolver's index against its plain search: random scripts, every line as a target.
#include "diag/goto_resolver.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/text.h"

namespace {

// Lines where targets, gotos, blocks, blanks, near misses and the pieces of long lines meet.
std::string random_script(std::mt19937& rng, std::vector<std::string>& lines_used) {
    static const std::string lines[] = {
        "a:",       "A:",         "  b: ",     "\tLoop:",     "loop:",  "lop:",
        "a",        "goto",       "GoTo  ",    "display",     "enddisplay",
        "",         "   ",        "text",      "c\r:",        std::string("a:\0b", 4),
        std::string(254, 'x') + "a:",          std::string(253, 'y') + "b:",
        "do",       "3",          "doend",     "commentary",  "endcommentary",
        "variable", "name",       "endvariable", "if",        "value",  "1",
        "equals",   "endif",      "endprogram", "beginprogram",
    };
    std::string script = "start:\nbeginprogram\n";
    const int count = std::uniform_int_distribution<int>(1, 150)(rng);
    for (int i = 0; i < count; ++i) {
        const std::string& line =
            lines[std::uniform_int_distribution<size_t>(0, std::size(lines) - 1)(rng)];
        lines_used.push_back(line);
        script += line;
        script += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? "\r\n" : "\n";
    }
    return script;
}

void expect_same(const GotoLanding& indexed, const GotoLanding& searched, const std::string& what) {
    EXPECT_EQ(indexed.found, searched.found) << what;
    EXPECT_EQ(indexed.line, searched.line) << what;
    EXPECT_EQ(indexed.part, searched.part) << what;
    EXPECT_EQ(indexed.ends_block, searched.ends_block) << what;
    EXPECT_EQ(indexed.block_line, searched.block_line) << what;
    EXPECT_EQ(indexed.resume, searched.resume) << what;
    if (!searched.found) {
        EXPECT_EQ(indexed.near, searched.near) << what;
    }
    EXPECT_EQ(indexed.after.expect, searched.after.expect) << what;
    EXPECT_EQ(indexed.after.command_line, searched.after.command_line) << what;
    EXPECT_EQ(indexed.loops.depth, searched.loops.depth) << what;
}

TEST(GotoResolver, IndexAgreesWithTheSearch) {
    std::mt19937 rng(23);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> used;
        const std::string script = random_script(rng, used);
        ScriptWalker walker;
        ASSERT_TRUE(walker.open_text(script));
        WalkRead r;
        while (walker.state().expect == Part::preamble && walker.next(r)) {
        }
        if (walker.state().expect == Part::preamble) continue;
        GotoResolver gotos;
        ASSERT_TRUE(gotos.open(walker, walker.program_start(), walker.state()));
        // Every line as a target, those named after a goto and those no goto names; and
        // targets that are missing, near a label or not.
        used.insert(used.end(), {"lopp:", "loo:", "ab:", "b", "zzz:", "a:b"});
        for (const std::string& line : used) {
            LineBuffer target;
            target.assign(line);
            trim_lower(target.text);
            if (target.empty()) continue;
            const GotoLanding searched = gotos.search(target);
            expect_same(gotos.resolve(target), searched,
                        "round " + std::to_string(round) + " target \"" + line + "\"");
        }
    }
}

}  // namespace
