// JSON-RPC over a byte stream, framed by Content-Length headers as the language server protocol is.
#pragma once

#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

// One frame read from the stream: a message, or what came instead.
struct Frame {
    enum class Kind {
        message,    // message holds it
        not_json,   // a body that is no JSON, read whole
        too_large,  // a body over the limit, skipped unread; length says how long
        ended,      // the input ended between two frames
        broken,     // the frame cannot be read on: why says what is wrong
    };
    Kind kind = Kind::ended;
    nlohmann::json message;
    uint64_t length = 0;
    std::string why;
};

class JsonRpcStream {
  public:
    static constexpr uint64_t body_limit = uint64_t{64} << 20;

    JsonRpcStream(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}
    Frame read();
    // False when the frame could not all be written; error() then tells why.
    bool write(const nlohmann::json& message);
    int error() const { return error_; }

  private:
    bool skip(uint64_t length);

    std::FILE* in_;
    std::FILE* out_;
    int error_ = 0;
};
