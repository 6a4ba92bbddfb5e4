// Finding codes: one per kind of finding, TVR1xx for errors and TVR2xx for warnings.
#pragma once

#include <string_view>

struct FindingKind {
    std::string_view code;
    bool error;
    std::string_view marker;  // the text every message of this kind holds
    std::string_view title;   // a few words, as docs/language.md heads its section
};

// The code of a finding, from what its message says; "TVR299" for a warning of no known kind.
std::string_view finding_code(bool error, std::string_view message);
bool is_finding_code(std::string_view code);
// Every kind, in code order.
const FindingKind* finding_kinds(int& count);
