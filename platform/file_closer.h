// FileCloser: the files a run is done with, closed on a thread of their own.
#pragma once

#include <memory>

// The last close of a file that is gone from its folder (a value file replaced by a newer one)
// frees it, a fifth of the time of a replace; a closer does that on a worker thread, started
// when the first handle is handed over, so the run goes on meanwhile. Handles are handed over
// in batches (the worker is woken once a batch) and at most two batches are open at a time;
// settle() waits until every one is closed, so nothing that could see a file still open (a
// program, a watcher of the folder, a user) comes before that. Where the worker cannot be had
// (a system without threads, a thread that cannot be started), a handle is closed at once.
class FileCloser {
  public:
    // Handles held open at most (two batches): the room the run's other files must leave.
    static constexpr int most_open = 32;

    FileCloser();
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    ~FileCloser();  // settles, then ends the worker

    // Closes handle, now or later.
    void close(int handle);
    // Returns once every handle handed over is closed.
    void settle();

  private:
    struct State;
    std::unique_ptr<State> state_;  // none until the first handle
};
