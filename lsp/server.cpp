// The language server: documents by URI, the checker's findings as diagnostics, and navigation.
#include "lsp/server.h"

#include <cstdio>
#include <map>

#include "diag/checker.h"
#include "lsp/document.h"
#include "lsp/json_rpc.h"
#include "lsp/keywords.h"
#include "lsp/document_uri.h"
#include "lsp/script_index.h"
#include "platform/codepage.h"
#include "platform/platform.h"

using nlohmann::json;

namespace {

struct Collected : FindingSink {
    std::vector<Finding> findings;
    void take(const Finding& f) override { findings.push_back(f); }
};

struct OpenDocument {
    Document text;
    ScriptIndex index;
};

class LanguageServer {
  public:
    explicit LanguageServer(std::string code_page)
        : rpc_(stdin, stdout), code_page_(std::move(code_page)) {}
    int serve();

  private:
    void handle(const json& message);
    json answer(const std::string& method, const json& params);
    void open(const std::string& uri, const std::string& text);
    void publish(const std::string& uri, const OpenDocument& doc, const Collected& found);
    json range(const Document& doc, int64_t line) const;
    json location(const std::string& uri, const Document& doc, int64_t line) const;
    json definition(const std::string& uri, const OpenDocument& doc, int64_t line) const;
    json references(const std::string& uri, const OpenDocument& doc, int64_t line) const;
    json hover(const OpenDocument& doc, int64_t line) const;
    json completion(const OpenDocument& doc) const;
    json symbols(const std::string& uri, const OpenDocument& doc) const;
    std::string utf8(std::string_view text) const {
        return codepage_text_to_utf8(code_page_, text);
    }

    JsonRpcStream rpc_;
    std::string code_page_;
    std::map<std::string, OpenDocument> documents_;
    bool shut_down_ = false;
    bool exited_ = false;
};

int LanguageServer::serve() {
    while (!exited_) {
        std::optional<json> message = rpc_.read();
        if (!message) break;
        if (message->is_null()) {
            rpc_.write({{"jsonrpc", "2.0"},
                        {"id", nullptr},
                        {"error", {{"code", -32700}, {"message", "parse error"}}}});
            continue;
        }
        handle(*message);
    }
    return exited_ && shut_down_ ? 0 : 1;
}

void LanguageServer::handle(const json& message) {
    if (!message.is_object()) return;
    std::string method = message.value("method", "");
    json params = message.contains("params") ? message["params"] : json::object();
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (method == "textDocument/didOpen") {
        open(params["textDocument"].value("uri", ""), params["textDocument"].value("text", ""));
    } else if (method == "textDocument/didChange") {
        const json& changes = params["contentChanges"];
        if (changes.is_array() && !changes.empty()) {
            open(params["textDocument"].value("uri", ""), changes.back().value("text", ""));
        }
    } else if (method == "textDocument/didClose") {
        documents_.erase(params["textDocument"].value("uri", ""));
    }
    if (!message.contains("id")) return;  // a notification
    json reply = {{"jsonrpc", "2.0"}, {"id", message["id"]}};
    json result = answer(method, params);
    if (result.is_discarded()) {
        reply["error"] = {{"code", -32601}, {"message", "method not found: " + method}};
    } else {
        reply["result"] = result;
    }
    rpc_.write(reply);
}

json LanguageServer::answer(const std::string& method, const json& params) {
    if (method == "initialize") {
        return {{"capabilities",
                 {{"textDocumentSync", 1},
                  {"definitionProvider", true},
                  {"referencesProvider", true},
                  {"hoverProvider", true},
                  {"documentSymbolProvider", true},
                  {"completionProvider", json::object()}}},
                {"serverInfo", {{"name", "talvero"}}}};
    }
    if (method == "shutdown") {
        shut_down_ = true;
        return nullptr;
    }
    auto found = documents_.end();
    int64_t line = 0;
    if (params.contains("textDocument")) {
        found = documents_.find(params["textDocument"].value("uri", ""));
        if (params.contains("position")) line = params["position"].value("line", 0) + 1;
    }
    if (found == documents_.end()) {
        return method.rfind("textDocument/", 0) == 0 ? json(nullptr)
                                                     : json(json::value_t::discarded);
    }
    const std::string& uri = found->first;
    const OpenDocument& doc = found->second;
    if (method == "textDocument/definition") return definition(uri, doc, line);
    if (method == "textDocument/references") return references(uri, doc, line);
    if (method == "textDocument/hover") return hover(doc, line);
    if (method == "textDocument/completion") return completion(doc);
    if (method == "textDocument/documentSymbol") return symbols(uri, doc);
    return json(json::value_t::discarded);
}

void LanguageServer::open(const std::string& uri, const std::string& text) {
    OpenDocument& doc = documents_[uri];
    doc.text.set_text(text, code_page_);
    Collected found;
    CheckCounts counts;
    // The editor's text as it stands, with the document's folder for its programs.
    const ScriptSource script = ScriptSource::memory(doc.text.bytes(), uri, uri_folder(uri));
    check_source(script, CheckSettings{}, found, counts);
    index_script(doc.text.bytes(), doc.index);
    publish(uri, doc, found);
}

void LanguageServer::publish(const std::string& uri, const OpenDocument& doc,
                             const Collected& found) {
    json diagnostics = json::array();
    for (const Finding& f : found.findings) {
        std::string message = f.message;
        for (const std::string& note : f.notes) message += "\n" + note;
        diagnostics.push_back({{"range", range(doc.text, f.line)},
                               {"severity", f.error ? 1 : 2},
                               {"code", std::string(f.code)},
                               {"source", "talvero"},
                               {"message", utf8(message)}});
    }
    rpc_.write({{"jsonrpc", "2.0"},
                {"method", "textDocument/publishDiagnostics"},
                {"params", {{"uri", uri}, {"diagnostics", diagnostics}}}});
}

// The text of a line, without the blanks around it.
json LanguageServer::range(const Document& doc, int64_t line) const {
    int64_t n = std::max<int64_t>(0, std::min(line - 1, doc.line_count() - 1));
    std::string_view l = doc.line(n);
    size_t first = l.find_first_not_of(" \t");
    size_t last = l.find_last_not_of(" \t");
    int64_t from = first == std::string_view::npos ? 0 : doc.units(n, first);
    int64_t to = last == std::string_view::npos ? 0 : doc.units(n, last + 1);
    return {{"start", {{"line", n}, {"character", from}}},
            {"end", {{"line", n}, {"character", to}}}};
}

json LanguageServer::location(const std::string& uri, const Document& doc, int64_t line) const {
    return {{"uri", uri}, {"range", range(doc, line)}};
}

json LanguageServer::definition(const std::string& uri, const OpenDocument& doc,
                                int64_t line) const {
    for (const IndexedGoto& g : doc.index.gotos) {
        if (g.target.line == line && g.landing != 0) return location(uri, doc.text, g.landing);
    }
    return nullptr;
}

json LanguageServer::references(const std::string& uri, const OpenDocument& doc,
                                int64_t line) const {
    json found = json::array();
    for (const IndexedGoto& g : doc.index.gotos) {
        if (g.landing == line) found.push_back(location(uri, doc.text, g.target.line));
    }
    return found;
}

json LanguageServer::hover(const OpenDocument& doc, int64_t line) const {
    std::string lowered(doc.text.line(line - 1));
    size_t first = lowered.find_first_not_of(" \t");
    size_t last = lowered.find_last_not_of(" \t");
    if (first == std::string::npos) return nullptr;
    lowered = lowered.substr(first, last - first + 1);
    for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    std::string_view summary = keyword_summary(lowered);
    if (summary.empty()) return nullptr;
    return {{"contents", {{"kind", "plaintext"}, {"value", lowered + ": " + std::string(summary)}}},
            {"range", range(doc.text, line)}};
}

json LanguageServer::completion(const OpenDocument& doc) const {
    json items = json::array();
    int count = 0;
    const KeywordHelp* keywords = keyword_help(count);
    for (int i = 0; i < count; ++i) {
        items.push_back(
            {{"label", keywords[i].keyword}, {"kind", 14}, {"detail", keywords[i].summary}});
    }
    for (const IndexedLine& label : doc.index.labels) {
        items.push_back({{"label", utf8(label.text)}, {"kind", 18}, {"detail", "label"}});
    }
    for (const std::string& name : doc.index.variables) {
        items.push_back({{"label", utf8(name)}, {"kind", 6}, {"detail", "variable (.var)"}});
    }
    return items;
}

json LanguageServer::symbols(const std::string& uri, const OpenDocument& doc) const {
    json found = json::array();
    for (const IndexedLine& label : doc.index.labels) {
        found.push_back({{"name", utf8(label.text)},
                         {"kind", 20},
                         {"location", location(uri, doc.text, label.line)}});
    }
    return found;
}

}  // namespace

int serve_language_server(const std::string& code_page) {
    Platform platform;
    LanguageServer server(code_page);
    return server.serve();
}
