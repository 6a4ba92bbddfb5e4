// The bash completion made from the option table: its options, the values they take, and the
// .TVR scripts by the names a run takes. Run at build time; the file it writes under misc/ is
// committed, and its check mode tells when it is stale. Its options mode prints the table.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "cmd/option_table.h"

namespace {

constexpr const char* made_file = "misc/talvero.bash-completion";

const char head[] = R"(# bash completion for talvero: its options, then the .TVR scripts by the names a run takes.
# Made from the option table by talvero_completion_file: edit that, not this.

# The scripts under the typed word's directory part, case-insensitive: without their extension,
# or with it once the typed word reaches into it (hello.T gives hello.TVR).
_talvero_scripts() {
    local cur=$1 dir="" file name
    [[ $cur == */* ]] && dir=${cur%/*}/
    for file in "$dir"*.[Tt][Vv][Rr]; do
        [[ -f $file ]] || continue
        name=${file%.*}
        if [[ ${name,,} == "${cur,,}"* ]]; then
            COMPREPLY+=("$name")
        elif [[ ${file,,} == "${cur,,}"* ]]; then
            COMPREPLY+=("$file")
        fi
    done
}

# Scripts, and directories that lead to scripts further down; no blank after a directory's slash.
_talvero_names() {
    _talvero_scripts "$1"
    local dirs=($(compgen -d -S / -- "$1"))
    COMPREPLY+=("${dirs[@]}")
    if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == */ ]]; then
        compopt -o nospace 2>/dev/null
    fi
}

)";

const char body[] = R"(
_talvero() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local i word options_end=0 named=0 check=0 values
    COMPREPLY=()
    # A value, as --option VALUE or --option=VALUE (which bash may split at the "=").
    if [[ $cur == --*=* ]] && _talvero_values "${cur%%=*}"; then
        COMPREPLY=($(compgen -P "${cur%%=*}=" -W "$values" -- "${cur#*=}"))
        return
    fi
    if [[ $cur == = ]] && _talvero_values "$prev"; then
        COMPREPLY=($values)
        return
    fi
    if _talvero_values "$prev" ||
        { [[ $prev == = ]] && _talvero_values "${COMP_WORDS[COMP_CWORD - 2]}"; }; then
        COMPREPLY=($(compgen -W "$values" -- "$cur"))
        return
    fi
    # Options come only before the name; after the name /keep can follow, and under --check
    # further names.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if ((options_end)) || [[ $word != -* ]]; then
            named=$i
            break
        fi
        [[ $word == -- ]] && options_end=1
        [[ $word == --check ]] && check=1
        if _talvero_values "$word"; then
            ((i++))
            [[ ${COMP_WORDS[i]} == = ]] && ((i++))
        fi
    done
    if ((named)); then
        if ((check)); then
            _talvero_names "$cur"
        else
            for ((i = named + 1; i < COMP_CWORD; i++)); do
                [[ ${COMP_WORDS[i]} == /keep ]] && return
            done
            COMPREPLY=($(compgen -W "/keep" -- "$cur"))
        fi
        return
    fi
    if ((!options_end)) && [[ $cur == -* ]]; then
        _talvero_options
        return
    fi
    _talvero_names "$cur"
}
complete -F _talvero talvero
)";

std::string completion_file() {
    // The words over lines that stay within 100 columns; compgen takes the line breaks as blanks.
    std::string options;
    std::string cases;
    size_t line_start = 0;
    for (const OptionRule& rule : option_rules()) {
        for (std::string_view name : {rule.short_name, rule.name}) {
            if (name.empty()) continue;
            if (options.size() - line_start + name.size() > 64) {
                options += "\n                      ";
                line_start = options.size();
            } else if (!options.empty()) {
                options += ' ';
            }
            options += name;
        }
        if (!rule.value.empty()) {
            cases += "        " + std::string(rule.name) + ") values=\"" +
                     std::string(rule.completion) + "\" ;;\n";
        }
    }
    return std::string(head) +
           "# The options, as --help lists them.\n"
           "_talvero_options() {\n"
           "    COMPREPLY=($(compgen -W \"" + options + "\" -- \"$cur\"))\n"
           "}\n\n"
           "# True for an option that takes a value, with values set to those offered.\n"
           "_talvero_values() {\n"
           "    case $1 in\n" +
           cases +
           "        *) return 1 ;;\n"
           "    esac\n"
           "}\n" +
           body;
}

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The table for the tests that hold --help, the manual page and the completion to it: one
// line an option, its fields separated by tabs.
int print_options() {
    for (const OptionRule& rule : option_rules()) {
        std::printf("%.*s\t%.*s\t%.*s\t%d\t%.*s\t%.*s\n", static_cast<int>(rule.name.size()),
                    rule.name.data(), static_cast<int>(rule.short_name.size()),
                    rule.short_name.data(), static_cast<int>(rule.value.size()), rule.value.data(),
                    rule.needs_check ? 1 : 0, static_cast<int>(rule.completion.size()),
                    rule.completion.data(), static_cast<int>(rule.also.size()), rule.also.data());
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    const std::string path = argc == 3 ? std::string(argv[2]) + "/" + made_file : "";
    if (mode == "check") {
        if (read_whole(path) == completion_file()) return 0;
        std::fprintf(stderr, "%s is not what the option table makes\n"
                             "run: cmake --build BUILD --target completion_file\n", made_file);
        return 1;
    }
    if (mode == "write") {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << completion_file();
        if (out.flush()) return 0;
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    if (argc == 2 && std::string_view(argv[1]) == "options") return print_options();
    std::fprintf(stderr, "usage: %s check SOURCE_DIR | write SOURCE_DIR | options\n", argv[0]);
    return 2;
}
