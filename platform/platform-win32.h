// The state of a Platform on Windows, shared by the *-win32.cpp bodies and by nothing else.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage_table.h"
#include "platform/keyboard_input.h"
#include "platform/output.h"
#include "platform/platform.h"

// Standard output: the console, or a file or pipe in the console's set (output-win32.cpp).
struct StandardOutput final : OutputSink {
    explicit StandardOutput(Platform& owner) : entry(owner) {}
    Platform& entry;
    int console = -1;  // -1 until first asked

    int send(const char* data, size_t size) override;
    bool interactive() override { return is_console(); }
    bool standard() const override { return true; }
    void write_as_typed(Output& out, std::string_view text) override;
    void screen_cleared() override;  // console-win32.cpp
    bool is_console();
    int write_bytes(const char* data, size_t size);
    int write_wide(std::wstring_view text);
};

enum class InputKind { unknown, console, file, other };

// Standard input, shared with the programs the run starts later (keyboard-win32.cpp).
struct KeyboardInput final : StandardInput {
    bool ended = false;
    InputKind kind = InputKind::unknown;
    char block[128];
    DWORD len = 0;
    DWORD pos = 0;
    wchar_t typed[256];  // what the console handed over of a typed line
    DWORD typed_len = 0;
    DWORD typed_pos = 0;

    InputKind input_kind();
    int next_from_console(Platform& entry);
    int next_from_stream();
    int next_byte(Platform& entry) override;
    void give_back() override { --pos; }
    // The console's characters are converted into the code page as they are read.
    bool converts(Platform& entry) override;
    void finish() override;
};

// The conversion between the script's code page and the console's (codepage-win32.cpp).
// Active when the script's page differs from the console's; forms are each byte as the
// console's set writes it.
struct Conversion : CodePageTable {
    UINT script_page = 0;   // 0: the console's, asked at each use
    UINT console_page = 0;  // the console's when the code page was set
    wchar_t wide[256];      // each byte of the script's page as UTF-16
    std::wstring shown_wide;
};

struct PlatformState {
    explicit PlatformState(Platform& owner) : output(owner), keys(owner) {}
    StandardOutput output;
    KeyboardInput keyboard;
    StandardKeyboard keys;
    Conversion codepage;
};
