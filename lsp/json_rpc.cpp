// JSON-RPC framing: header lines up to an empty one, then Content-Length bytes of JSON.
#include "lsp/json_rpc.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr size_t header_limit = 1024;
constexpr size_t body_limit = size_t{64} << 20;

constexpr std::string_view length_key = "content-length:";

bool is_length_header(const std::string& line) {
    if (line.size() <= length_key.size()) return false;
    for (size_t i = 0; i < length_key.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != length_key[i]) return false;
    }
    return true;
}

bool read_header_line(std::FILE* in, std::string& line) {
    line.clear();
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (line.size() >= header_limit) return false;
        line += static_cast<char>(c);
    }
    return false;
}

}  // namespace

std::optional<nlohmann::json> JsonRpcStream::read() {
    std::string line;
    size_t length = 0;
    bool have_length = false;
    for (;;) {
        if (!read_header_line(in_, line)) return std::nullopt;
        if (line.empty()) {
            if (have_length) break;
            continue;  // stray blank lines between messages
        }
        if (is_length_header(line)) {
            // Compared whole, before it is cut to the size of a size_t (32 bits in a module).
            const unsigned long long asked =
                std::strtoull(line.c_str() + length_key.size(), nullptr, 10);
            have_length = asked <= body_limit;
            length = static_cast<size_t>(asked);
            if (!have_length) return std::nullopt;
        }
    }
    std::string body(length, '\0');
    if (std::fread(body.data(), 1, length, in_) != length) return std::nullopt;
    nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
    return message.is_discarded() ? nlohmann::json() : message;
}

bool JsonRpcStream::write(const nlohmann::json& message) {
    std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return std::fwrite(frame.data(), 1, frame.size(), out_) == frame.size() &&
           std::fflush(out_) == 0;
}
