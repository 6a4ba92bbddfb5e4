// What both systems' debug adapter streams share: the protocol's C streams, and programs'
// output forwarded from a pipe each system reads in its own way.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/protocol_streams.h"

struct ProtocolForwarding {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    std::function<void(std::string_view)> forward;
    std::mutex reading;  // held while bytes are taken from the pipe and forwarded
    std::thread thread;

    virtual ~ProtocolForwarding() = default;
    // Whether there is a pipe of programs' output at all.
    virtual bool has_programs() const = 0;
    // Reads what the pipe holds now into buffer, at most size bytes; 0 when it holds nothing.
    virtual size_t read_ready(char* buffer, size_t size) = 0;
    // The thread's body: forwards as bytes come until stopped.
    virtual void watch() = 0;

    // Forwards what the pipe holds now; the caller holds reading.
    void take_pending();
};

// The shared part of a system's ProtocolStreams::State.
ProtocolForwarding& forwarding(ProtocolStreams::State& state);
