// Tests of the language table's fast path: a line taken as inert is one the chain passes over.
#include "core/commands.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/line_buffer.h"

namespace {

// What the main loop's plain path makes of a line: trimmed and lowered, then its command.
Command command_by_chain(const std::string& line) {
    LineBuffer buf;
    buf.assign(line);
    trim_lower(buf.text);
    return command_of(buf.view());
}

bool passed_over(Command command) { return command == Command::none || command == Command::label; }

// Bytes that keywords, marks and near misses are made of, with blanks, tabs and high bytes.
std::string random_line(std::mt19937& rng) {
    static const std::string bytes =
        "doendisplaygtvriabluseqwcmhxkfDOENDISPLAYGTVR#:: \t\t\x80\xe9z";
    std::uniform_int_distribution<int> length(0, 16);
    std::uniform_int_distribution<size_t> pick(0, bytes.size() - 1);
    std::string line;
    for (int n = length(rng); n > 0; --n) line += bytes[pick(rng)];
    return line;
}

// A keyword of the chain in random letter case, with random blanks and tabs around it.
std::string disguised(std::string_view word, std::mt19937& rng) {
    std::string line;
    std::uniform_int_distribution<int> coin(0, 1);
    std::uniform_int_distribution<int> pad(0, 3);
    for (int n = pad(rng); n > 0; --n) line += coin(rng) ? ' ' : '\t';
    for (char c : word) line += coin(rng) && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    for (int n = pad(rng); n > 0; --n) line += coin(rng) ? ' ' : '\t';
    return line;
}

TEST(InertLine, EveryLineTakenAsInertIsOneTheChainPassesOver) {
    std::mt19937 rng(1522);
    int inert = 0;
    int commands = 0;
    for (int i = 0; i < 200000; ++i) {
        const std::string line = random_line(rng);
        const Command command = command_by_chain(line);
        if (is_inert(line)) {
            ++inert;
            ASSERT_TRUE(passed_over(command)) << '"' << line << '"';
        }
        if (!passed_over(command)) ++commands;
    }
    // Both sides were met often enough to mean something.
    EXPECT_GT(inert, 20000);
    EXPECT_GT(commands, 1000);
}

TEST(InertLine, NoKeywordLineIsInert) {
    std::mt19937 rng(7);
    for (const CommandRule& rule : chain) {
        for (std::string_view word : {rule.keyword, rule.also}) {
            if (word.empty()) continue;
            for (int i = 0; i < 50; ++i) {
                const std::string line = disguised(word, rng);
                EXPECT_FALSE(is_inert(line)) << '"' << line << '"';
                EXPECT_EQ(command_by_chain(line), rule.command) << '"' << line << '"';
            }
        }
    }
}

}  // namespace
