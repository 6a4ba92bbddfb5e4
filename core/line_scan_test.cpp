// The SSE2 line scan against its plain twin, on random words rich in the bytes it looks for.
#include "core/line_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/script_reader.h"
#include "tests/temp_dir.h"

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

// The reader's LF bitmap over a whole buffer, and its search in it.
struct ScriptReaderProbe {
    static size_t load(ScriptReader& reader) {
        reader.refill();
        reader.clean_through(0, reader.block_len_);
        return reader.clean_end_;
    }
    static size_t find_lf(const ScriptReader& reader, size_t from, size_t to) {
        const size_t at = reader.find_lf(from, to);
        return at == ScriptReader::no_lf ? std::string::npos : at;
    }
};

namespace {

TEST(LineScan, LfSearchOfTheBitmapAgreesWithAPlainSearch) {
    std::mt19937 rng(1222);
    for (const int spacing : {3, 40, 200}) {
        std::string text(3000, 'a');
        for (char& c : text) c = rng() % spacing == 0 ? '\n' : 'a';
        TempFile file(text);
        ScriptReader reader(ReaderRole::script, 4096);
        reader.open(file.path());
        ASSERT_EQ(ScriptReaderProbe::load(reader), text.size());
        for (size_t from = 0; from < text.size(); ++from) {
            for (const size_t to : {from + 1, from + 64, from + 254, text.size()}) {
                const size_t end = std::min(to, text.size());
                const size_t plain = text.substr(0, end).find('\n', from);
                ASSERT_EQ(ScriptReaderProbe::find_lf(reader, from, end), plain)
                    << "from " << from << " to " << end << " spacing " << spacing;
            }
        }
    }
}

}  // namespace
