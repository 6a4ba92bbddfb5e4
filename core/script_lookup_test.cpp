// The script look-up's name of 8 characters: whole UTF-8 characters of the name typed.
#include "core/script_lookup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace {

struct Case {
    const char* on_disk;  // the one script of the folder
    const char* typed;
    const char* found;  // as locate_script's path names it, the folder's part left off
    std::vector<std::string> tried;  // when none is found
};

TEST(ScriptLookup, EightCharactersAreWholeUtf8Characters) {
    const Case cases[] = {
        {"LONGSCRI.TVR", "LongScriptName", "LONGSCRI.TVR", {}},
        {"abcd\xC3\xA9" "fgh.TVR", "abcd\xC3\xA9" "fghij", "abcd\xC3\xA9" "fgh.TVR", {}},
        // Its first 8 bytes, once the name of 8 characters on POSIX, are no longer looked for.
        {"abcd\xC3\xA9" "fg.TVR", "abcd\xC3\xA9" "fghij", nullptr,
         {"abcd\xC3\xA9" "fghij.TVR", "abcd\xC3\xA9" "fgh.TVR"}},
        {"abcdefg\xC3\xA9.TVR", "abcdefg\xC3\xA9xyz", "abcdefg\xC3\xA9.TVR", {}},
        // A byte that starts no sequence is one character by itself.
        {"abcdefg\xC3.TVR", "abcdefg\xC3xyz", "abcdefg\xC3.TVR", {}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::ofstream(dir.path() + "/" + c.on_disk) << "beginprogram\nendprogram\n";
        const std::string typed = dir.path() + "/" + c.typed;
        const ScriptFile file = locate_script(Folder{}, typed);
        if (c.found != nullptr) {
            EXPECT_EQ(file.path, dir.path() + "/" + c.found) << c.typed;
            continue;
        }
        EXPECT_EQ(file.path, typed + ".TVR") << c.typed;
        std::vector<std::string> tried;
        for (const std::string& name : c.tried) tried.push_back(dir.path() + "/" + name);
        EXPECT_EQ(script_names_tried(Folder{}, typed), tried) << c.typed;
    }
}

}  // namespace
