// The language server: documents by URI, the checker's findings as diagnostics, and navigation.
#include "lsp/server.h"

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <map>
#include <new>
#include <set>

#include "diag/checker.h"
#include "diag/reference_links.h"
#include "lsp/code_actions.h"
#include "lsp/completion.h"
#include "lsp/document.h"
#include "lsp/folding.h"
#include "lsp/hover.h"
#include "lsp/json_rpc.h"
#include "lsp/rename.h"
#include "lsp/document_uri.h"
#include "lsp/script_index.h"
#include "lsp/workspace_symbols.h"
#include "platform/codepage.h"
#include "platform/input_wait.h"
#include "platform/platform.h"

using nlohmann::json;

namespace {

// Answers an editor's requests about scripts held in memory, without touching the editor's files.
// serve reads one message at a time and handle sorts it: an opened or changed text goes through
// open, which stores it, writes a scratch copy, checks and indexes that copy and publishes the
// findings gathered here. Requests go through answer, which finds the stored document and builds a
// reply from its text and index. Index and findings count lines from 1 while the protocol counts
// from 0, so answer adds one on the way in and range takes one off on the way out.
struct Collected : FindingSink {
    std::vector<Finding> findings;
    void take(const Finding& f) override { findings.push_back(f); }
};

struct OpenDocument {
    Document text;
    ScriptIndex index;
    json version;  // the editor's version of the text, null when it gave none
    std::vector<Finding> findings;
};

// JSON-RPC's and the protocol's error codes.
namespace rpc_error {
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int parse_error = -32700;
constexpr int not_initialized = -32002;
constexpr int request_failed = -32803;
}  // namespace rpc_error

// The parts of params a method takes, each checked for its shape: null where it is missing or
// of another type.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto at = object.find(key);
    return at == object.end() ? nullptr : &*at;
}

const std::string* string_member(const json& object, const char* key) {
    const json* m = member(object, key);
    return m != nullptr && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

const std::string* document_uri(const json& params) {
    const json* document = member(params, "textDocument");
    return document != nullptr ? string_member(*document, "uri") : nullptr;
}

// A position's line, as the protocol counts (from 0); outside for any number that is no line
// number (negative, fractional, too large); bad when the position is not two numbers.
enum class PositionShape { line, outside, bad };
PositionShape position_line(const json& params, uint64_t& line) {
    const json* position = member(params, "position");
    const json* l = position != nullptr ? member(*position, "line") : nullptr;
    const json* c = position != nullptr ? member(*position, "character") : nullptr;
    if (l == nullptr || c == nullptr || !l->is_number() || !c->is_number()) {
        return PositionShape::bad;
    }
    if (!l->is_number_unsigned()) return PositionShape::outside;
    line = l->get<uint64_t>();
    return PositionShape::line;
}

class LanguageServer {
  public:
    LanguageServer(Platform& entry, std::FILE* in, std::FILE* out, std::FILE* log,
                   std::string code_page, std::string reference)
        : entry_(entry),
          in_(in),
          rpc_(in, out),
          log_(log),
          code_page_(std::move(code_page)),
          links_(reference),
          reference_(std::move(reference)) {}
    int serve();

  private:
    // Waiting for initialize, serving, then shut down by the client's request (which only exit
    // follows), then done.
    enum class Stage { uninitialized, serving, shut_down, done };
    struct Reply {
        Reply(json r) : result(std::move(r)) {}  // a result is a reply
        static Reply failure(int code, std::string message) {
            Reply r(nullptr);
            r.error = code;
            r.message = std::move(message);
            return r;
        }
        json result;
        int error = 0;  // an error code instead of the result
        std::string message;
    };
    void handle(const json& message);
    void notified(const std::string& method, const json& params);
    Reply answer(const std::string& method, const json& params);
    Reply answer_on_document(const std::string& method, const json& params);
    void open(const std::string& uri, const std::string& text, const json* version);
    bool change(const std::string& uri, const json& changes, const json* version);
    void changed(const std::string& uri);
    void check_changed();
    void check(const std::string& uri, OpenDocument& doc, bool cancellable);
    OpenDocument& checked(std::map<std::string, OpenDocument>::iterator found);
    void publish(const std::string& uri, const OpenDocument& doc);
    void check_failed(const std::string& uri, const std::string& why);
    void send(const json& message);
    void send_error(const json& id, int code, const std::string& message);
    void log(const std::string& line);
    json range(const Document& doc, int64_t line) const;
    json location(const std::string& uri, const Document& doc, int64_t line) const;
    json definition(const std::string& uri, const OpenDocument& doc, int64_t line) const;
    json references(const std::string& uri, const OpenDocument& doc, int64_t line,
                    bool with_declaration) const;
    Reply rename(const std::string& uri, const OpenDocument& doc, int64_t line,
                 const json& params) const;
    json symbols_of_workspace(const json& params) const;
    json symbols(const std::string& uri, const OpenDocument& doc) const;
    std::string utf8(std::string_view text) const {
        return codepage_text_to_utf8(code_page_, text);
    }

    Platform& entry_;
    std::FILE* in_;
    JsonRpcStream rpc_;
    std::FILE* log_;
    std::string code_page_;
    ReferenceLinks links_;  // each code's section of the reference, for codeDescription
    ReferenceSections reference_;
    std::map<std::string, OpenDocument> documents_;
    Stage stage_ = Stage::uninitialized;
    // The documents changed since their last check, which starts at the latest at the deadline.
    std::set<std::string> changed_;
    std::chrono::steady_clock::time_point deadline_;
    ColumnUnit unit_ = ColumnUnit::utf16;
    int status_ = 1;  // until an exit that follows a shutdown
};

// A change is checked once the input has been quiet, and at the latest 30 ms after it came:
// the changes that come meanwhile are taken first, so a check reads the newest text.
constexpr auto debounce = std::chrono::milliseconds(30);

int LanguageServer::serve() {
    while (stage_ != Stage::done) {
        if (!changed_.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline_ - std::chrono::steady_clock::now());
            if (!input_waiting(in_, static_cast<int>(std::max<int64_t>(0, left.count())))) {
                check_changed();
                continue;
            }
        }
        Frame frame = rpc_.read();
        switch (frame.kind) {
            case Frame::Kind::message:
                handle(frame.message);
                break;
            case Frame::Kind::not_json:
                send_error(nullptr, rpc_error::parse_error, "parse error");
                break;
            case Frame::Kind::too_large:
                log("skipped a message of " + std::to_string(frame.length) +
                    " bytes, over the limit of " + std::to_string(JsonRpcStream::body_limit));
                send_error(nullptr, rpc_error::invalid_request,
                           "message of " + std::to_string(frame.length) +
                               " bytes skipped: over the limit of " +
                               std::to_string(JsonRpcStream::body_limit) + " bytes");
                break;
            case Frame::Kind::broken:
                log("cannot read on: " + frame.why);
                stage_ = Stage::done;
                break;
            case Frame::Kind::ended:
                check_changed();  // the last changes are checked, as if the input had paused
                stage_ = Stage::done;
                break;
        }
    }
    return status_;
}

void LanguageServer::changed(const std::string& uri) {
    if (changed_.empty()) deadline_ = std::chrono::steady_clock::now() + debounce;
    changed_.insert(uri);
}

// Each changed document in turn; a check that input cuts short stays to be made again.
void LanguageServer::check_changed() {
    while (!changed_.empty() && stage_ == Stage::serving) {
        const std::string uri = *changed_.begin();
        auto found = documents_.find(uri);
        if (found == documents_.end()) {
            changed_.erase(changed_.begin());
            continue;
        }
        check(uri, found->second, true);
        if (changed_.count(uri) > 0) return;  // cancelled: the input first
    }
}

// A document whose findings and index are those of its text, for a request on it.
OpenDocument& LanguageServer::checked(std::map<std::string, OpenDocument>::iterator found) {
    if (changed_.count(found->first) > 0) check(found->first, found->second, false);
    return found->second;
}

void LanguageServer::log(const std::string& line) {
    std::fprintf(log_, "talvero: language server: %s\n", line.c_str());
    std::fflush(log_);
}

void LanguageServer::send(const json& message) {
    if (stage_ == Stage::done || rpc_.write(message)) return;
    // Nothing reaches the client any more: the server ends, as every entry does on a failed write.
    std::fprintf(log_, "talvero: error writing standard output: %s\n", std::strerror(rpc_.error()));
    std::fflush(log_);
    stage_ = Stage::done;
    status_ = 1;
}

void LanguageServer::send_error(const json& id, int code, const std::string& message) {
    send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// A request has an id (a number or a string) and a method; a notification only a method. A
// message with an id and no method answers a request, which this server never makes.
void LanguageServer::handle(const json& message) {
    const json* id = member(message, "id");
    const json* method = member(message, "method");
    if (!message.is_object() || (id == nullptr && method == nullptr) ||
        (id != nullptr && !id->is_string() && !id->is_number_integer())) {
        send_error(nullptr, rpc_error::invalid_request, "not a request or notification");
        return;
    }
    if (method == nullptr) return;
    const json* given = member(message, "params");
    // Params null is taken as none, as clients send it for shutdown and exit.
    const json params = given != nullptr && !given->is_null() ? *given : json::object();
    if (!method->is_string() || !(params.is_object() || params.is_array())) {
        if (id != nullptr) {
            send_error(*id, method->is_string() ? rpc_error::invalid_params
                                                : rpc_error::invalid_request,
                       method->is_string() ? "params is neither an object nor an array"
                                           : "method is not a string");
        } else {
            log("ignored a notification whose method or params is of the wrong type");
        }
        return;
    }
    const std::string& name = method->get_ref<const std::string&>();
    if (id == nullptr) {
        notified(name, params);
        return;
    }
    if (stage_ == Stage::shut_down) {
        send_error(*id, rpc_error::invalid_request, "the server is shut down: only exit follows");
        return;
    }
    if (stage_ == Stage::uninitialized && name != "initialize") {
        send_error(*id, rpc_error::not_initialized, "the server is not initialized");
        return;
    }
    Reply reply = answer(name, params);
    if (reply.error != 0) {
        send_error(*id, reply.error, reply.message);
    } else {
        send({{"jsonrpc", "2.0"}, {"id", *id}, {"result", reply.result}});
    }
}

// Notifications get no answer: one of the wrong shape is said on standard error and ignored,
// one of a method the server does not know ignored.
void LanguageServer::notified(const std::string& method, const json& params) {
    if (method == "exit") {
        status_ = stage_ == Stage::shut_down ? 0 : 1;
        stage_ = Stage::done;
        return;
    }
    if (stage_ != Stage::serving) return;  // before initialize and after shutdown, ignored
    const std::string* uri = document_uri(params);
    const json* document = member(params, "textDocument");
    const json* version = document != nullptr ? member(*document, "version") : nullptr;
    if (method == "textDocument/didOpen") {
        const std::string* text = document != nullptr ? string_member(*document, "text") : nullptr;
        if (uri == nullptr || text == nullptr) {
            log("ignored " + method + ": no textDocument with a uri and a text");
            return;
        }
        open(*uri, *text, version);
    } else if (method == "textDocument/didChange") {
        const json* changes = member(params, "contentChanges");
        if (uri == nullptr || changes == nullptr || !change(*uri, *changes, version)) {
            log("ignored " + method +
                ": no textDocument with a uri, or a change without its text or its range");
            return;
        }
    } else if (method == "textDocument/didClose") {
        if (uri == nullptr) {
            log("ignored " + method + ": no textDocument with a uri");
            return;
        }
        // The document's findings go with it.
        changed_.erase(*uri);
        if (documents_.erase(*uri) > 0) {
            send({{"jsonrpc", "2.0"},
                  {"method", "textDocument/publishDiagnostics"},
                  {"params", {{"uri", *uri}, {"diagnostics", json::array()}}}});
        }
    }
}

LanguageServer::Reply LanguageServer::answer(const std::string& method, const json& params) {
    if (method == "initialize") {
        // Columns in UTF-8 bytes where the client offers them, else in UTF-16 units.
        const json* capabilities = member(params, "capabilities");
        const json* general = capabilities != nullptr ? member(*capabilities, "general") : nullptr;
        const json* offered = general != nullptr ? member(*general, "positionEncodings") : nullptr;
        const bool utf8_offered = offered != nullptr && offered->is_array() &&
                                  std::find(offered->begin(), offered->end(), "utf-8") !=
                                      offered->end();
        unit_ = utf8_offered ? ColumnUnit::utf8 : ColumnUnit::utf16;
        if (stage_ == Stage::uninitialized) stage_ = Stage::serving;
        return json{{"capabilities",
                     {{"positionEncoding", utf8_offered ? "utf-8" : "utf-16"},
                      {"textDocumentSync", {{"openClose", true}, {"change", 2}}},
                      {"definitionProvider", true},
                      {"referencesProvider", true},
                      {"hoverProvider", true},
                      {"documentSymbolProvider", true},
                      {"completionProvider", json::object()},
                      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
                      {"renameProvider", {{"prepareProvider", true}}},
                      {"documentHighlightProvider", true},
                      {"foldingRangeProvider", true},
                      {"semanticTokensProvider", {{"legend", semantic_legend()}, {"full", true}}},
                      {"workspaceSymbolProvider", true}}},
                    {"serverInfo", {{"name", "talvero"}}}};
    }
    if (method == "shutdown") {
        stage_ = Stage::shut_down;
        return json(nullptr);
    }
    for (const char* known : {"textDocument/definition", "textDocument/references",
                              "textDocument/hover", "textDocument/completion",
                              "textDocument/documentSymbol", "textDocument/codeAction",
                              "textDocument/prepareRename", "textDocument/rename",
                              "textDocument/documentHighlight", "textDocument/foldingRange",
                              "textDocument/semanticTokens/full"}) {
        if (method == known) return answer_on_document(method, params);
    }
    if (method == "workspace/symbol") return symbols_of_workspace(params);
    return Reply::failure(rpc_error::method_not_found, "method not found: " + method);
}

// The requests on one document: null (or an empty list) for a document not open and for a
// position outside it.
LanguageServer::Reply LanguageServer::answer_on_document(const std::string& method,
                                                         const json& params) {
    const std::string* uri = document_uri(params);
    if (uri == nullptr) return Reply::failure(rpc_error::invalid_params, "no textDocument with a uri");
    const bool lists = method == "textDocument/references" ||
                       method == "textDocument/documentSymbol" ||
                       method == "textDocument/completion" ||
                       method == "textDocument/codeAction" ||
                       method == "textDocument/documentHighlight" ||
                       method == "textDocument/foldingRange";
    const bool positioned = method != "textDocument/documentSymbol" &&
                            method != "textDocument/codeAction" &&
                            method != "textDocument/foldingRange" &&
                            method != "textDocument/semanticTokens/full";
    uint64_t at = 0;
    const PositionShape shape = positioned ? position_line(params, at) : PositionShape::line;
    if (shape == PositionShape::bad) {
        return Reply::failure(rpc_error::invalid_params, "no position of two numbers");
    }
    auto found = documents_.find(*uri);
    if (found == documents_.end() || shape == PositionShape::outside ||
        at >= static_cast<uint64_t>(found->second.text.line_count())) {
        return lists ? json::array() : json(nullptr);
    }
    const OpenDocument& doc = checked(found);
    const int64_t line = positioned ? doc.text.script_line(static_cast<int64_t>(at)) : 0;
    if (method == "textDocument/definition") return definition(*uri, doc, line);
    if (method == "textDocument/references") {
        const json* context = member(params, "context");
        const json* declaration =
            context != nullptr ? member(*context, "includeDeclaration") : nullptr;
        return references(*uri, doc, line, declaration != nullptr && declaration->is_boolean() &&
                                               declaration->get<bool>());
    }
    const std::string folder = uri_folder(*uri);
    if (method == "textDocument/hover") {
        return hover_at(doc.text, doc.index, line, reference_, folder, code_page_);
    }
    if (method == "textDocument/completion") {
        return completion_at(doc.text, doc.index, line, folder, code_page_);
    }
    if (method == "textDocument/prepareRename") {
        return prepare_rename(doc.text, doc.index, line, code_page_);
    }
    if (method == "textDocument/rename") return rename(*uri, doc, line, params);
    if (method == "textDocument/documentHighlight") return highlights(doc.text, doc.index, line);
    if (method == "textDocument/foldingRange") return folding_ranges(doc.text);
    if (method == "textDocument/semanticTokens/full") return semantic_tokens(doc.text);
    if (method == "textDocument/codeAction") {
        std::optional<json> actions = code_actions(*uri, doc.text, doc.findings, params, code_page_);
        if (!actions) return Reply::failure(rpc_error::invalid_params, "no range of two positions");
        return *actions;
    }
    return symbols(*uri, doc);
}

void LanguageServer::open(const std::string& uri, const std::string& text, const json* version) {
    OpenDocument& doc = documents_[uri];
    doc.text.set_text(text, code_page_, unit_);
    doc.version = version != nullptr && version->is_number_integer() ? *version : json(nullptr);
    changed(uri);
}

// The changes in their order: a change with a range replaces that stretch of the text, one
// without gives the whole text. False, with the document unchanged, for a change of the wrong
// shape or a document not open.
bool LanguageServer::change(const std::string& uri, const json& changes, const json* version) {
    auto found = documents_.find(uri);
    if (!changes.is_array() || changes.empty() || found == documents_.end()) return false;
    struct Edit {
        bool whole;
        TextPosition from, to;
        const std::string* text;
    };
    std::vector<Edit> edits;
    for (const json& c : changes) {
        const std::string* text = string_member(c, "text");
        if (text == nullptr) return false;
        const json* range = member(c, "range");
        if (range == nullptr) {
            edits.push_back({true, {}, {}, text});
            continue;
        }
        TextPosition at[2];
        const char* ends[2] = {"start", "end"};
        for (int i = 0; i < 2; ++i) {
            const json* p = member(*range, ends[i]);
            const json* l = p != nullptr ? member(*p, "line") : nullptr;
            const json* ch = p != nullptr ? member(*p, "character") : nullptr;
            if (l == nullptr || ch == nullptr || !l->is_number_integer() ||
                !ch->is_number_integer()) {
                return false;
            }
            // Far beyond any text: taken at the text's end, as every place past it is.
            at[i] = {l->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(
                                                   l->get<uint64_t>(), INT64_MAX))
                                             : -1,
                     ch->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(
                                                    ch->get<uint64_t>(), INT64_MAX))
                                              : 0};
        }
        edits.push_back({false, at[0], at[1], text});
    }
    OpenDocument& doc = found->second;
    for (const Edit& e : edits) {
        if (e.whole) {
            doc.text.set_text(*e.text, code_page_, unit_);
        } else {
            doc.text.replace(e.from, e.to, *e.text);
        }
    }
    doc.version = version != nullptr && version->is_number_integer() ? *version : json(nullptr);
    changed(uri);
    return true;
}

// A cancellable check stops when input comes (a newer change makes it useless), and stays to be
// made; the index is made only for a check that ran.
void LanguageServer::check(const std::string& uri, OpenDocument& doc, bool cancellable) {
    Collected found;
    CheckCounts counts;
    CheckSettings settings;
    settings.names = name_encoding(code_page_);
    if (cancellable) settings.cancelled = [this] { return input_waiting(in_, 0); };
    bool checked = false;
    try {
        // The editor's text as it stands, with the document's folder for its programs.
        const ScriptSource script =
            ScriptSource::memory(doc.text.bytes(), uri, Folder(entry_, uri_folder(uri)));
        checked = check_source(script, settings, found, counts);
        if (counts.cancelled) return;
        index_script(doc.text.bytes(), doc.index);
        doc.findings = std::move(found.findings);
    } catch (const std::bad_alloc&) {
        doc.index = ScriptIndex{};
        doc.findings.clear();
        counts.unchecked = "out of memory";
    }
    changed_.erase(uri);
    if (checked) {
        publish(uri, doc);
    } else {
        check_failed(uri, counts.unchecked.empty() ? "it cannot be read" : counts.unchecked);
    }
}

// A check that did not run publishes nothing, so no editor shows the script as clean.
void LanguageServer::check_failed(const std::string& uri, const std::string& why) {
    const std::string text = "cannot check " + uri + ": " + why;
    log(text);
    send({{"jsonrpc", "2.0"},
          {"method", "window/showMessage"},
          {"params", {{"type", 1}, {"message", "talvero " + utf8(text)}}}});
}

void LanguageServer::publish(const std::string& uri, const OpenDocument& doc) {
    json diagnostics = json::array();
    for (const Finding& f : doc.findings) {
        json diagnostic = diagnostic_of(doc.text, f, code_page_);
        if (std::string link = links_.link(f.code); !link.empty()) {
            diagnostic["codeDescription"] = {{"href", link}};
        }
        diagnostics.push_back(std::move(diagnostic));
    }
    json params = {{"uri", uri}, {"diagnostics", diagnostics}};
    if (!doc.version.is_null()) params["version"] = doc.version;
    send({{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", params}});
}

// The text of a script line, without the blanks around it, in the editor's lines.
json LanguageServer::range(const Document& doc, int64_t line) const { return line_range(doc, line); }

json LanguageServer::location(const std::string& uri, const Document& doc, int64_t line) const {
    return {{"uri", uri}, {"range", range(doc, line)}};
}

json LanguageServer::definition(const std::string& uri, const OpenDocument& doc,
                                int64_t line) const {
    for (const IndexedGoto& g : doc.index.gotos) {
        // A landing of 0 means the search failed; range would clamp it to the first line and send
        // the editor there.
        if (g.target.line == line && g.landing != 0) return location(uri, doc.text, g.landing);
    }
    return nullptr;
}

// The gotos that land on a line, asked at that line or at the target line of any of them; the
// landing line itself first when the declaration is asked for too.
json LanguageServer::references(const std::string& uri, const OpenDocument& doc, int64_t line,
                                bool with_declaration) const {
    int64_t landing = line;
    for (const IndexedGoto& g : doc.index.gotos) {
        if (g.target.line == line && g.landing != 0) landing = g.landing;
    }
    json found = json::array();
    bool any = false;
    for (const IndexedGoto& g : doc.index.gotos) {
        if (g.landing != landing) continue;
        if (!any && with_declaration) found.push_back(location(uri, doc.text, landing));
        any = true;
        found.push_back(location(uri, doc.text, g.target.line));
    }
    return found;
}

LanguageServer::Reply LanguageServer::rename(const std::string& uri, const OpenDocument& doc,
                                             int64_t line, const json& params) const {
    const std::string* name = string_member(params, "newName");
    if (name == nullptr) return Reply::failure(rpc_error::invalid_params, "no newName");
    RenameAnswer answer = rename_at(uri, doc.text, doc.index, line, *name, code_page_);
    if (!answer.refused.empty()) return Reply::failure(rpc_error::request_failed, answer.refused);
    return answer.edit;
}

// The labels of the scripts in the folders of the open documents.
json LanguageServer::symbols_of_workspace(const json& params) const {
    const std::string* query = string_member(params, "query");
    std::vector<std::string> folders;
    std::vector<OpenText> open;
    for (const auto& [uri, doc] : documents_) {
        const std::string folder = uri_folder(uri);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
        open.push_back({uri, &doc.text.bytes()});
    }
    return workspace_symbols(folders, open, query != nullptr ? *query : std::string(), code_page_);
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

int serve_language_server(Platform& entry, std::FILE* in, std::FILE* out, std::FILE* log,
                          const std::string& code_page, const std::string& reference) {
    LanguageServer server(entry, in, out, log, code_page, reference);
    return server.serve();
}

int serve_language_server(const std::string& code_page, const std::string& reference) {
    Platform platform;
    // Unbuffered, so that waiting for input asks the descriptor, not a buffer read ahead.
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    return serve_language_server(platform, stdin, stdout, stderr, code_page, reference);
}
