// DapChannel: frames read by a thread into a queue; responses and events numbered as sent.
#include "dap/channel.h"

using nlohmann::json;

DapChannel::~DapChannel() {
    // The reader blocks in a read of the protocol's input, which only the client ends; a
    // session that ends first leaves it to end with the process.
    if (reader_.joinable()) reader_.detach();
}

void DapChannel::start() {
    reader_ = std::thread([this] { read_all(); });
}

// A frame that holds no message is answered here: the session only sees messages.
void DapChannel::read_all() {
    for (bool reading = true; reading;) {
        Frame frame = rpc_.read();
        switch (frame.kind) {
            case Frame::Kind::message:
                break;
            case Frame::Kind::not_json:
                refuse(json(), "the message is not JSON");
                continue;
            case Frame::Kind::too_large:
                refuse(json(), "a message of " + std::to_string(frame.length) +
                                   " bytes skipped: over the limit of " +
                                   std::to_string(JsonRpcStream::body_limit) + " bytes");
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
        std::lock_guard<std::mutex> lock(queue_lock_);
        if (reading) {
            queue_.push_back(std::move(frame.message));
        } else {
            ended_ = true;
        }
        arrived_.notify_all();
    }
}

std::optional<json> DapChannel::next(bool wait) {
    std::unique_lock<std::mutex> lock(queue_lock_);
    if (wait) arrived_.wait(lock, [this] { return !queue_.empty() || ended_; });
    if (queue_.empty()) return std::nullopt;
    json message = std::move(queue_.front());
    queue_.pop_front();
    return message;
}

bool DapChannel::ended() {
    std::lock_guard<std::mutex> lock(queue_lock_);
    return ended_ && queue_.empty();
}

void DapChannel::send(json message) {
    std::lock_guard<std::mutex> lock(send_lock_);
    message["seq"] = ++seq_;
    rpc_.write(message);
}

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

}  // namespace

void DapChannel::respond(const json& request, const json& body) {
    json response = reply_to(request, true);
    if (!body.is_null()) response["body"] = body;
    send(std::move(response));
}

void DapChannel::refuse(const json& request, const std::string& message) {
    json response = reply_to(request, false);
    response["message"] = message;
    response["body"] = {{"error", {{"id", 1}, {"format", message}}}};
    send(std::move(response));
}

void DapChannel::event(const std::string& name, const json& body) {
    json message = {{"type", "event"}, {"event", name}};
    if (!body.is_null()) message["body"] = body;
    send(std::move(message));
}
