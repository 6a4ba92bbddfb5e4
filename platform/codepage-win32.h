// The script's code page on Windows, as the console's UTF-16 calls need it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

class Platform;

// The code page the entry's script bytes are read in: the one given to codepage_start, else
// the console's output code page (also for no entry).
UINT script_code_page(const Platform* entry);

// Text of the entry's code page in UTF-16, for the console. The view is of a buffer of the
// entry that lives until the next call.
std::wstring_view codepage_to_wide(Platform& entry, std::string_view text);
// The same as a string of its own; for no entry, text of the console's code page.
std::wstring codepage_text_to_wide(const Platform* entry, std::string_view text);

// A typed UTF-16 character as the entry's code page stores it; '?' where it has none.
char codepage_from_wide(Platform& entry, wchar_t ch);
