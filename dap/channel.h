// DapChannel: the debug adapter protocol's messages, read on a thread of their own, sent under
// one lock.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

// The reading thread only frames and parses; every message is handled on the thread that
// takes it with next(), so requests reach a running script between two of its commands.
class DapChannel {
  public:
    DapChannel(std::FILE* in, std::FILE* out);
    ~DapChannel();
    DapChannel(const DapChannel&) = delete;
    DapChannel& operator=(const DapChannel&) = delete;

    void start();
    // The next message, waiting for one when wait is true; nothing when none is there or
    // the input has ended (ended() then says so). A frame that holds no message (no JSON,
    // too large) is answered by the reading thread itself.
    std::optional<nlohmann::json> next(bool wait);
    // The next message, waiting for one at most timeout_ms.
    std::optional<nlohmann::json> next_within(int timeout_ms);
    bool ended();
    // A break-in from outside the protocol (Ctrl-C in the client's terminal), from any thread:
    // a waiting next() returns, and take_interrupt() tells it once.
    void interrupt();
    bool take_interrupt();

    // A response to request: its body on success, else message as the error.
    void respond(const nlohmann::json& request, const nlohmann::json& body);
    void refuse(const nlohmann::json& request, const std::string& message);
    void event(const std::string& name, const nlohmann::json& body);
    // A request to the client (a reverse request); its seq, which the response names.
    int64_t request(const std::string& command, const nlohmann::json& arguments);

    // What the reading thread shares with the channel; it outlives the channel while the
    // thread still waits in a read of the protocol's input, which only the client ends.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};
