// Suggestions for a mistyped option: the one known name a single edit away.
#pragma once

#include <span>
#include <string_view>

// The name among names that typed is one edit (an insertion, a deletion or a change of one
// character, or two neighbours swapped) away from; empty when none is, or when several are, since a guess between two
// would mislead.
std::string_view one_edit_away(std::string_view typed, std::span<const std::string_view> names);
