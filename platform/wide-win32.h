// Text between the interpreter's bytes and the UTF-16 of the Windows API.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/folder.h"

// UTF-8 to UTF-16 and back; a broken sequence becomes U+FFFD.
std::wstring widen_utf8(std::string_view text);
std::string narrow_utf8(std::wstring_view text);

// True when text is well-formed UTF-8 (ASCII is).
bool is_utf8(std::string_view text);

// A file name as the interpreter holds it, for the file system: names from the command line
// are UTF-8, names from a script are bytes of its code page. Both agree on ASCII, and bytes
// of a DOS code page above 0x7F hardly ever form UTF-8, so UTF-8 is taken where the bytes are
// well-formed UTF-8 and the code page of the folder's entry elsewhere.
std::wstring wide_name(const Folder& folder, std::string_view name);
// The same name taken in the folder (Folder::at), whose own path is UTF-8.
std::wstring wide_path(const Folder& folder, std::string_view path);

// The console's output code page; the OEM code page when the process has no console.
UINT console_code_page();

// Why a call failed, as an errno value for messages: a full disk, a closed pipe, or EIO.
int errno_of(DWORD error);
