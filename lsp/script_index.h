// ScriptIndex: the labels, gotos and variable names of a script, found by the checker's walk.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct IndexedLine {
    int64_t line = 0;  // 1-based
    std::string text;  // trimmed and lowered
};

struct IndexedGoto {
    IndexedLine target;   // the line after goto
    int64_t landing = 0;  // the line the run's search finds; 0 when it finds none
};

struct ScriptIndex {
    std::vector<IndexedLine> labels;
    std::vector<IndexedGoto> gotos;
    std::vector<std::string> variables;  // names that variable and userinput write
};

// Walks the script's text, held in memory.
void index_script(std::string_view text, ScriptIndex& index);
