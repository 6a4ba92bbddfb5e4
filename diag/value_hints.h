// Value hints: what a count or a literal line really gives, where it differs from what it shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The passes of a do loop whose count line (lowered) is this, when they are not what the line
// seems to ask: a number beyond 16 bits, a count below 1, no number at all. Empty otherwise.
std::string do_count_hint(std::string_view lowered);
// Whether a lowered line begins with a number (blanks, a sign, a digit), as a numeric
// comparison reads it; one that does not counts 0.
bool starts_with_number(std::string_view lowered);
// Whether a line as written has a capital letter A-Z, which lowering changes.
bool has_capitals(std::string_view text);
