// Suggestions for a mistyped option: one edit is what a slip of a finger makes.
#include "cmd/suggestion.h"

namespace {

// True when b is a with one character more, anywhere.
bool one_inserted(std::string_view a, std::string_view b) {
    if (b.size() != a.size() + 1) return false;
    size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    return a.substr(i) == b.substr(i + 1);
}

bool one_changed(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t differences = 0;
    for (size_t i = 0; i < a.size(); ++i) differences += a[i] != b[i];
    return differences == 1;
}

// True when b is a with two neighbouring characters swapped, as fingers swap them.
bool one_swapped(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    while (i < a.size() && a[i] == b[i]) ++i;
    return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
           a.substr(i + 2) == b.substr(i + 2);
}

}  // namespace

std::string_view one_edit_away(std::string_view typed, std::span<const std::string_view> names) {
    std::string_view found;
    for (std::string_view name : names) {
        if (!one_inserted(typed, name) && !one_inserted(name, typed) && !one_changed(typed, name) &&
            !one_swapped(typed, name)) {
            continue;
        }
        if (!found.empty()) return {};
        found = name;
    }
    return found;
}
