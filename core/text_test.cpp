// Tests of the trims and the leading-integer rule.
#include "core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One input with what trim and trim_lower must each make of it, so both functions are held to the
// same white space rule.
struct TrimCase {
    std::string input;
    std::string trimmed;
    std::string lowered;
};

TEST(Text, TrimAndTrimLower) {
    const TrimCase cases[] = {
        {"  BeginProgram\t", "BeginProgram", "beginprogram"},
        {"\tHello World  ", "Hello World", "hello world"},
        {" \t \t ", "", ""},
        {"", "", ""},
        {"\fdisplay", "\fdisplay", "\fdisplay"},  // form feed is no white space
        {"\vgoto ", "\vgoto", "\vgoto"},
        {"\216BC", "\216BC", "\216bc"},  // bytes above 0x7f never change
        {"a\rb\n", "a\rb\n", "a\rb\n"},
        {"  Two  Inner  ", "Two  Inner", "two  inner"},
    };
    for (const TrimCase& c : cases) {
        // The trims write into the line they are given, so each input is copied into a buffer
        // first; an input must fit in 255 characters and hold no zero byte.
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", c.input.c_str());
        EXPECT_EQ(trim(buf), c.trimmed) << "trim of [" << c.input << "]";
        // Filled again, because trim has already changed buf and trim_lower must see the untrimmed
        // input.
        std::snprintf(buf, sizeof buf, "%s", c.input.c_str());
        EXPECT_EQ(trim_lower(buf), c.lowered) << "trim_lower of [" << c.input << "]";
    }
}

TEST(Text, TrimLowerChangesOnlyAToZ) {
    // Starts at 1: a zero byte would end the line early.
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        char buf[] = {' ', 'Q', c, 'q', c, '\t', '\0'};
        const char low = (b >= 'A' && b <= 'Z') ? static_cast<char>(b + 32) : c;
        std::string want = std::string("q") + low + 'q' + low;
        // A blank or tab at the second place joins the white space at the end and is trimmed with
        // it, while the one between the letters stays: for a blank the result is "q q".
        if (b == ' ' || b == '\t') want = std::string("q").append(1, c).append("q");
        EXPECT_EQ(trim_lower(buf), want) << "byte " << b;
    }
}

TEST(Text, TrimLeftAndRightAlone) {
    char left[] = " \tab \t";
    EXPECT_STREQ(trim_left(left), "ab \t");
    char right[] = " \tab \t";
    EXPECT_STREQ(trim_right(right), " \tab");
}

TEST(Text, LeadingInteger) {
    // The digits wrap modulo 2^32: 4294967297 is 2^32 + 1 and gives 1. In "--1" only one sign is
    // taken, and the second stops the digits at 0.
    const std::pair<const char*, int32_t> cases[] = {
        {"5", 5},
        {"-3", -3},
        {"+7", 7},
        {"abc", 0},
        {"2x", 2},
        {"", 0},
        {"-", 0},
        {"3:", 3},
        {" \t\n\v\f\r42", 42},
        {"12 apples", 12},
        {"32768", 32768},
        {"--1", 0},
        {"4294967297", 1},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(leading_integer(text), value) << text;
}

}  // namespace
