// Folding ranges and semantic tokens: the script's blocks and each line's role, for the editor.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/document.h"

// The display, comment and variable blocks from their command line to their end line, the do
// loops to their doend and the ifs to their endif.
nlohmann::json folding_ranges(const Document& doc);

// The legend of the tokens below.
nlohmann::json semantic_legend();
// One token a line, on its trimmed text: keywords, labels and goto targets, literals, names,
// comment blocks, display text and program lines.
nlohmann::json semantic_tokens(const Document& doc);
