// How many times a check reads its script, counted in the bytes the process reads: the same
// few passes for 1,000 gotos as for 4,000, each to a label of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "diag/checker.h"
#include "diag/goto_resolver.h"
#include "tests/temp_dir.h"

namespace {

// The bytes this process has read so far (read and pread calls alike); -1 where the system
// does not count them.
long long bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// Guarded gotos, each to the label after it, with text between them so that the script is
// many times the reader's buffer: a pass shows as the script's size in bytes read.
std::string guarded_gotos(int count) {
    std::string script = "beginprogram\n";
    for (int i = 0; i < count; ++i) {
        const std::string label = "label" + std::to_string(i) + ":\n";
        script += "if\nvariable\nx\nequals\nvalue\n1\ngoto\n" + label + "endif\n" + label;
        for (int j = 0; j < 20; ++j) {
            script += "  a line of ordinary length that matches no command at all\n";
        }
    }
    return script + "endprogram\n";
}

struct Nothing : FindingSink {
    void take(const Finding&) override {}
};

struct Passes {
    double index = 0;
    double check = 0;
};

Passes passes_for(int gotos) {
    const std::string script = guarded_gotos(gotos);
    TempFile file(script, "t.TVR");
    const double size = static_cast<double>(script.size());
    Passes p;
    ScriptWalker walker;
    EXPECT_TRUE(walker.open(file.path()));
    WalkRead r;
    while (walker.state().expect == Part::preamble && walker.next(r)) {
    }
    GotoResolver gotos_index;
    const long long before_index = bytes_read();
    EXPECT_TRUE(gotos_index.open(walker, walker.program_start(), walker.state()));
    p.index = static_cast<double>(bytes_read() - before_index) / size;
    Nothing sink;
    CheckCounts counts;
    const long long before_check = bytes_read();
    EXPECT_TRUE(check_file(file.path(), CheckSettings{}, sink, counts));
    p.check = static_cast<double>(bytes_read() - before_check) / size;
    EXPECT_EQ(counts.errors, 0);
    return p;
}

TEST(CheckPasses, FewWhateverTheNumberOfGotos) {
    if (bytes_read() < 0) GTEST_SKIP() << "the system does not count the bytes read";
    const Passes thousand = passes_for(1000);
    const Passes four_thousand = passes_for(4000);
    // The label index: its targets read once, and the script walked once, which its reader
    // and its line counter each read.
    EXPECT_LE(thousand.index, 3.1);
    EXPECT_LE(four_thousand.index, 3.1);
    // The whole check: a handful of passes, and no more for four times the gotos.
    EXPECT_LE(four_thousand.check, 12.0);
    EXPECT_LE(four_thousand.check, thousand.check + 0.5);
    std::printf("passes: index %.2f and %.2f, check %.2f and %.2f\n", thousand.index,
                four_thousand.index, thousand.check, four_thousand.check);
}

}  // namespace
