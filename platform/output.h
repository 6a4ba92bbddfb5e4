// The output of a run: one buffer before a sink, flushed after every write where the sink shows
// each at once (a terminal), block-buffered otherwise.
#pragma once

#include <cstddef>
#include <string_view>

class Output;

// Where a run's text goes: standard output by default (each system's own, which converts the
// script's code page to the terminal's set), or a sink of a front end's own (a test's memory,
// a debugger's output events, a browser's terminal). A sink receives the run's bytes as the
// script holds them, in its code page, in the order the run shows them.
class OutputSink {
  public:
    // Sends bytes of the run's text on their way; 0, or the errno of a write that failed, after
    // which the run sends nothing more.
    virtual int send(const char* data, size_t size) = 0;
    // Whether every write is to be shown at once (a terminal, a console, a debugger's console);
    // asked once, at the first write.
    virtual bool interactive() { return false; }
    // Text already in the terminal's character set, such as the script's name as typed. The
    // standard sinks send it unconverted past the buffer; any other sink takes it as run text.
    virtual void write_as_typed(Output& out, std::string_view text);
    // The screen is cleared (a run's start or newscreen): the text before it has been sent.
    // Standard output clears the terminal itself; another sink may show it as an event.
    virtual void screen_cleared() {}
    // Sends the buffer early (a trace keeps its place among the run's text): a failure is
    // not met here but where a run without the early send meets it (meet_failure).
    virtual int send_early(const char* data, size_t size) { return send(data, size); }
    // A failure of an early send, met where a run without it would have met it: on POSIX a
    // reader gone raises SIGPIPE there, as that run's write would.
    virtual void meet_failure(int) {}
    // Whether this is the process's standard output, which a trace on standard error may
    // share a file with.
    virtual bool standard() const { return false; }

  protected:
    ~OutputSink() = default;
};

// A run's output: its text goes through one buffer to its sink.
class Output {
  public:
    explicit Output(OutputSink& sink) : sink_(&sink) {}
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text);
    // The text and a line break, in one send on an interactive sink.
    void line(std::string_view text);
    // Text already in the terminal's character set (see OutputSink::write_as_typed).
    void write_as_typed(std::string_view text) { sink_->write_as_typed(*this, text); }
    // Called before every keyboard read, child process, screen clear and at the end of the
    // run. False when the output has failed, by this flush or earlier: a run then starts no
    // program, reads no key and writes no value, but ends.
    bool flush();
    // Sends what is pending now, so that text on another stream (a trace) keeps its place
    // among it. A send that fails here is recorded, but error() reports it, and later text is
    // dropped, only where the run would have met it without this call: when its buffer would
    // have filled, or at flush().
    void flush_early();
    // Flushes, then tells the sink the screen is cleared.
    void new_screen();
    // The errno of the first failed send, 0 while every send has succeeded. Once one has
    // failed, later output is dropped.
    int error() const { return error_; }
    OutputSink& sink() { return *sink_; }

    // For a sink's write_as_typed: counts size bytes as a run without early flushes buffers
    // them (false when they are to be dropped), and sends what the buffer holds.
    bool take(size_t size);
    void send_pending();
    // Hands bytes to the sink past the buffer; nothing once a send has failed. Trace text
    // pending goes first where both reach one file (platform/trace_output.h).
    void send(const char* data, size_t size);
    // The bytes the buffer holds, not yet sent.
    size_t pending() const { return used_; }
    // The result of a send the sink made itself: 0, or the errno of its failure.
    void record(int error) {
        if (error_ == 0) error_ = error;
    }
    // For a sink's write_as_typed: size bytes the sink writes itself through write_past
    // (which returns 0 or an errno), after what the buffer holds, counted as a run without
    // early flushes buffers them.
    template <class WritePast>
    void write_past_buffer(size_t size, WritePast write_past) {
        if (!take(size)) return;
        send_pending();
        if (error_ == 0) error_ = write_past();
    }

  private:
    static constexpr size_t capacity = 1 << 16;
    bool interactive() {
        if (interactive_ < 0) interactive_ = sink_->interactive() ? 1 : 0;
        return interactive_ == 1;
    }
    void meet_early_error();

    OutputSink* sink_;
    size_t used_ = 0;
    int error_ = 0;  // the errno of the first failed send
    int interactive_ = -1;
    // After an early flush: what a run without early flushes would hold now, and a failure
    // of the early flush that such a run has not met yet. Until it meets it, writes are
    // dropped as that run's buffer would be lost.
    size_t plain_used_ = 0;
    int early_error_ = 0;
    char buffer_[capacity];
};
