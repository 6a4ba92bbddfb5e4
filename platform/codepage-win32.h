// The script's code page on Windows, as the console's UTF-16 calls need it.
#pragma once

#include <windows.h>

#include <string_view>

// The code page the script's bytes are read in: the one given to codepage_start, else the
// console's output code page.
UINT script_code_page();

// Text of the script's code page in UTF-16, for the console. The view is of a buffer that
// lives until the next call.
std::wstring_view codepage_to_wide(std::string_view text);

// A typed UTF-16 character as the script's code page stores it; '?' where it has none.
char codepage_from_wide(wchar_t ch);
