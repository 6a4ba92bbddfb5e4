// The debug adapter's standard streams on Windows: duplicated handles, pipes, a watching thread.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/protocol_streams.h"

struct ProtocolStreams::State {
    std::FILE* in = nullptr;
    std::FILE* out = nullptr;
    HANDLE programs = INVALID_HANDLE_VALUE;  // the reading end of the programs' output
    std::function<void(std::string_view)> forward;
    std::mutex reading;  // held while bytes are taken from the pipe and forwarded
    std::atomic<bool> stopping{false};
    std::thread thread;

    // Forwards what the pipe holds now; the caller holds reading. An anonymous pipe has no
    // reads that return at once, so only what PeekNamedPipe shows is read.
    void take_pending() {
        char buffer[4096];
        for (;;) {
            DWORD ready = 0;
            if (!PeekNamedPipe(programs, nullptr, 0, nullptr, &ready, nullptr) || ready == 0) {
                return;
            }
            DWORD got = 0;
            const DWORD want = ready < sizeof buffer ? ready : DWORD{sizeof buffer};
            if (!ReadFile(programs, buffer, want, &got, nullptr) || got == 0) return;
            forward(std::string_view(buffer, got));
        }
    }
    void watch() {
        while (!stopping) {
            {
                std::lock_guard<std::mutex> lock(reading);
                take_pending();
            }
            Sleep(10);
        }
    }
};

namespace {

// A handle of this process that no started program inherits, as a C stream.
std::FILE* kept_apart(DWORD which, int flags, const char* mode) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(which), GetCurrentProcess(), &copy, 0,
                         FALSE, DUPLICATE_SAME_ACCESS)) {
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(copy);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, mode);
    if (f == nullptr) _close(fd);
    return f;
}

}  // namespace

ProtocolStreams::ProtocolStreams() : state_(std::make_unique<State>()) {}

ProtocolStreams::~ProtocolStreams() {
    State& s = *state_;
    stop_forwarding();
    if (s.programs != INVALID_HANDLE_VALUE) CloseHandle(s.programs);
    // The protocol's streams stay open: a reader of the input may still be waiting in it, and
    // the process ends with the session.
    if (s.out != nullptr) std::fflush(s.out);
}

bool ProtocolStreams::take() {
    State& s = *state_;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE input_read = nullptr, input_write = nullptr, output_read = nullptr,
           output_write = nullptr;
    std::FILE* in = kept_apart(STD_INPUT_HANDLE, _O_RDONLY, "rb");
    std::FILE* out = in != nullptr ? kept_apart(STD_OUTPUT_HANDLE, _O_WRONLY, "wb") : nullptr;
    if (out == nullptr || !CreatePipe(&input_read, &input_write, &inherited, 0) ||
        !CreatePipe(&output_read, &output_write, &inherited, 0)) {
        for (HANDLE h : {input_read, input_write, output_read, output_write}) {
            if (h != nullptr) CloseHandle(h);
        }
        if (in != nullptr) std::fclose(in);
        if (out != nullptr) std::fclose(out);
        return false;
    }
    CloseHandle(input_write);
    SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
    // The C descriptors 0 and 1 and the system's standard handles both name the pipes.
    const int in_fd = _open_osfhandle(reinterpret_cast<intptr_t>(input_read), _O_RDONLY);
    const int out_fd = _open_osfhandle(reinterpret_cast<intptr_t>(output_write), _O_WRONLY);
    _dup2(in_fd, 0);
    _dup2(out_fd, 1);
    _close(in_fd);
    _close(out_fd);
    SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(0)));
    SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(1)));
    s.in = in;
    s.out = out;
    s.programs = output_read;
    return true;
}

std::FILE* ProtocolStreams::in() const { return state_->in; }
std::FILE* ProtocolStreams::out() const { return state_->out; }

void ProtocolStreams::forward_programs(std::function<void(std::string_view)> forward) {
    State& s = *state_;
    s.forward = std::move(forward);
    if (s.programs != INVALID_HANDLE_VALUE && !s.thread.joinable()) {
        s.thread = std::thread([&s] { s.watch(); });
    }
}

void ProtocolStreams::drain() {
    State& s = *state_;
    if (s.programs == INVALID_HANDLE_VALUE || !s.forward) return;
    std::lock_guard<std::mutex> lock(s.reading);
    s.take_pending();
}

void ProtocolStreams::stop_forwarding() {
    State& s = *state_;
    s.stopping = true;
    if (s.thread.joinable()) s.thread.join();
    s.forward = nullptr;
}
