// Tests of the line counter against a plain count of LFs, on real files, jumps back included.
#include "diag/line_counter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace {

TEST(LineCounter, SmallCases) {
    struct Row {
        std::string text;
        int64_t pos;
        int64_t line;
    };
    const Row rows[] = {
        {"a\nb\n", 2, 1},  {"a\nb\n", 1, 1},  {"a\nb\n", 4, 2}, {"a\r\nb", 5, 2},
        {"\n\n\nx", 4, 4}, {"\n\n\nx", 3, 3}, {"abc", 3, 1},
    };
    for (const Row& row : rows) {
        TempFile file(row.text, "t.TVR");
        LineCounter lines;
        ASSERT_TRUE(lines.open(file.path()));
        EXPECT_EQ(lines.line_of_read_ending(row.pos), row.line) << row.text << " at " << row.pos;
    }
}

TEST(LineCounter, LastLineStopsAtCtrlZ) {
    const std::pair<std::string, int64_t> rows[] = {
        {"", 1}, {"a", 1}, {"a\n", 1}, {"a\nb", 2}, {"a\n\n", 2}, {"a\nb\n\x1a\nc\nd\n", 2},
    };
    for (const auto& [text, last] : rows) {
        TempFile file(text, "t.TVR");
        LineCounter lines;
        ASSERT_TRUE(lines.open(file.path()));
        EXPECT_EQ(lines.last_line(), last) << text;
    }
}

// More than the checkpoint table covers at its first spacing, so it thins out while counting;
// positions come forwards, backwards and at random, as loops and gotos make them.
TEST(LineCounter, MatchesPlainCountThroughJumps) {
    std::mt19937 random(7);
    std::string text;
    while (text.size() < (20u << 20)) {
        text.append(random() % 90, 'x');
        text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    TempFile file(text, "t.TVR");
    LineCounter lines;
    ASSERT_TRUE(lines.open(file.path()));
    std::vector<int32_t> prefix(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) prefix[i + 1] = prefix[i] + (text[i] == '\n');
    auto expected = [&](int64_t pos) { return prefix[pos] + 1 - (text[pos - 1] == '\n'); };
    for (int64_t pos = 1; pos < static_cast<int64_t>(text.size()); pos += 997) {
        ASSERT_EQ(lines.line_of_read_ending(pos), expected(pos)) << pos;
    }
    for (int i = 0; i < 2000; ++i) {
        int64_t pos = 1 + static_cast<int64_t>(random() % text.size());
        ASSERT_EQ(lines.line_of_read_ending(pos), expected(pos)) << pos;
    }
}

}  // namespace
