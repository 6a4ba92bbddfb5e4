// The debug adapter streams' shared part: the protocol's streams and programs' forwarding.
#include "platform/protocol_forwarding.h"

void ProtocolForwarding::take_pending() {
    char buffer[4096];
    for (;;) {
        const size_t n = read_ready(buffer, sizeof buffer);
        if (n == 0) return;
        forward(std::string_view(buffer, n));
    }
}

std::FILE* ProtocolStreams::in() const { return forwarding(*state_).in; }
std::FILE* ProtocolStreams::out() const { return forwarding(*state_).out; }

void ProtocolStreams::forward_programs(std::function<void(std::string_view)> forward) {
    ProtocolForwarding& f = forwarding(*state_);
    f.forward = std::move(forward);
    if (f.has_programs() && !f.thread.joinable()) f.thread = std::thread([&f] { f.watch(); });
}

void ProtocolStreams::drain() {
    ProtocolForwarding& f = forwarding(*state_);
    if (!f.has_programs() || !f.forward) return;
    std::lock_guard<std::mutex> lock(f.reading);
    f.take_pending();
}
