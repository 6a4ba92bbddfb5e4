// The client's terminal on POSIX: a Unix socket in a folder only this user may enter, the
// terminal's descriptors passed over it, the peer's user checked by the kernel's word.
#include "platform/client_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/input_wait-posix.h"
#include "platform/platform-posix.h"

namespace {

constexpr size_t token_length = 32;  // hex digits: 128 random bits
constexpr int handed_count = 4;      // standard input, output, error, and the terminal
constexpr size_t hand_over_limit = 4096;
constexpr char interrupt_byte = 'i';  // what the process in the terminal sends for a Ctrl-C

// The terminal's process's connection, for its Ctrl-C handler.
volatile sig_atomic_t adapter_socket = -1;

void send_interrupt(int) {
    const int saved = errno;
    const char byte = interrupt_byte;
    [[maybe_unused]] ssize_t n = ::send(adapter_socket, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    errno = saved;
}

void close_fd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The other end of the socket runs as this user.
bool same_user(int socket) {
    struct ucred peer;
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::geteuid();
}

// Compared whole, however early they differ.
bool same_token(const std::string& given, const std::string& token) {
    if (given.size() != token.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < token.size(); ++i) {
        differ |= static_cast<unsigned char>(given[i] ^ token[i]);
    }
    return differ == 0;
}

// A terminal's name as terminfo looks it up: letters, digits and . _ + - only; any other is
// taken as no name (the ANSI clear).
bool terminal_name(const std::string& name) {
    return name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '+' || c == '-';
           });
}

// A message of one part, text, with room for the descriptors of fds.
struct DescriptorMessage {
    struct iovec part;
    alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int) * handed_count)];
    struct msghdr header;

    DescriptorMessage(char* text, size_t size) : part{text, size} {
        std::memset(control, 0, sizeof control);
        std::memset(&header, 0, sizeof header);
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

bool socket_address(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace

struct ClientTerminal::State {
    std::string folder;   // the rendezvous, while it stands
    std::string address;  // its socket
    std::string token;
    int listening = -1;
    int connection = -1;  // to the process in the terminal, once it has handed it over
    int handed[handed_count] = {-1, -1, -1, -1};
    int saved[3] = {-1, -1, -1};  // the standard streams while the terminal stands in
    std::string term;
    bool had_term = false;
    std::string outer_term;
    bool taken = false;
    std::thread watcher;          // of Ctrl-Cs on the connection
    int stop_watching[2] = {-1, -1};

    void watch(const std::function<void()>& interrupted);
    void end_watching();
    void remove_rendezvous() {
        close_fd(listening);
        if (!address.empty()) ::unlink(address.c_str());
        if (!folder.empty()) ::rmdir(folder.c_str());
        address.clear();
        folder.clear();
    }
    bool take_hand_over(int socket);
};

// The token and TERM, a line each, with the four descriptors; anything else is refused.
bool ClientTerminal::State::take_hand_over(int socket) {
    std::string text;
    int fds[handed_count];
    int got = 0;
    bool cut = false;
    while (std::count(text.begin(), text.end(), '\n') < 2 && text.size() < hand_over_limit &&
           descriptor_waiting(socket, 2000)) {
        char buffer[512];
        DescriptorMessage received(buffer, sizeof buffer);
        struct msghdr& message = received.header;
        const ssize_t n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (struct cmsghdr* h = CMSG_FIRSTHDR(&message); h != nullptr;
             h = CMSG_NXTHDR(&message, h)) {
            if (h->cmsg_level != SOL_SOCKET || h->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (h->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(h) + i * sizeof(int), sizeof fd);
                if (got < handed_count) {
                    fds[got++] = fd;
                } else {
                    cut = true;
                    ::close(fd);
                }
            }
        }
        if ((message.msg_flags & MSG_CTRUNC) != 0) cut = true;
        text.append(buffer, static_cast<size_t>(n));
    }
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    const bool proved = !cut && got == handed_count && second == text.size() - 1 &&
                        same_token(text.substr(0, first), token);
    if (!proved) {
        for (int i = 0; i < got; ++i) ::close(fds[i]);
        return false;
    }
    std::copy(fds, fds + handed_count, handed);
    term = text.substr(first + 1, second - first - 1);
    if (!terminal_name(term)) term.clear();
    connection = socket;
    return true;
}

void ClientTerminal::State::watch(const std::function<void()>& interrupted) {
    for (;;) {
        struct pollfd fds[2] = {{connection, POLLIN, 0}, {stop_watching[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        char bytes[64];
        const ssize_t n = ::recv(connection, bytes, sizeof bytes, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // the process in the terminal is gone
        if (std::find(bytes, bytes + n, interrupt_byte) != bytes + n) interrupted();
    }
}

void ClientTerminal::State::end_watching() {
    if (watcher.joinable()) {
        const char stop = 0;
        while (::write(stop_watching[1], &stop, 1) < 0 && errno == EINTR) {
        }
        watcher.join();
    }
    close_fd(stop_watching[0]);
    close_fd(stop_watching[1]);
}

ClientTerminal::ClientTerminal() : state_(std::make_unique<State>()) {}

ClientTerminal::~ClientTerminal() {
    release(-1);
    state_->remove_rendezvous();
}

bool ClientTerminal::open(std::string& why) {
    State& s = *state_;
    unsigned char random[token_length / 2];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        why = std::string("no random token: ") + std::strerror(errno);
        return false;
    }
    static const char hex[] = "0123456789abcdef";
    for (unsigned char b : random) {
        s.token += hex[b >> 4];
        s.token += hex[b & 15];
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    folder += "/talvero-terminal-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {  // a folder of mode 0700
        why = std::string("no temporary folder: ") + std::strerror(errno);
        return false;
    }
    s.folder = folder;
    s.address = folder + "/socket";
    sockaddr_un address;
    if (!socket_address(s.address, address)) {
        why = "the temporary folder's name is too long for a socket";
        s.remove_rendezvous();
        return false;
    }
    s.listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s.listening < 0 ||
        ::bind(s.listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(s.listening, 4) != 0) {
        why = std::string("no socket: ") + std::strerror(errno);
        s.remove_rendezvous();
        return false;
    }
    return true;
}

std::pair<std::string, std::string> ClientTerminal::environment() const {
    return {client_terminal_variable, state_->token + ":" + state_->address};
}

bool ClientTerminal::accept(int timeout_ms, const std::function<bool()>& go_on,
                            std::string& why) {
    State& s = *state_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    bool handed = false;
    while (!handed && s.listening >= 0 && std::chrono::steady_clock::now() < deadline &&
           go_on()) {
        if (!descriptor_waiting(s.listening, 100)) continue;
        int connection = ::accept4(s.listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        handed = same_user(connection) && s.take_hand_over(connection);
        if (!handed) ::close(connection);
    }
    s.remove_rendezvous();
    if (!handed) why = "it did not connect within " + std::to_string(timeout_ms / 1000) + " seconds";
    return handed;
}

void ClientTerminal::take_standard_streams() {
    State& s = *state_;
    if (s.taken || s.connection < 0) return;
    for (int fd = 0; fd < 3; ++fd) s.saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    for (int fd = 0; fd < 3; ++fd) ::dup2(s.handed[fd], fd);
    // The run's programs see the terminal they run in, as the clear does.
    const char* outer = std::getenv("TERM");
    s.had_term = outer != nullptr;
    s.outer_term = outer != nullptr ? outer : "";
    if (s.term.empty()) {
        ::unsetenv("TERM");
    } else {
        ::setenv("TERM", s.term.c_str(), 1);
    }
    s.taken = true;
}

void ClientTerminal::clear_through(Platform& entry) const {
    entry.state().console.handed = state_->handed[handed_count - 1];
}

void ClientTerminal::watch_interrupts(std::function<void()> interrupted) {
    State& s = *state_;
    if (s.connection < 0 || s.watcher.joinable() || ::pipe2(s.stop_watching, O_CLOEXEC) != 0) {
        return;
    }
    s.watcher = std::thread([&s, interrupted = std::move(interrupted)] { s.watch(interrupted); });
}

bool ClientTerminal::typed(int timeout_ms) const {
    return state_->handed[0] >= 0 && descriptor_waiting(state_->handed[0], timeout_ms);
}

void ClientTerminal::release(int status) {
    State& s = *state_;
    s.end_watching();
    if (s.taken) {
        for (int fd = 0; fd < 3; ++fd) {
            if (s.saved[fd] >= 0) ::dup2(s.saved[fd], fd);
            close_fd(s.saved[fd]);
        }
        if (s.had_term) {
            ::setenv("TERM", s.outer_term.c_str(), 1);
        } else {
            ::unsetenv("TERM");
        }
        s.taken = false;
    }
    if (s.connection >= 0 && status >= 0) {
        const std::string line = std::to_string(status) + "\n";
        [[maybe_unused]] ssize_t n = ::send(s.connection, line.data(), line.size(), MSG_NOSIGNAL);
    }
    close_fd(s.connection);
    for (int& fd : s.handed) close_fd(fd);
}

int hand_terminal_to_adapter(const std::string& variable) {
    const auto fail = [](const std::string& why) {
        std::fprintf(stderr, "talvero: the debugger's terminal cannot reach its debug adapter: %s\n",
                     why.c_str());
        return 1;
    };
    const size_t colon = variable.find(':');
    sockaddr_un address;
    if (colon != token_length || !socket_address(variable.substr(colon + 1), address)) {
        return fail(std::string(client_terminal_variable) + " is not a token and a socket");
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0 ||
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return fail(std::strerror(errno));
    }
    if (!same_user(socket)) return fail("its socket is another user's");
    const int tty = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    const int fds[handed_count] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO,
                                   tty >= 0 ? tty : STDOUT_FILENO};
    const char* term = std::getenv("TERM");
    std::string text = variable.substr(0, colon) + "\n" + (term != nullptr ? term : "") + "\n";
    DescriptorMessage sending(text.data(), text.size());
    struct msghdr& message = sending.header;
    struct cmsghdr* h = CMSG_FIRSTHDR(&message);
    h->cmsg_level = SOL_SOCKET;
    h->cmsg_type = SCM_RIGHTS;
    h->cmsg_len = CMSG_LEN(sizeof fds);
    std::memcpy(CMSG_DATA(h), fds, sizeof fds);
    ssize_t sent = 0;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (tty >= 0) ::close(tty);
    if (sent != static_cast<ssize_t>(text.size())) return fail(std::strerror(errno));
    // A Ctrl-C breaks into the debugger, which keeps the run; this process stays to report
    // its end.
    adapter_socket = socket;
    struct sigaction on_interrupt;
    std::memset(&on_interrupt, 0, sizeof on_interrupt);
    on_interrupt.sa_handler = send_interrupt;
    sigemptyset(&on_interrupt.sa_mask);
    ::sigaction(SIGINT, &on_interrupt, nullptr);
    ::signal(SIGQUIT, SIG_IGN);
    std::string status;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(socket, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || status.size() > 16) break;
        status.append(buffer, static_cast<size_t>(n));
    }
    if (status.empty() || status.back() != '\n') {
        std::fputs("talvero: the debug adapter ended before its run did\n", stderr);
        return 1;
    }
    return std::atoi(status.c_str()) & 0xFF;
}
