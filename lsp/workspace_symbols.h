// Workspace symbols: the labels of every script in the folders of the open documents.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The label lines of each .TVR file of the folders whose name holds query (letter case
// ignored; every label for an empty query), as SymbolInformation. open holds the URIs and
// texts of the open documents, which stand for their files.
struct OpenText {
    std::string uri;
    const std::string* bytes;
};
nlohmann::json workspace_symbols(const std::vector<std::string>& folders,
                                 const std::vector<OpenText>& open, const std::string& query,
                                 const std::string& code_page);
