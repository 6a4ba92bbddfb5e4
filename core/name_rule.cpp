// The 8-character rule of names, by bytes of a code page or whole UTF-8 sequences.
#include "core/name_rule.h"

#include "platform/utf8.h"

std::string_view name_first_characters(std::string_view name, NameEncoding encoding) {
    if (encoding == NameEncoding::code_page) return name.substr(0, name_characters);
    size_t end = 0;
    for (size_t seen = 0; seen < name_characters && end < name.size(); ++seen) {
        const size_t n = utf8_sequence(name.substr(end));
        end += n == 0 ? 1 : n;
    }
    return name.substr(0, end);
}
