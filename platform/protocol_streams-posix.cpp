// The debug adapter's standard streams on POSIX: dup'ed descriptors, pipes, a poll thread.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <initializer_list>
#include <mutex>
#include <thread>

#include "platform/protocol_streams.h"

struct ProtocolStreams::State {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    int programs = -1;       // the reading end of the programs' standard output
    int stop[2] = {-1, -1};  // written to end the thread
    std::function<void(std::string_view)> forward;
    std::mutex reading;  // held while bytes are taken from the pipe and forwarded
    std::thread thread;

    // Forwards what the pipe holds now; the caller holds reading.
    void take_pending() {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(programs, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            forward(std::string_view(buffer, static_cast<size_t>(n)));
        }
    }
    void watch() {
        for (;;) {
            struct pollfd fds[2] = {{programs, POLLIN, 0}, {stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            std::lock_guard<std::mutex> lock(reading);
            take_pending();
        }
    }
};

namespace {

bool pipe_apart(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

void close_each(std::initializer_list<int> fds) {
    for (int fd : fds) {
        if (fd >= 0) ::close(fd);
    }
}

}  // namespace

ProtocolStreams::ProtocolStreams() : state_(std::make_unique<State>()) {}

ProtocolStreams::~ProtocolStreams() {
    State& s = *state_;
    stop_forwarding();
    for (int fd : {s.programs, s.stop[0], s.stop[1]}) {
        if (fd >= 0) ::close(fd);
    }
    // The protocol's streams stay open: a reader of the input may still be waiting in it, and
    // the process ends with the session.
    if (s.out != nullptr) std::fflush(s.out);
}

bool ProtocolStreams::take() {
    State& s = *state_;
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    const int in = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    const int out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (in >= 0 && out >= 0 && pipe_apart(input) && pipe_apart(output) && pipe_apart(s.stop)) {
        s.in = ::fdopen(in, "rb");
        if (s.in != nullptr) s.out = ::fdopen(out, "wb");
    }
    if (s.out == nullptr) {
        if (s.in != nullptr) std::fclose(s.in);
        close_each({s.in == nullptr ? in : -1, out, input[0], input[1], output[0], output[1],
                    s.stop[0], s.stop[1]});
        s.in = nullptr;
        s.stop[0] = s.stop[1] = -1;
        return false;
    }
    // Onto descriptors that are open, so neither fails.
    ::dup2(input[0], STDIN_FILENO);
    ::dup2(output[1], STDOUT_FILENO);
    close_each({input[0], input[1], output[1]});
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    s.programs = output[0];
    return true;
}

std::FILE* ProtocolStreams::in() const { return state_->in; }
std::FILE* ProtocolStreams::out() const { return state_->out; }

void ProtocolStreams::forward_programs(std::function<void(std::string_view)> forward) {
    State& s = *state_;
    s.forward = std::move(forward);
    if (s.programs >= 0 && !s.thread.joinable()) s.thread = std::thread([&s] { s.watch(); });
}

void ProtocolStreams::drain() {
    State& s = *state_;
    if (s.programs < 0 || !s.forward) return;
    std::lock_guard<std::mutex> lock(s.reading);
    s.take_pending();
}

void ProtocolStreams::stop_forwarding() {
    State& s = *state_;
    if (!s.thread.joinable()) return;
    const char stop = 0;
    while (::write(s.stop[1], &stop, 1) < 0 && errno == EINTR) {
    }
    s.thread.join();
    s.forward = nullptr;
}
