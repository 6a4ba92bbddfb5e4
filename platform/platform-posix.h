// The state of a Platform on POSIX, shared by the *-posix.cpp bodies and by nothing else.
#pragma once

#include <iconv.h>
#include <signal.h>
#include <sys/types.h>

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/codepage_table.h"
#include "platform/keyboard_input.h"
#include "platform/output.h"
#include "platform/platform.h"

struct term;  // the terminfo description of a terminal

// Set by process_run around its vfork (files-posix.cpp): the child runs in the run's memory
// until its exec, with the run's handlers, and a signal that reaches it there only ends it, as
// it would end the program, leaving the run's files and trace to the run.
extern volatile sig_atomic_t starting_program;

// Standard output: file descriptor 1, in the terminal's set (output-posix.cpp).
struct StandardOutput final : OutputSink {
    explicit StandardOutput(Platform& owner) : entry(owner) {}
    Platform& entry;

    int send(const char* data, size_t size) override;
    bool standard() const override { return true; }
    bool interactive() override;
    void write_as_typed(Output& out, std::string_view text) override;
    void screen_cleared() override;  // console-posix.cpp
    int send_early(const char* data, size_t size) override;
    void meet_failure(int error) override;
    int write_all(const char* data, size_t size);
};

// Standard input, shared with the programs the run starts later (keyboard-posix.cpp).
// The browser's module reads the page's keyboard through it instead (keyboard-wasm.cpp).
struct KeyboardInput final : StandardInput {
    bool ended = false;
    int seekable = -1;  // -1 until first asked
    char block[128];
    ssize_t len = 0;
    ssize_t pos = 0;

    bool is_seekable();
    ssize_t read_some();
    int next_byte(Platform& entry) override;
    void give_back() override { --pos; }
    void finish() override;
};

// The terminal's clear sequence, looked up at the first clear (console-posix.cpp).
struct ClearLookup {
    bool looked_up = false;
    const char* sequence = nullptr;
    term* terminal = nullptr;  // the description the lookup loaded, which holds sequence
    term* outer = nullptr;     // the description current before it
    int handed = -1;  // a terminal handed over (client_terminal.h), cleared in place of /dev/tty

    ClearLookup() = default;
    ClearLookup(const ClearLookup&) = delete;
    ClearLookup& operator=(const ClearLookup&) = delete;
    ~ClearLookup();
};

// The conversion between the script's code page and the terminal's set (codepage-posix.cpp):
// every byte looked up in a table built when the code page is set, 0x00-0x7F as themselves.
struct Conversion : CodePageTable {
    iconv_t typed = reinterpret_cast<iconv_t>(-1);  // the terminal's set to UCS-4

    Conversion() = default;
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;
    ~Conversion();
};

// The umask, read at the first file that needs it: a process may change it between two
// entries (files-posix.cpp).
struct CreationMask {
    bool known = false;
    mode_t mask = 0;
};

struct PlatformState {
    explicit PlatformState(Platform& owner) : output(owner), keys(owner) {}
    StandardOutput output;
    KeyboardInput keyboard;
    StandardKeyboard keys;
    ClearLookup console;
    Conversion codepage;
    CreationMask creation;
};
