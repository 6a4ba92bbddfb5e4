// The checker from memory: the same findings as from the file, and a check stopped on request.
#include "diag/checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace {

struct Lines : FindingSink {
    std::vector<int64_t> lines;
    void take(const Finding& f) override { lines.push_back(f.line); }
};

// Long enough for the walk to ask whether to stop: a misspelt keyword every ten lines.
std::string script() {
    std::string text = "beginprogram\n";
    for (int i = 0; i < 500; ++i) text += "dispaly\nx\nx\nx\nx\nx\nx\nx\nx\nx\n";
    return text + "endprogram\n";
}

TEST(Checker, FromMemoryAsFromTheFile) {
    const std::string text = script();
    TempFile file(text, "t.TVR");
    Lines from_file, from_memory, not_stopped;
    CheckCounts counts;
    ASSERT_TRUE(check_file(file.path(), CheckSettings{}, from_file, counts));
    ASSERT_TRUE(check_source(ScriptSource::memory(text, "t", Folder{}), CheckSettings{},
                             from_memory, counts));
    CheckSettings asked;
    int asks = 0;
    asked.cancelled = [&asks] { return ++asks < 0; };
    ASSERT_TRUE(check_source(ScriptSource::memory(text, "t", Folder{}), asked, not_stopped, counts));
    EXPECT_EQ(from_memory.lines, from_file.lines);
    EXPECT_EQ(not_stopped.lines, from_file.lines);
    EXPECT_EQ(from_file.lines.size(), 500u);
    EXPECT_GT(asks, 0);
}

TEST(Checker, StoppedOnRequest) {
    const std::string text = script();
    CheckSettings settings;
    settings.cancelled = [] { return true; };
    Lines found;
    CheckCounts counts;
    EXPECT_FALSE(check_source(ScriptSource::memory(text, "t", Folder{}), settings, found, counts));
    EXPECT_TRUE(counts.cancelled);
    EXPECT_EQ(counts.errors + counts.warnings, 0);
}

}  // namespace
