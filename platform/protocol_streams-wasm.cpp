// The debug adapter's standard streams in the browser's module: there are none to serve it on.
#include "platform/protocol_forwarding.h"

struct ProtocolStreams::State final : ProtocolForwarding {
    bool has_programs() const override { return false; }
    size_t read_ready(char*, size_t) override { return 0; }
    void watch() override {}
};

ProtocolForwarding& forwarding(ProtocolStreams::State& state) { return state; }

ProtocolStreams::ProtocolStreams() : state_(std::make_unique<State>()) {}
ProtocolStreams::~ProtocolStreams() = default;

bool ProtocolStreams::take() { return false; }
void ProtocolStreams::stop_forwarding() {}
