// The debug adapter's standard streams in the browser's module: there are none to serve it on.
#include "platform/protocol_streams.h"

struct ProtocolStreams::State {};

ProtocolStreams::ProtocolStreams() : state_(std::make_unique<State>()) {}
ProtocolStreams::~ProtocolStreams() = default;

bool ProtocolStreams::take() { return false; }
std::FILE* ProtocolStreams::in() const { return nullptr; }
std::FILE* ProtocolStreams::out() const { return nullptr; }
void ProtocolStreams::forward_programs(std::function<void(std::string_view)>) {}
void ProtocolStreams::drain() {}
void ProtocolStreams::stop_forwarding() {}
