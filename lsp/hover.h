// Hover: the reference's section for a keyword, where a goto lands, what a name's file holds.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/document.h"
#include "lsp/script_index.h"

// The sections of the language reference under its Commands heading, read once.
class ReferenceSections {
  public:
    // reference: the path of docs/language.md as installed or in the sources; empty for none.
    explicit ReferenceSections(std::string reference) : path_(std::move(reference)) {}
    // The section that explains the word (a command, a block's end line, an if's kinds and
    // comparisons), in Markdown; empty when there is none.
    const std::string& section(std::string_view word);

  private:
    void read();
    std::string path_;
    bool read_ = false;
    std::map<std::string, std::string, std::less<>> by_heading_;
};

// A keyword line: its section of the reference (else its summary). A goto target: the line it
// lands on. A name line: the first line of its .var file in folder, where there is one.
nlohmann::json hover_at(const Document& doc, const ScriptIndex& index, int64_t line,
                        ReferenceSections& reference, const std::string& folder,
                        const std::string& code_page);
