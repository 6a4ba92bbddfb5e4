// The SSE2 line scan against its plain twin, on random words rich in the bytes it looks for.
#include "core/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// A word and the byte after it, drawn mostly from the bytes that decide the scan.
std::string random_word(std::mt19937& rng) {
    static const char bytes[] = {'\n', '\r', '\0', ctrl_z, 'a', ' ', '\xff', '\x0b'};
    std::uniform_int_distribution<int> pick(0, sizeof bytes - 1);
    std::string word(65, 'x');
    for (char& c : word) c = bytes[pick(rng)];
    return word;
}

void expect_same(const std::string& word) {
    const WordBits plain = word_bits_plain(word.data());
    const WordBits fast = word_bits(word.data());
    EXPECT_EQ(fast.lf, plain.lf) << testing::PrintToString(word);
    EXPECT_EQ(fast.refused, plain.refused) << testing::PrintToString(word);
}

TEST(LineScan, PlainTwinMarksEachByteByItsRule) {
    std::string word(65, 'a');
    word[0] = '\n';
    word[1] = '\r';  // refused: an 'a' follows
    word[2] = '\r';
    word[3] = '\n';
    word[10] = '\0';
    word[20] = ctrl_z;
    word[63] = '\r';  // the byte after the word decides: an LF, so not refused
    word[64] = '\n';
    const WordBits bits = word_bits_plain(word.data());
    EXPECT_EQ(bits.lf, (uint64_t{1} << 0) | (uint64_t{1} << 3));
    EXPECT_EQ(bits.refused, (uint64_t{1} << 1) | (uint64_t{1} << 10) | (uint64_t{1} << 20));
}

TEST(LineScan, FastFormAgreesWithThePlainTwinOnRandomWords) {
    std::mt19937 rng(20261222);
    for (int round = 0; round < 20000; ++round) expect_same(random_word(rng));
}

TEST(LineScan, FastFormAgreesOnEveryLoneByteInEveryPlace) {
    for (const char c : {'\n', '\r', '\0', ctrl_z}) {
        for (size_t at = 0; at < 65; ++at) {
            std::string word(65, 'a');
            word[at] = c;
            expect_same(word);
        }
    }
}

}  // namespace
