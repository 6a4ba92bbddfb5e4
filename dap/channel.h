// DapChannel: the debug adapter protocol's messages, read on a thread of their own, sent under one
// lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "lsp/json_rpc.h"

// The reading thread only frames and parses; every message is handled on the thread that
// takes it with next(), so requests reach a running script between two of its commands.
class DapChannel {
  public:
    DapChannel(std::FILE* in, std::FILE* out) : rpc_(in, out) {}
    ~DapChannel();
    DapChannel(const DapChannel&) = delete;
    DapChannel& operator=(const DapChannel&) = delete;

    void start();
    // The next message, waiting for one when wait is true; nothing when none is there or
    // the input has ended (ended() then says so). A frame that holds no message (no JSON,
    // too large) is answered by the reading thread itself.
    std::optional<nlohmann::json> next(bool wait);
    bool ended();

    // A response to request: its body on success, else message as the error.
    void respond(const nlohmann::json& request, const nlohmann::json& body);
    void refuse(const nlohmann::json& request, const std::string& message);
    void event(const std::string& name, const nlohmann::json& body);

  private:
    void read_all();
    void send(nlohmann::json message);

    JsonRpcStream rpc_;
    std::thread reader_;
    std::mutex queue_lock_;
    std::condition_variable arrived_;
    std::deque<nlohmann::json> queue_;
    bool ended_ = false;
    std::mutex send_lock_;
    int64_t seq_ = 0;
};
