// The note after a failed run: where to look, in the words of the command line.
#include "cmd/failure_note.h"

#include <vector>

#include "core/script_lookup.h"
#include "platform/files.h"

namespace {

// The name as a shell takes it back: in single quotes unless it is plain, and after "--"
// when it would read as an option.
std::string as_argument(const std::string& name) {
    const bool plain = !name.empty() && name.find_first_not_of(
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789._/+-,:@%=") == std::string::npos;
    std::string quoted = plain ? name : "'";
    if (!plain) {
        for (char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted += "'";
    }
    return name[0] == '-' ? "-- " + quoted : quoted;
}

// "A", "A and B", "A, B and C".
std::string listed(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
        list += names[i];
    }
    return list;
}

}  // namespace

std::string failure_note(const RunOptions& options, const Interpreter::Failure& failure) {
    const std::string& name = options.script_arg;
    if (!failure.failed || name.empty()) return {};
    if (!failure.script_found) {
        const Folder here;
        if (is_regular_file(here, failure.file)) return "talvero: cannot read " + failure.file + "\n";
        return "talvero: no script " + name + ": looked for " +
               listed(script_names_tried(here, name)) + ", in any letter case\n";
    }
    if (options.trace) return {};
    return "talvero: " + failure.file + ":" + std::to_string(failure.line) +
           ": the run ended here (talvero --check " + as_argument(name) + ", --trace)\n";
}
