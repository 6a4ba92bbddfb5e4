// The state of a Platform on Windows, shared by the *-win32.cpp bodies and by nothing else.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/output_sink.h"
#include "platform/platform.h"

// Standard output: one buffer, for the console or a file or pipe (output-win32.cpp).
struct StandardOutput : OutputBuffer {
    int console = -1;  // -1 until first asked

    bool is_console();
    void fail();
    void write_bytes(const char* data, size_t size);
    void write_wide(std::wstring_view text);
};

enum class InputKind { unknown, console, file, other };

// Standard input, shared with the programs the run starts later (keyboard-win32.cpp).
struct KeyboardInput {
    bool ended = false;
    InputKind kind = InputKind::unknown;
    char block[128];
    DWORD len = 0;
    DWORD pos = 0;
    wchar_t typed[256];  // what the console handed over of a typed line
    DWORD typed_len = 0;
    DWORD typed_pos = 0;

    InputKind input_kind();
    int next_from_console();
    int next_from_stream();
    int next();
    void give_back() { --pos; }  // the byte next() returned last, delivered again
    void finish();
};

// The conversion between the script's code page and the console's (codepage-win32.cpp).
struct Conversion {
    // The most bytes of one character in the console's set (UTF-8 needs 4).
    static constexpr size_t form_size = 4;

    bool active = false;        // the script's page differs from the console's
    UINT script_page = 0;       // 0: the console's, asked at each use
    UINT console_page = 0;      // the console's when the code page was set
    wchar_t wide[256];          // each byte of the script's page as UTF-16
    char form[256][form_size];  // each byte as the console's set writes it
    unsigned char length[256];
    char pending[form_size];  // the typed bytes of a character not yet complete
    size_t pending_length = 0;
    std::string shown;
    std::wstring shown_wide;
};

struct PlatformState {
    StandardOutput output;
    KeyboardInput keyboard;
    Conversion codepage;
};

// The state of the Platform made last and not yet destroyed; null when there is none, and then
// no platform call but the process's start-up may be made.
extern PlatformState* current_platform;

inline PlatformState& platform_state() { return *current_platform; }
