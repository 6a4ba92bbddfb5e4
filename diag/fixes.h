// Fixes: the edits that mend a finding, on whole physical lines of the script.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_bytes.h"

// Replaces `lines` physical lines (lines that end at a line feed) from the 1-based `line` with
// `text`: the new lines, without the line end of the last one replaced, which stays. Each new
// line keeps the leading and trailing blanks of the line it replaces, and lines joined inside
// text end as that line ends (CR LF or LF).
struct FixEdit {
    int64_t line = 0;
    int64_t lines = 1;
    std::string text;
};

struct Fix {
    std::string title;  // "Change to display"
    // A sure fix mends only what its finding names; one that changes how a run ends (giving
    // the script its endprogram, a block its end line) is offered, never applied unasked.
    bool sure = false;
    std::vector<FixEdit> edits;
};

// How the checker asks for a fix, before the script's bytes spell out its edits.
struct FixRequest {
    std::string title;
    bool sure = false;
    int64_t line = 0;  // the physical line replaced; 0 for lines added at the end of the text
    int64_t start = -1;  // its byte position
    std::string trimmed;  // what the line now holds without its blanks, as the finding saw it
    std::vector<std::string> new_lines;  // its text without blanks, one or more lines
};

// The fix of a request, spelled out on the script's bytes. False, with no fix, when the line
// is not as the finding saw it (read in pieces, a carriage return or zero byte inside it), or,
// for an addition at the end, when the text ends at a Ctrl-Z.
bool spell_fix(ScriptBytes bytes, const FixRequest& request, Fix& fix);

// The text with the fixes' edits made, in one pass from the end; an edit that overlaps one
// already made is left out, and so is its whole fix. applied gets the fixes made, in line order.
std::string apply_fixes(std::string_view text, const std::vector<Fix>& fixes,
                        std::vector<const Fix*>* applied = nullptr);
