// Completion by place: what the line at the cursor can hold where the run reads it.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document.h"
#include "lsp/script_index.h"

// After if (an operand's kind line) the operand kinds; after an operand, the comparisons;
// after goto the labels; on a # line the programs of the document's folder; after variable,
// userinput and viewvariable (and for an operand of kind variable) the names the script writes
// and the .var files of the folder; keywords elsewhere. line is 1-based.
nlohmann::json completion_at(const Document& doc, const ScriptIndex& index, int64_t line,
                             const std::string& folder, const std::string& code_page);
