// The command line on Windows: the UTF-16 command line split as the C runtime splits it, in UTF-8.
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/arguments.h"
#include "platform/wide-win32.h"

char** command_line_arguments(int argc, char** argv) {
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return argv;
    if (count != argc) {  // the runtime split it otherwise: its own reading stands
        LocalFree(wide);
        return argv;
    }
    texts.clear();
    for (int i = 0; i < count; ++i) texts.push_back(narrow_utf8(wide[i]));
    LocalFree(wide);
    pointers.clear();
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers.data();
}
