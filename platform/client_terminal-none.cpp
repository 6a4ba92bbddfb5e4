// The client's terminal where the system has no way to hand one over (Windows, the browser):
// the debug console serves.
#include "platform/client_terminal.h"

#include <cstdio>

struct ClientTerminal::State {};

ClientTerminal::ClientTerminal() : state_(std::make_unique<State>()) {}
ClientTerminal::~ClientTerminal() = default;

bool ClientTerminal::open(std::string& why) {
    why = "this system's debug adapter takes no terminal of the client's";
    return false;
}

std::pair<std::string, std::string> ClientTerminal::environment() const { return {}; }

bool ClientTerminal::accept(int, const std::function<bool()>&, std::string& why) {
    why = "this system's debug adapter takes no terminal of the client's";
    return false;
}

void ClientTerminal::take_standard_streams() {}
void ClientTerminal::clear_through(Platform&) const {}
void ClientTerminal::watch_interrupts(std::function<void()>) {}
bool ClientTerminal::typed(int) const { return false; }
void ClientTerminal::release(int) {}

int hand_terminal_to_adapter(const std::string&) {
    std::fputs("talvero: the debugger's terminal cannot reach its debug adapter: this system's "
               "debug adapter takes no terminal of the client's\n",
               stderr);
    return 1;
}
