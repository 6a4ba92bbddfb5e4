// The standard streams of a debug adapter: its protocol on them, the run's programs kept off.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

// The protocol moved onto descriptors of its own, which no started program inherits; in the
// place of standard input the reading end of a pipe whose writing end is closed (a program
// reads the end of its input at once), in the place of standard output the writing end of a
// pipe the adapter reads. Standard error is left as it is.
class ProtocolStreams {
  public:
    ProtocolStreams();
    ~ProtocolStreams();
    ProtocolStreams(const ProtocolStreams&) = delete;
    ProtocolStreams& operator=(const ProtocolStreams&) = delete;

    // False, with nothing changed, when the descriptors cannot be had.
    bool take();
    std::FILE* in() const;
    std::FILE* out() const;
    // What programs write to standard output goes to forward as it comes, from a thread of
    // its own, and from the calling thread in drain(); one call of forward never overlaps
    // another.
    void forward_programs(std::function<void(std::string_view)> forward);
    // Returns once every byte written so far by programs that have ended is forwarded.
    void drain();
    // Ends the forwarding thread: forward is not called again.
    void stop_forwarding();

    struct State;

  private:
    std::unique_ptr<State> state_;
};
