// The editor files made from the language table: the Vim syntax, the VS Code grammar and
// language configuration, and the words as JSON for the playground's highlighting. Run at build time;
// the files it writes under misc/ are committed, and its check mode tells when they are stale.
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/words.h"

namespace {

using Json = nlohmann::ordered_json;

bool is_region(std::string_view word) {
    return word == keyword::display || word == keyword::enddisplay ||
           word == keyword::commentary || word == keyword::endcommentary;
}

std::vector<std::string_view> words_where(const std::function<bool(const Word&)>& keep) {
    std::vector<std::string_view> kept;
    for (const Word& word : language_words) {
        if (keep(word)) kept.push_back(word.text);
    }
    return kept;
}

std::vector<std::string_view> words_of(WordRole role) {
    return words_where([role](const Word& w) { return w.role == role; });
}

// The plain commands and the block ends that no region of the syntax owns.
std::vector<std::string_view> statement_words() {
    return words_where([](const Word& w) {
        return (w.role == WordRole::command || w.role == WordRole::block_end) && !is_region(w.text);
    });
}

std::string joined(const std::vector<std::string_view>& words, std::string_view separator) {
    std::string all;
    for (std::string_view word : words) {
        if (!all.empty()) all += separator;
        all += word;
    }
    return all;
}

// One Vim match of whole lines a group; long lists over several matches, so lines stay short.
void vim_matches(std::ostream& out, std::string_view group,
                 const std::vector<std::string_view>& words) {
    constexpr size_t per_line = 6;
    for (size_t i = 0; i < words.size(); i += per_line) {
        std::vector<std::string_view> some(words.begin() + static_cast<std::ptrdiff_t>(i),
                                           words.begin() + static_cast<std::ptrdiff_t>(
                                                               std::min(words.size(), i + per_line)));
        out << "syntax match " << group << " \"^\\s*\\(" << joined(some, "\\|") << "\\)\\s*$\"\n";
    }
}

std::string vim_syntax() {
    std::ostringstream out;
    out << "\" Vim syntax file for talvero scripts (.TVR): keywords, labels, # program lines and "
           "blocks.\n"
           "\" Made from the language table by talvero_language_files: edit that, not this.\n"
           "if exists(\"b:current_syntax\")\n  finish\nendif\n\n"
           "\" Keywords match whole lines in any letter case; the blocks below say where case "
           "matters.\n"
           "syntax case ignore\nsyntax sync fromstart\n\n";
    vim_matches(out, "tvrBegin", words_of(WordRole::program_start));
    out << "\n";
    vim_matches(out, "tvrKeyword", statement_words());
    vim_matches(out, "tvrEnd", words_of(WordRole::program_end));
    vim_matches(out, "tvrOperand", words_of(WordRole::operand_kind));
    vim_matches(out, "tvrComparison", words_of(WordRole::comparison));
    out << "syntax match tvrLabel \"^.*" << keyword::label_mark << "\\s*$\"\n"
        << "syntax match tvrProgram \"^\\s*" << keyword::system_mark << ".*$\"\n\n"
        << "\" Only a lower-case " << keyword::enddisplay << " ends a display block; "
        << keyword::endcommentary << " may be in any case.\n"
        << "syntax region tvrDisplay matchgroup=tvrKeyword start=\"^\\s*" << keyword::display
        << "\\s*$\"\n      \\ end=\"\\C^\\s*" << keyword::enddisplay << "\\s*$\"\n"
        << "syntax region tvrComment matchgroup=tvrCommentEdge start=\"^\\s*"
        << keyword::commentary << "\\s*$\"\n      \\ end=\"^\\s*" << keyword::endcommentary
        << "\\s*$\"\n\n"
        << "\" Nothing above " << keyword::beginprogram
        << " runs: free text and a #! line. Defined last, so it wins\n"
           "\" over the matches above on the first line; not begun on a first line that is "
        << keyword::beginprogram << " itself.\n"
        << "syntax region tvrPreamble start=\"\\c\\%^\\(\\s*" << keyword::beginprogram
        << "\\s*$\\)\\@!\" end=\"\\c^\\s*" << keyword::beginprogram
        << "\\s*$\"me=s-1 contains=tvrShebang\n"
           "syntax match tvrShebang \"\\%^#!.*$\" contained\n\n";
    for (const char* link : {"tvrPreamble Comment", "tvrShebang PreProc", "tvrBegin Statement",
                             "tvrKeyword Statement", "tvrEnd Statement", "tvrOperand Type",
                             "tvrComparison Operator", "tvrLabel Label", "tvrProgram PreProc",
                             "tvrDisplay String", "tvrComment Comment",
                             "tvrCommentEdge Comment"}) {
        out << "highlight default link " << link << "\n";
    }
    out << "\nlet b:current_syntax = \"talvero\"\n";
    return out.str();
}

// A TextMate pattern of whole lines, in any letter case.
Json whole_lines(const std::vector<std::string_view>& words, std::string_view scope) {
    return {{"name", scope},
            {"match", "(?i)^\\s*(" + joined(words, "|") + ")\\s*$"}};
}

Json block_region(std::string_view opening, std::string_view closing, bool exact_end,
                  std::string_view scope, std::string_view content_scope) {
    return {{"begin", "(?i)^\\s*" + std::string(opening) + "\\s*$"},
            {"end", (exact_end ? "^\\s*" : "(?i)^\\s*") + std::string(closing) + "\\s*$"},
            {"beginCaptures", {{"0", {{"name", scope}}}}},
            {"endCaptures", {{"0", {{"name", scope}}}}},
            {"contentName", content_scope}};
}

const Block& block_of(std::string_view opening) {
    for (const Block& block : blocks) {
        if (block.opening == opening) return block;
    }
    return blocks[0];
}

std::string textmate_grammar() {
    const Block& display = block_of(keyword::display);
    const Block& commentary = block_of(keyword::commentary);
    Json grammar = {
        {"$schema",
         "https://raw.githubusercontent.com/martinring/tmlanguage/master/tmlanguage.json"},
        {"name", "talvero"},
        {"scopeName", "source.talvero"},
        {"comment", "Made from the language table by talvero_language_files: edit that, not this."},
        {"patterns",
         Json::array({
             {{"name", "comment.block.preamble.talvero"},
              {"begin", "\\A"},
              {"end", "(?i)^(?=\\s*" + std::string(keyword::beginprogram) + "\\s*$)"}},
             block_region(display.opening, display.closing, display.exact_end,
                          "keyword.control.talvero", "string.unquoted.display.talvero"),
             block_region(commentary.opening, commentary.closing, commentary.exact_end,
                          "comment.block.talvero", "comment.block.talvero"),
             whole_lines(words_of(WordRole::program_start), "keyword.control.begin.talvero"),
             whole_lines(statement_words(), "keyword.control.talvero"),
             whole_lines(words_of(WordRole::program_end), "keyword.control.end.talvero"),
             whole_lines(words_of(WordRole::operand_kind), "storage.type.operand.talvero"),
             whole_lines(words_of(WordRole::comparison), "keyword.operator.comparison.talvero"),
             {{"name", "entity.name.label.talvero"},
              {"match", std::string("^.*") + keyword::label_mark + "\\s*$"}},
             {{"name", "entity.name.function.program.talvero"},
              {"match", std::string("^\\s*") + keyword::system_mark + ".*$"}},
         })},
    };
    return grammar.dump(2) + "\n";
}

std::string language_configuration() {
    std::vector<std::string_view> openings;
    std::vector<std::string_view> closings;
    for (const Block& block : blocks) {
        openings.push_back(block.opening);
        closings.push_back(block.closing);
    }
    Json configuration = {
        {"comments", Json::object()},
        {"brackets", Json::array()},
        {"autoClosingPairs", Json::array()},
        {"surroundingPairs", Json::array()},
        {"wordPattern", "[^\\s]+"},
        {"indentationRules",
         {{"increaseIndentPattern", "^\\s*(" + joined(openings, "|") + ")\\s*$"},
          {"decreaseIndentPattern", "^\\s*(" + joined(closings, "|") + ")\\s*$"}}},
    };
    return configuration.dump(2) + "\n";
}

std::string_view role_name(WordRole role) {
    switch (role) {
        case WordRole::program_start: return "program_start";
        case WordRole::command: return "command";
        case WordRole::program_end: return "program_end";
        case WordRole::block_end: return "block_end";
        case WordRole::operand_kind: return "operand_kind";
        case WordRole::comparison: return "comparison";
    }
    return "command";
}

// The words for a page's highlighting and completion.
std::string words_json() {
    Json words = Json::array();
    for (const Word& word : language_words) {
        words.push_back({{"text", word.text}, {"role", role_name(word.role)},
                         {"summary", word.summary}});
    }
    Json all_blocks = Json::array();
    for (const Block& block : blocks) {
        all_blocks.push_back(
            {{"opening", block.opening}, {"closing", block.closing}, {"exact_end", block.exact_end}});
    }
    return Json{{"words", words},
                {"blocks", all_blocks},
                {"label_mark", std::string(1, keyword::label_mark)},
                {"system_mark", std::string(1, keyword::system_mark)}}
               .dump(2) +
           "\n";
}

struct MadeFile {
    const char* path;  // under the source tree
    std::string (*make)();
};

constexpr MadeFile made_files[] = {
    {"misc/vim/syntax/talvero.vim", vim_syntax},
    {"misc/vscode/syntaxes/talvero.tmLanguage.json", textmate_grammar},
    {"misc/vscode/language-configuration.json", language_configuration},
    {"web/src/words.json", words_json},
};

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int check(const std::string& root) {
    int stale = 0;
    for (const MadeFile& file : made_files) {
        if (read_whole(root + "/" + file.path) != file.make()) {
            std::fprintf(stderr, "%s is not what the language table makes\n", file.path);
            ++stale;
        }
    }
    if (stale != 0) {
        std::fprintf(stderr, "run: cmake --build BUILD --target language_files\n");
    }
    return stale == 0 ? 0 : 1;
}

int write(const std::string& root) {
    for (const MadeFile& file : made_files) {
        const std::string path = root + "/" + file.path;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file.make();
        if (!out.flush()) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "check" && argc == 3) return check(argv[2]);
    if (mode == "write" && argc == 3) return write(argv[2]);
    if (mode == "words" && argc == 2) {
        std::fputs(words_json().c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    std::fprintf(stderr, "usage: %s check SOURCE_DIR | write SOURCE_DIR | words\n", argv[0]);
    return 2;
}
