// FileCloser on POSIX: a worker thread that closes the handles handed to it, a batch a wake.
#include "platform/file_closer.h"

#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

constexpr int batch_size = FileCloser::most_open / 2;

struct Batch {
    int handles[batch_size];
    int count = 0;
    void close_all() {
        for (int i = 0; i < count; ++i) ::close(handles[i]);
        count = 0;
    }
};

}  // namespace

struct FileCloser::State {
    Batch gathering;  // the run's own: not yet handed over

    std::mutex mutex;
    std::condition_variable handed_over;  // the worker waits here for a batch, or the end
    std::condition_variable closed;       // and the run for the worker's batch to be closed
    Batch handed;                         // under mutex: the worker's to close
    bool closing = false;                 // under mutex: the worker is closing a batch
    bool ending = false;                  // under mutex
    std::thread worker;
    bool started = false;

    void work();
    bool start();
    void hand_over();
};

void FileCloser::State::work() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        handed_over.wait(lock, [this] { return ending || handed.count > 0; });
        if (handed.count == 0) return;
        Batch taken = handed;
        handed.count = 0;
        closing = true;
        lock.unlock();
        taken.close_all();
        lock.lock();
        closing = false;
        closed.notify_all();
    }
}

// The worker takes no signal: SIGINT, SIGTERM and SIGHUP reach the run's own thread, whose
// handlers remove its temporary file, and a stop or a fault is the run's.
bool FileCloser::State::start() {
    sigset_t all, before;
    sigfillset(&all);
    if (::pthread_sigmask(SIG_SETMASK, &all, &before) != 0) return false;
    try {
        worker = std::thread([this] { work(); });
        started = true;
    } catch (const std::system_error&) {
        started = false;
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

// Waits for the batch before to be closed: at most two are ever open.
void FileCloser::State::hand_over() {
    if (!started && !start()) {
        gathering.close_all();
        return;
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        closed.wait(lock, [this] { return handed.count == 0 && !closing; });
        handed = gathering;
    }
    gathering.count = 0;
    handed_over.notify_one();
}

FileCloser::FileCloser() = default;

FileCloser::~FileCloser() {
    if (!state_) return;
    settle();
    if (!state_->started) return;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->ending = true;
    }
    state_->handed_over.notify_one();
    state_->worker.join();
}

void FileCloser::close(int handle) {
    if (!state_) state_ = std::make_unique<State>();
    Batch& gathering = state_->gathering;
    gathering.handles[gathering.count++] = handle;
    if (gathering.count == batch_size) state_->hand_over();
}

// The handles not handed over yet are closed here: a wake and a wait would cost more.
void FileCloser::settle() {
    if (!state_) return;
    state_->gathering.close_all();
    if (!state_->started) return;
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->closed.wait(lock, [this] { return state_->handed.count == 0 && !state_->closing; });
}
