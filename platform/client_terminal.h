// A terminal of a debugger's client: a process the client starts there hands it to the adapter.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Platform;

// The environment variable that names the adapter to a process started in the client's
// terminal: a token, a colon, then the address only this user can reach.
constexpr const char* client_terminal_variable = "TALVERO_DAP_TERMINAL";

// The adapter's side. The rendezvous is a socket in a folder of its own that only this user
// may enter; the process in the terminal proves itself with the token of the environment and
// must run as the same user, then hands over its standard input, output and error and its
// terminal, and waits for the status of the run it served as the screen and keyboard of.
class ClientTerminal {
  public:
    ClientTerminal();
    ~ClientTerminal();  // the streams given back and the rendezvous removed, if still there
    ClientTerminal(const ClientTerminal&) = delete;
    ClientTerminal& operator=(const ClientTerminal&) = delete;

    // Opens the rendezvous: false, with why, where the system has none or it cannot be made.
    bool open(std::string& why);
    // The variable and its value for the process the client starts.
    std::pair<std::string, std::string> environment() const;
    // Waits at most timeout_ms for the process to hand its terminal over, asking go_on between
    // short waits; anything that connects without proving itself is refused and the wait goes
    // on. The rendezvous is removed either way. False, with why, when none came.
    bool accept(int timeout_ms, const std::function<bool()>& go_on, std::string& why);
    // The terminal in place of the standard streams (and its TERM), for a run and the programs
    // it starts, until release.
    void take_standard_streams();
    // Clears of entry's screen go to the terminal.
    void clear_through(Platform& entry) const;
    // A Ctrl-C in the terminal calls interrupted, from a thread of its own, until release.
    void watch_interrupts(std::function<void()> interrupted);
    // Whether typed bytes are waiting on the terminal, waiting at most timeout_ms for them.
    bool typed(int timeout_ms) const;
    // The standard streams given back; the process in the terminal is told status and ends.
    void release(int status);

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// The process in the client's terminal: hands the terminal to the adapter the variable
// names, then waits until the adapter is done with it, telling it of each Ctrl-C. Its exit
// status is the run's; 1 when the adapter cannot be reached (said on standard error) or ends
// without one.
int hand_terminal_to_adapter(const std::string& variable);
