// Character set on POSIX: setlocale and nl_langinfo(CODESET), the locale restored after.
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <string>

#include "platform/charset.h"

bool terminal_is_utf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = current != nullptr ? current : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* set = nl_langinfo(CODESET);
        utf8 = set != nullptr && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    return utf8;
}
