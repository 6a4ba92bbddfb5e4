// JSON-RPC framing: header lines up to an empty one, then Content-Length bytes of JSON.
#include "lsp/json_rpc.h"

#include <cctype>
#include <cerrno>
#include <string_view>

namespace {

constexpr size_t header_limit = 1024;

constexpr std::string_view length_key = "content-length:";

bool is_length_header(const std::string& line) {
    if (line.size() < length_key.size()) return false;
    for (size_t i = 0; i < length_key.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(line[i])) != length_key[i]) return false;
    }
    return true;
}

// The decimal length after the key, blanks around it; false when there is none. A number
// too large to hold is UINT64_MAX, over any limit.
bool parse_length(std::string_view text, uint64_t& length) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t digits = i;
    length = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - '0');
        length = length > (UINT64_MAX - digit) / 10 ? UINT64_MAX : length * 10 + digit;
    }
    if (i == digits) return false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i == text.size();
}

enum class HeaderLine { line, too_long, ended };

HeaderLine read_header_line(std::FILE* in, std::string& line) {
    line.clear();
    for (int c; (c = std::fgetc(in)) != EOF;) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return HeaderLine::line;
        }
        if (line.size() >= header_limit) return HeaderLine::too_long;
        line += static_cast<char>(c);
    }
    return HeaderLine::ended;
}

Frame broken(std::string why) {
    Frame f;
    f.kind = Frame::Kind::broken;
    f.why = std::move(why);
    return f;
}

}  // namespace

Frame JsonRpcStream::read() {
    std::string line;
    uint64_t length = 0;
    bool have_length = false;
    bool in_header = false;
    for (;;) {
        switch (read_header_line(in_, line)) {
            case HeaderLine::too_long:
                return broken("a header line longer than " + std::to_string(header_limit) +
                              " bytes");
            case HeaderLine::ended:
                if (in_header || !line.empty()) return broken("the input ended inside a header");
                return Frame{};
            case HeaderLine::line:
                break;
        }
        if (line.empty()) {
            if (have_length) break;
            if (in_header) return broken("a header without Content-Length");
            continue;  // stray blank lines between messages
        }
        in_header = true;
        if (is_length_header(line)) {
            if (!parse_length(std::string_view(line).substr(length_key.size()), length)) {
                return broken("a Content-Length header without a length: \"" + line + "\"");
            }
            have_length = true;
        }
    }
    if (length > body_limit) {
        if (!skip(length)) return broken("the input ended inside a message");
        Frame f;
        f.kind = Frame::Kind::too_large;
        f.length = length;
        return f;
    }
    std::string body(static_cast<size_t>(length), '\0');
    if (std::fread(body.data(), 1, body.size(), in_) != body.size()) {
        return broken("the input ended inside a message");
    }
    Frame f;
    f.message = nlohmann::json::parse(body, nullptr, false);
    f.kind = f.message.is_discarded() ? Frame::Kind::not_json : Frame::Kind::message;
    return f;
}

bool JsonRpcStream::skip(uint64_t length) {
    char block[1 << 16];
    while (length > 0) {
        const size_t want = length < sizeof block ? static_cast<size_t>(length) : sizeof block;
        const size_t got = std::fread(block, 1, want, in_);
        if (got == 0) return false;
        length -= got;
    }
    return true;
}

bool JsonRpcStream::write(const nlohmann::json& message) {
    std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    errno = 0;
    if (std::fwrite(frame.data(), 1, frame.size(), out_) == frame.size() &&
        std::fflush(out_) == 0) {
        return true;
    }
    error_ = errno != 0 ? errno : EIO;
    return false;
}
