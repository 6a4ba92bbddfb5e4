// Code actions: the checker's fixes of the findings an editor asks about, and their silencing.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "diag/findings.h"
#include "lsp/document.h"

// The answer to textDocument/codeAction: for each finding on the lines of params.range, a
// quick fix per fix it carries (a sure one preferred when it is its only sure one), and
// "Silence TVRnnn here", which adds the check: ignore line where it silences that finding:
// in a comment block put before the command the finding belongs to, or above beginprogram
// for a finding of the program's start. Each carries its diagnostic: the one the editor sent
// back for it, else one made alike. None when params holds no range of two positions.
std::optional<nlohmann::json> code_actions(const std::string& uri, const Document& doc,
                                           const std::vector<Finding>& findings,
                                           const nlohmann::json& params,
                                           const std::string& code_page);

// A finding as the protocol's diagnostic, on the text of its line.
nlohmann::json diagnostic_of(const Document& doc, const Finding& f, const std::string& code_page);
// The text of a line without the blanks around it, as a protocol range; line is 1-based.
nlohmann::json line_range(const Document& doc, int64_t line);
