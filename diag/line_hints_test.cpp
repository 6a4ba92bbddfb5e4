// Tests of the line hints: near misses of keywords, hidden bytes and the UTF-8 form.
#include "diag/line_hints.h"

#include <gtest/gtest.h>

namespace {

// The keyword column is empty where no keyword is exactly one edit away. "display" is at distance
// zero, "dsplayy" needs two edits, and "dispaly it" is compared as a whole line, so the extra word
// rules it out. "fi" is "if" with its letters swapped, but keywords under four letters are not
// tried.
TEST(LineHints, NearKeyword) {
    const std::pair<const char*, const char*> rows[] = {
        {"dispaly", "display"},
        {"disply", "display"},
        {"displayy", "display"},
        {"go to", "goto"},
        {"end program", "endprogram"},
        {"exitprogam", "exitprogram"},
        {"viewvariabel", "viewvariable"},
        {"display", ""},
        {"dispaly it", ""},
        {"do", ""},
        {"fi", ""},
        {"dsplayy", ""},
        {"enddisplay", ""},
        {"a line of text", ""},
    };
    for (const auto& [line, keyword] : rows) EXPECT_EQ(near_keyword(line), keyword) << line;
}

// The line is cut at its first blank or tab and the piece before it must equal a keyword. "goto"
// alone has no gap, and "start: goto" begins with "start:", so both give an empty answer.
TEST(LineHints, KeywordWithText) {
    const std::pair<const char*, const char*> rows[] = {
        {"goto start:", "goto"},      {"do 3", "do"}, {"if\tx", "if"},
        {"display hello", "display"}, {"goto", ""},   {"gotostart:", ""},
        {"start: goto", ""},
    };
    for (const auto& [line, keyword] : rows) EXPECT_EQ(keyword_with_text(line), keyword) << line;
}

// An empty visible text means that nothing was hidden, as for the é of "caf\xc3\xa9", whose two
// bytes do show.
TEST(LineHints, VisibleText) {
    struct Row {
        const char* line;
        const char* visible;
        const char* hidden;
    };
    // The literals are split after the escapes because a hex escape takes in every hex digit that
    // follows: "\x0c" joined to "display" would swallow the d.
    const Row rows[] = {
        {"\xef\xbb\xbf"
         "beginprogram",
         "beginprogram", "a byte-order mark"},
        {"\x0c"
         "display",
         "display", "byte 0x0C"},
        {"end\xe2\x80\x8b"
         "display",
         "enddisplay", "a zero-width character"},
        {"\xc2\xa0"
         "goto",
         "goto", "a no-break space"},
        {"display", "", ""},
        {"caf\xc3\xa9", "", ""},
    };
    for (const Row& row : rows) {
        std::string hidden;
        EXPECT_EQ(visible_text(row.line, hidden), row.visible) << row.line;
        EXPECT_EQ(hidden, row.hidden) << row.line;
    }
}

TEST(LineHints, Utf8Form) {
    struct Row {
        const char* text;
        bool cut_at_end;
        bool valid;
        unsigned char bad;
    };
    const Row rows[] = {
        {"plain", false, true, 0},
        {"caf\xc3\xa9", false, true, 0},
        {"\xe2\x95\x94", false, true, 0},
        {"caf\x82", false, false, 0x82},
        {"\xc9\xcd\xbb", false, false, 0xC9},
        {"ab\xe2\x95", false, false, 0xE2},
        {"ab\xe2\x95", true, true, 0},
        {"\xc0\xaf", false, false, 0xC0},
    };
    for (const Row& row : rows) {
        unsigned char bad = 0;
        size_t owed = 0;
        EXPECT_EQ(valid_utf8(row.text, row.cut_at_end, bad, owed), row.valid) << row.text;
        EXPECT_EQ(bad, row.bad) << row.text;
    }
    // A sequence cut between two pieces of one line is judged whole.
    unsigned char bad = 0;
    size_t owed = 0;
    EXPECT_TRUE(valid_utf8("ab\xe2\x95", true, bad, owed));
    EXPECT_EQ(owed, 1u);
    EXPECT_TRUE(valid_utf8("\x94" "cd", false, bad, owed));
    owed = 0;
    EXPECT_FALSE(valid_utf8("\x94" "cd", false, bad, owed));
    EXPECT_EQ(bad, 0x94);
}

}  // namespace
