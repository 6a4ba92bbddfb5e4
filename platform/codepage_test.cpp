// Tests of the code page conversion: bulk output against byte by byte, typed text back again.
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "platform/platform.h"

namespace {

// Starts a conversion of code_page under locale, as a run with that environment would: in a
// platform of its own, which lasts until the next start.
std::optional<Platform> platform;

std::string start(const char* locale, const char* code_page) {
    platform.reset();
    platform.emplace();
    setenv("LC_ALL", locale, 1);
    return codepage_start(*platform, code_page);
}

// Text with ASCII runs of every length between bytes above 0x7F, runs of those too, and runs
// of one byte above 0x7F repeated, as a frame's line holds them.
std::string mixed_text(size_t size) {
    std::mt19937 random(12);
    std::string text;
    while (text.size() < size) {
        const auto kind = random() % 3;
        const char repeated = static_cast<char>(0x80 + random() % 128);
        for (size_t run = random() % 20; run > 0; --run) {
            text += kind == 0   ? static_cast<char>(random() % 128)
                    : kind == 1 ? static_cast<char>(0x80 + random() % 128)
                                : repeated;
        }
    }
    return text;
}

struct Case {
    const char* locale;
    const char* code_page;
};

class BulkOutput : public testing::TestWithParam<Case> {};

TEST_P(BulkOutput, EqualsByteByByte) {
    ASSERT_EQ(start(GetParam().locale, GetParam().code_page), "");
    ASSERT_TRUE(codepage_converts(*platform));
    const std::string text = mixed_text(20000);
    for (size_t offset : {0, 1, 3, 7}) {  // every alignment of the eight-byte steps
        std::string part = text.substr(offset);
        std::string expected;
        for (char ch : part) expected += codepage_to_terminal(*platform, std::string_view(&ch, 1));
        EXPECT_EQ(std::string(codepage_to_terminal(*platform, part)), expected)
            << "offset " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, BulkOutput,
                         testing::Values(Case{"C.UTF-8", "437"}, Case{"C.UTF-8", "850"},
                                         Case{"C.UTF-8", "cp852"}, Case{"C", "437"}));

TEST(CodePage, KnownForms) {
    ASSERT_EQ(start("C.UTF-8", "IBM437"), "");
    const struct {
        std::string in, out;
    } rows[] = {
        {"\xc9\xcd\xbb", "\u2554\u2550\u2557"},  // the top of a double frame
        {"Caf\x82", "Caf\u00e9"},
        {std::string("\x00\x01\x1a\x1b\x7f", 5), std::string("\x00\x01\x1a\x1b\x7f", 5)},
        {"\xff\xfe", "\u00a0\u25a0"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(std::string(codepage_to_terminal(*platform, row.in)), row.out);
}

TEST(CodePage, TypedTextComesBackAsTheCodePagesByte) {
    for (const char* code_page : {"437", "850"}) {
        ASSERT_EQ(start("C.UTF-8", code_page), "");
        for (int byte = 0x80; byte < 0x100; ++byte) {
            const char ch = static_cast<char>(byte);
            const std::string typed(codepage_to_terminal(*platform, std::string_view(&ch, 1)));
            int stored = -1;
            for (size_t i = 0; i < typed.size(); ++i) {
                bool again = true;
                stored =
                    codepage_from_typed(*platform, static_cast<unsigned char>(typed[i]), again);
                EXPECT_FALSE(again);
                EXPECT_EQ(stored < 0, i + 1 < typed.size()) << code_page << " byte " << byte;
            }
            EXPECT_EQ(stored, byte) << code_page;
        }
    }
}

TEST(CodePage, Spellings) {
    const struct {
        const char* code_page;
        bool taken;
        bool converts;
    } rows[] = {
        {"437", true, true},    {"cp437", true, true},       {"IBM437", true, true},
        {"Cp850", true, true},  {"ibm850", true, true},      {"", true, false},
        {"utf-8", true, false}, {"9999", false, false},      {"437//IGNORE", false, false},
        {"cp", false, false},   {"SHIFT_JIS", false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(start("C.UTF-8", row.code_page).empty(), row.taken) << row.code_page;
        EXPECT_EQ(codepage_converts(*platform), row.converts) << row.code_page;
    }
}

}  // namespace
