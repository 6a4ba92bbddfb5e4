// Character set on POSIX: setlocale and nl_langinfo(CODESET), the locale restored after.
#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <string>

#include "platform/charset.h"

std::string terminal_charset() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    std::string saved = current != nullptr ? current : "C";
    std::setlocale(LC_CTYPE, "");  // a locale not installed leaves the process in its own
    const char* set = nl_langinfo(CODESET);
    std::string charset = set != nullptr ? set : "";
    std::setlocale(LC_CTYPE, saved.c_str());
    return charset;
}

bool terminal_is_utf8() {
    const std::string set = terminal_charset();
    return strcasecmp(set.c_str(), "UTF-8") == 0 || strcasecmp(set.c_str(), "utf8") == 0;
}
