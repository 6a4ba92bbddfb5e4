// Workspace symbols: each script of a folder indexed by the checker's walk.
#include "lsp/workspace_symbols.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "diag/reference_links.h"
#include "lsp/code_actions.h"
#include "lsp/document.h"
#include "lsp/folder_files.h"
#include "lsp/script_index.h"
#include "platform/codepage.h"
#include "platform/dos_text.h"

using nlohmann::json;

namespace {

std::string lowered(std::string text) {
    for (char& c : text) c = lower_letter(c);
    return text;
}

void add_labels(json& found, const std::string& uri, const std::string& bytes,
                const std::string& query, const std::string& code_page) {
    ScriptIndex index;
    index_script(bytes, index);
    Document doc;
    doc.set_text(codepage_text_to_utf8(code_page, bytes), code_page);
    for (const IndexedLine& label : index.labels) {
        if (label.text.find(query) == std::string::npos) continue;
        found.push_back({{"name", codepage_text_to_utf8(code_page, label.text)},
                         {"kind", 20},
                         {"location", {{"uri", uri}, {"range", line_range(doc, label.line)}}}});
    }
}

}  // namespace

json workspace_symbols(const std::vector<std::string>& folders, const std::vector<OpenText>& open,
                       const std::string& query, const std::string& code_page) {
    json found = json::array();
    const std::string wanted = lowered(codepage_text_from_utf8(code_page, query));
    std::vector<std::string> done;
    for (const OpenText& o : open) {
        add_labels(found, o.uri, *o.bytes, wanted, code_page);
        done.push_back(o.uri);
    }
    for (const std::string& folder : folders) {
        for (const std::string& name : files_ending(folder, ".tvr")) {
            std::error_code error;
            const std::filesystem::path path = std::filesystem::absolute(
                folder.empty() ? std::filesystem::path(name) : std::filesystem::path(folder) / name,
                error);
            if (error) continue;
            const std::string where = path.generic_string();
            std::string uri = "file://";
            if (where.empty() || where.front() != '/') uri += '/';  // file:///C:/...
            uri += percent_encoded(where, "/:");
            if (std::find(done.begin(), done.end(), uri) != done.end()) continue;
            done.push_back(uri);
            std::ifstream in(path, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            add_labels(found, uri, bytes, wanted, code_page);
        }
    }
    return found;
}
