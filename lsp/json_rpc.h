// JSON-RPC over a byte stream, framed by Content-Length headers as the language server protocol is.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

class JsonRpcStream {
  public:
    JsonRpcStream(std::FILE* in, std::FILE* out) : in_(in), out_(out) {}
    // The next message; nothing at the end of the input or on a broken frame. A body that is
    // no JSON gives a null value, so the caller can answer with a parse error.
    std::optional<nlohmann::json> read();
    bool write(const nlohmann::json& message);

  private:
    std::FILE* in_;
    std::FILE* out_;
};
