// The debug console: a run's screen as output events, its keyboard as lines typed in the client.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/output.h"

// The run's bytes as UTF-8 output events: converted from the code page when there is one, else
// sent as they are, a character cut between two sends held back until it is whole.
class ConsoleOutput final : public OutputSink {
  public:
    using Send = std::function<void(const std::string& text)>;
    ConsoleOutput(std::string codepage, Send send)
        : codepage_(std::move(codepage)), send_(std::move(send)) {}

    int send(const char* data, size_t size) override;
    bool interactive() override { return true; }
    // The name as typed is UTF-8 already, as the client gave it.
    void write_as_typed(Output& out, std::string_view text) override;
    void screen_cleared() override;
    // Sends a character held back; at the end of the run.
    void finish();

  private:
    std::string codepage_;
    Send send_;
    std::string held_;  // the start of a UTF-8 character the next send completes
    bool at_line_start_ = true;
};

// The keyboard of the client's terminal (standard input in its place): each byte is waited for
// by wait, which answers the client meanwhile and may end the read by throwing. Once the
// input has ended nothing is waited for.
class TerminalInput final : public KeyboardSource {
  public:
    using Wait = std::function<void()>;
    explicit TerminalInput(Wait wait) : wait_(std::move(wait)) {}
    // The source that reads the terminal: the run's standard keyboard.
    void read_from(KeyboardSource& keys) { keys_ = &keys; }

    int next() override;
    void finish() override { keys_->finish(); }

  private:
    Wait wait_;
    KeyboardSource* keys_ = nullptr;
    bool ended_ = false;
};

// Typed lines, handed in whole with their line end; wait is asked for the next line when the
// run reads past the last one, and returns false once there will be none. A Ctrl-Z ends the
// input, as on DOS.
class ConsoleInput final : public KeyboardSource {
  public:
    using Wait = std::function<bool(std::string& line)>;
    explicit ConsoleInput(Wait wait) : wait_(std::move(wait)) {}

    int next() override;

  private:
    Wait wait_;
    std::string typed_;
    size_t taken_ = 0;
    bool ended_ = false;
};
