// Rename: a label with the goto targets that land on it, or a variable's name lines.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document.h"
#include "lsp/script_index.h"

// What a rename at a line can change: the text of the label or name line, as a range and
// a placeholder; null where nothing can be renamed.
nlohmann::json prepare_rename(const Document& doc, const ScriptIndex& index, int64_t line,
                              const std::string& code_page);

struct RenameAnswer {
    nlohmann::json edit;  // the WorkspaceEdit
    std::string refused;  // why there is none, for the editor to show
};

// A label (given without its colon, one is added) is renamed on its line and on each goto
// target that lands on it, refused when any goto of the script would then land elsewhere:
// every goto is resolved again on the renamed text. A variable's name is renamed on every name
// line that names the same .var file; the files themselves are not renamed, which the edit's
// annotation says.
RenameAnswer rename_at(const std::string& uri, const Document& doc, const ScriptIndex& index,
                       int64_t line, const std::string& new_name, const std::string& code_page);

// The label a line is or lands on, with every goto that lands there; empty for other lines.
nlohmann::json highlights(const Document& doc, const ScriptIndex& index, int64_t line);
