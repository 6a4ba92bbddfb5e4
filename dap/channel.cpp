// DapChannel: frames read by a thread into a queue; responses and events numbered as sent.
#include "dap/channel.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "lsp/json_rpc.h"

using nlohmann::json;

struct DapChannel::Shared {
    Shared(std::FILE* in, std::FILE* out) : rpc(in, out) {}

    JsonRpcStream rpc;
    std::mutex queue_lock;
    std::condition_variable arrived;
    std::deque<json> queue;
    bool ended = false;
    std::atomic<bool> interrupted{false};
    std::mutex send_lock;
    int64_t seq = 0;

    int64_t send(json message) {
        std::lock_guard<std::mutex> lock(send_lock);
        message["seq"] = ++seq;
        rpc.write(message);
        return seq;
    }
    void read_all();
};

namespace {

// The request's seq and command as it gave them; a request with none, or with the wrong
// kind, is answered with 0 and "", so that a malformed message still gets its response.
json reply_to(const json& request, bool success) {
    const bool object = request.is_object();
    const bool seq = object && request.contains("seq") && request["seq"].is_number_integer();
    const bool command = object && request.contains("command") && request["command"].is_string();
    return {{"type", "response"},
            {"request_seq", seq ? request["seq"] : json(0)},
            {"success", success},
            {"command", command ? request["command"] : json("")}};
}

json refusal(const json& request, const std::string& message) {
    json response = reply_to(request, false);
    response["message"] = message;
    response["body"] = {{"error", {{"id", 1}, {"format", message}}}};
    return response;
}

}  // namespace

// A frame that holds no message is answered here: the session only sees messages.
void DapChannel::Shared::read_all() {
    for (bool reading = true; reading;) {
        Frame frame = rpc.read();
        switch (frame.kind) {
            case Frame::Kind::message:
                break;
            case Frame::Kind::not_json:
                send(refusal(json(), "the message is not JSON"));
                continue;
            case Frame::Kind::too_large:
                send(refusal(json(), "a message of " + std::to_string(frame.length) +
                                         " bytes skipped: over the limit of " +
                                         std::to_string(JsonRpcStream::body_limit) + " bytes"));
                continue;
            case Frame::Kind::broken:
                std::fprintf(stderr, "talvero: debug adapter: cannot read on: %s\n",
                             frame.why.c_str());
                reading = false;
                break;
            case Frame::Kind::ended:
                reading = false;
                break;
        }
        std::lock_guard<std::mutex> lock(queue_lock);
        if (reading) {
            queue.push_back(std::move(frame.message));
        } else {
            ended = true;
        }
        arrived.notify_all();
    }
}

DapChannel::DapChannel(std::FILE* in, std::FILE* out)
    : shared_(std::make_shared<Shared>(in, out)) {}

DapChannel::~DapChannel() = default;

void DapChannel::start() {
    // Left to end with the process when the session ends first: it holds what it uses.
    std::thread([shared = shared_] { shared->read_all(); }).detach();
}

std::optional<json> DapChannel::next(bool wait) {
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.queue_lock);
    if (wait) {
        s.arrived.wait(lock, [&s] { return !s.queue.empty() || s.ended || s.interrupted; });
    }
    if (s.queue.empty()) return std::nullopt;
    json message = std::move(s.queue.front());
    s.queue.pop_front();
    return message;
}

std::optional<json> DapChannel::next_within(int timeout_ms) {
    Shared& s = *shared_;
    std::unique_lock<std::mutex> lock(s.queue_lock);
    s.arrived.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                       [&s] { return !s.queue.empty() || s.ended || s.interrupted; });
    if (s.queue.empty()) return std::nullopt;
    json message = std::move(s.queue.front());
    s.queue.pop_front();
    return message;
}

void DapChannel::interrupt() {
    Shared& s = *shared_;
    std::lock_guard<std::mutex> lock(s.queue_lock);
    s.interrupted = true;
    s.arrived.notify_all();
}

// Asked between two commands of a run: a load, and a write only when there is one.
bool DapChannel::take_interrupt() {
    std::atomic<bool>& interrupted = shared_->interrupted;
    return interrupted.load(std::memory_order_relaxed) && interrupted.exchange(false);
}

bool DapChannel::ended() {
    Shared& s = *shared_;
    std::lock_guard<std::mutex> lock(s.queue_lock);
    return s.ended && s.queue.empty();
}

void DapChannel::respond(const json& request, const json& body) {
    json response = reply_to(request, true);
    if (!body.is_null()) response["body"] = body;
    shared_->send(std::move(response));
}

void DapChannel::refuse(const json& request, const std::string& message) {
    shared_->send(refusal(request, message));
}

int64_t DapChannel::request(const std::string& command, const json& arguments) {
    return shared_->send({{"type", "request"}, {"command", command}, {"arguments", arguments}});
}

void DapChannel::event(const std::string& name, const json& body) {
    json message = {{"type", "event"}, {"event", name}};
    if (!body.is_null()) message["body"] = body;
    shared_->send(std::move(message));
}
