// Tests of value-file names and of whole-value writes and reads, in a fresh directory.
#include "store/variable_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/file_closer.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs a test inside a new temporary directory, the current directory of its values.
class StoreTest : public TempDirTest {
  protected:
    void check_variants_written_by_others();
    static size_t open_descriptors() {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
        return n;
    }
    static std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    VariableStore store_;
};

TEST(ValueNames, CutLowerAndExtend) {
    const std::pair<const char*, const char*> cases[] = {
        {"Total", "total.var"},       {"TOTAL", "total.var"}, {"longname1", "longname.var"},
        {"v0000001", "v0000001.var"}, {"", ".var"},           {"a b", "a b.var"},
        {"\216X", "\216x.var"},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_EQ(variable_file_name(name, NameEncoding::utf8), file);
        EXPECT_EQ(variable_file_name(name, NameEncoding::code_page), file);
    }
    EXPECT_EQ(return_file_name("Result", NameEncoding::utf8), "result.ret");
}

// Eight characters of the script's encoding: a whole UTF-8 sequence is one, never cut; with a
// code page each byte is one; a byte that starts no sequence is one by itself.
TEST(ValueNames, EightCharactersOfTheEncoding) {
    struct Case {
        const char* name;
        NameEncoding encoding;
        const char* file;
    };
    const Case cases[] = {
        {"abcd\xC3\xA9" "fghij", NameEncoding::utf8, "abcd\xC3\xA9" "fgh.var"},
        {"abcd\xC3\xA9" "fghij", NameEncoding::code_page, "abcd\xC3\xA9" "fg.var"},
        {"abcdefg\xC3\xA9", NameEncoding::utf8, "abcdefg\xC3\xA9.var"},
        {"abcdefg\xC3\xA9", NameEncoding::code_page, "abcdefg\xC3.var"},
        {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
         NameEncoding::utf8,
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
         "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC.var"},
        {"\x82\x82\x82\x82\x82\x82\x82\x82\x82", NameEncoding::utf8,
         "\x82\x82\x82\x82\x82\x82\x82\x82.var"},
        {"ABCDEFG\xC3", NameEncoding::utf8, "abcdefg\xC3.var"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(variable_file_name(c.name, c.encoding), c.file) << c.name;
    }
}

TEST_F(StoreTest, WritesCrLfAndReadsTheFirstLine) {
    ValueWriter w = store_.create_value("total.var");
    w.write_line("Line one");
    w.write_line("");
    ASSERT_TRUE(w.close());
    EXPECT_EQ(contents("total.var"), "Line one\r\n\r\n");
    LineBuffer buf;
    ASSERT_TRUE(store_.read_first_line("total.var", buf));
    EXPECT_EQ(buf.view(), "Line one");
    EXPECT_FALSE(store_.read_first_line("missing.var", buf));
    EXPECT_EQ(listing(), std::vector<std::string>{"total.var"});
}

TEST_F(StoreTest, UnclosedValueKeepsTheOldOneAndLeavesNoTemporaryFile) {
    put("total.var", "old\r\n");
    {
        ValueWriter w = store_.create_value("total.var");
        w.write_line("new");
    }
    EXPECT_EQ(contents("total.var"), "old\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"total.var"});
}

TEST_F(StoreTest, CaseVariantsAreOneFile) {
    put("RESULT.RET", "Upper\n");
    LineBuffer buf;
    ASSERT_TRUE(store_.read_first_line("result.ret", buf));
    EXPECT_EQ(buf.view(), "Upper");
    ValueWriter w = store_.create_value("result.ret");
    w.write_line("replaced");
    ASSERT_TRUE(w.close());
    EXPECT_EQ(listing(), std::vector<std::string>{"RESULT.RET"});
    EXPECT_EQ(contents("RESULT.RET"), "replaced\r\n");
}

TEST_F(StoreTest, NamesReachingAnotherDirectoryAreRefused) {
    fs::create_directory("sub");
    put("sub/x.var", "secret\n");
    LineBuffer buf;
    EXPECT_FALSE(store_.read_first_line("sub/x.var", buf));
    EXPECT_FALSE(store_.read_first_line("sub\\x.var", buf));
    testing::internal::CaptureStdout();
    ValueWriter w = store_.create_value("sub/x.var");
    w.write_line("overwrite");
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.failure(), "ERROR WRITING VARIABLE FILE \"sub/x.var\"!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the handler shows it
    EXPECT_EQ(contents("sub/x.var"), "secret\n");
}

TEST_F(StoreTest, DirectoryInTheWayIsAWriteError) {
    fs::create_directory("total.var");
    testing::internal::CaptureStdout();
    ValueWriter w = store_.create_value("total.var");
    w.write_line("x");
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.failure(), "ERROR WRITING VARIABLE FILE \"total.var\"!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the handler shows it
    EXPECT_EQ(listing(), std::vector<std::string>{"total.var"});
}

TEST_F(StoreTest, FailedWriteClosesItsDescriptor) {
    // A real write failure: the file-size limit, with SIGXFSZ ignored as the interpreter has it.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    struct rlimit old_limit;
    getrlimit(RLIMIT_FSIZE, &old_limit);
    ValueWriter small_value = store_.create_value("small.var");  // the store's own files open
    small_value.write_line("1");
    ASSERT_TRUE(small_value.close());
    struct rlimit small = {100, old_limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    testing::internal::CaptureStdout();
    const size_t before = open_descriptors();
    {
        ValueWriter w = store_.create_value("big.var");
        for (int i = 0; i < 100; ++i) w.write_line("a line longer than the limit allows in all");
        EXPECT_FALSE(w.close());
        EXPECT_EQ(open_descriptors(), before);  // before the writer goes, close() closed it
        EXPECT_EQ(w.failure(), "ERROR WRITING VARIABLE FILE \"big.var\"!\n");
    }
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the handler shows it
    EXPECT_EQ(listing(), std::vector<std::string>{"small.var"});
}

// Every byte of the value file, read by the store's reader of one command.
static std::string read_whole(VariableStore& store, const std::string& name) {
    ScriptReader reader;
    store.open_value(reader, name, ValueReading::at_once);
    std::string text;
    for (char c = 0; reader.read_char(c);) text += c;
    return reader.read_error() ? "(read error)" : text;
}

// The run keeps the file its last replace put in place open for reading: whatever the name
// holds when it is read is what is read, however it changed meanwhile, and a value of several
// blocks is read whole.
TEST_F(StoreTest, ReadsGoToWhatTheNameHoldsNow) {
    std::string large;
    for (int i = 0; i < 500; ++i) large += "line " + std::to_string(i) + " of a large value\n";
    const auto write = [this](const std::string& text) {
        ValueWriter w = store_.create_value("x.var");
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) w.write_line(line);
        return w.close();
    };
    ASSERT_TRUE(write(large));
    const std::string stored = contents("x.var");
    ASSERT_GT(stored.size(), 3 * ScriptReader::value_buffer_size);
    EXPECT_EQ(read_whole(store_, "x.var"), large);
    ASSERT_TRUE(write("42"));
    EXPECT_EQ(read_whole(store_, "x.var"), "42\n");
    put("x.var", "rewritten in place\r\nand longer\r\n");  // the same file, other bytes
    EXPECT_EQ(read_whole(store_, "x.var"), "rewritten in place\nand longer\n");
    ASSERT_TRUE(write("43"));
    put("other.tmp", "renamed over\r\n");
    fs::rename("other.tmp", "x.var");
    EXPECT_EQ(read_whole(store_, "x.var"), "renamed over\n");
    ASSERT_TRUE(write("44"));
    fs::rename("x.var", "moved.var");
    EXPECT_EQ(read_whole(store_, "x.var"), "");  // nothing there: the reader is failed
    fs::create_symlink("moved.var", "x.var");
    EXPECT_EQ(read_whole(store_, "x.var"), "44\n");  // through the link, as an open goes
    EXPECT_EQ(read_whole(store_, "moved.var"), "44\n");
}

// Where the run may wait (a program, a keyboard read, the pager, the end), the file its last
// replace put in place is closed, and every one kept before it too (those the closer holds):
// their last close, which a watcher of the folder is told of, comes before the wait.
TEST_F(StoreTest, TheKeptFileIsClosedWhereTheLiteralsSettle) {
    // Two writes, a few, and more than the closer ever holds at a time.
    for (int writes : {2, 5, 3 * FileCloser::most_open + 1}) {
        const size_t before = open_descriptors();
        for (int i = 0; i < writes; ++i) {
            ValueWriter w = store_.create_value("x.var");
            w.write_line(std::to_string(i));
            ASSERT_TRUE(w.close());
        }
        EXPECT_EQ(store_.settle_literals(), "") << writes;
        EXPECT_EQ(open_descriptors(), before) << writes;
        EXPECT_EQ(read_whole(store_, "x.var"), std::to_string(writes - 1) + "\n");
    }
}

TEST_F(StoreTest, ReadOnlyTargetIsRefusedWhenCreated) {
    put("total.var", "old\r\n");
    chmod("total.var", 0444);
    testing::internal::CaptureStdout();
    ValueWriter w = store_.create_value("total.var");
    EXPECT_FALSE(w.created());
    EXPECT_EQ(w.failure(), "ERROR WRITING VARIABLE FILE \"total.var\"!\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the handler shows it
    w.write_line("new");
    EXPECT_FALSE(w.close());
    EXPECT_EQ(contents("total.var"), "old\r\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"total.var"});
}

// The listing the store keeps for the run against what another writer does meanwhile, more
// changes included than the system keeps notices of.
TEST_F(StoreTest, CaseVariantsWrittenByOthersAfterTheListingAreFound) {
    check_variants_written_by_others();
}

// The same once the run has made enough look-ups that the store keeps a watched listing
// rather than scanning the directory each time.
TEST_F(StoreTest, CaseVariantsWrittenByOthersAreFoundByTheWatchedListing) {
    for (int i = 0; i < 40; ++i) {
        ValueWriter w = store_.create_value("warm" + std::to_string(i) + ".var");
        w.write_line("1");
        ASSERT_TRUE(w.close());
    }
    check_variants_written_by_others();
}

// Writes a one-line value and tells whether close() succeeded.
static bool write_value(VariableStore& store, const std::string& file, const char* line,
                        Placement placement = Placement::replace) {
    ValueWriter w = store.create_value(file, placement);
    w.write_line(line);
    return w.close();
}

static ino_t inode_of(const std::string& name) {
    struct stat st = {};
    lstat(name.c_str(), &st);
    return st.st_ino;
}

// A value written again as the file holds it leaves the file alone; anything else that stands
// there (other bytes, the same lines with LF alone, a second name, a symbolic link) is written.
TEST_F(StoreTest, AValueTheFileHoldsIsLeftAsItIs) {
    for (Placement placement : {Placement::replace, Placement::in_place}) {
        ASSERT_TRUE(write_value(store_, "total.var", "42", placement));
        ASSERT_TRUE(write_value(store_, "total.var", "42", placement));
        const ino_t first = inode_of("total.var");
        ASSERT_TRUE(write_value(store_, "total.var", "42", placement));
        EXPECT_EQ(inode_of("total.var"), first) << "left as it was";

        const std::pair<const char*, const char*> outside[] = {
            {"42\n", "LF alone"}, {"43\r\n", "other bytes"}, {"42\r\n\x1a", "one more byte"}};
        for (const auto& [bytes, why] : outside) {
            put("total.var", bytes);
            ASSERT_TRUE(write_value(store_, "total.var", "42", placement));
            EXPECT_EQ(contents("total.var"), "42\r\n") << why;
        }
        link("total.var", "other.txt");
        ASSERT_TRUE(write_value(store_, "total.var", "42", placement));
        EXPECT_NE(inode_of("total.var"), inode_of("other.txt")) << "a second name is replaced";
        put("target.txt", "42\r\n");
        fs::remove("total.var");
        fs::create_symlink("target.txt", "total.var");
        ASSERT_TRUE(write_value(store_, "total.var", "42", placement));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("total.var"))) << "a link is replaced";
        EXPECT_EQ(contents("total.var"), "42\r\n");
        for (const char* name : {"total.var", "other.txt", "target.txt"}) fs::remove(name);
    }
}

TEST_F(StoreTest, AValueTheFileHoldsIsStillRefusedWhenReadOnly) {
    ASSERT_TRUE(write_value(store_, "total.var", "42"));
    ASSERT_TRUE(write_value(store_, "total.var", "42"));
    chmod("total.var", 0444);
    ValueWriter w = store_.create_value("total.var");
    EXPECT_FALSE(w.created());
    w.write_line("42");
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.failure(), "ERROR WRITING VARIABLE FILE \"total.var\"!\n");
}

// A literal's scratch file is written where it is, keeping its mode; a file of two names is
// replaced, so the other name keeps its bytes.
TEST_F(StoreTest, ScratchFilesAreWrittenInPlace) {
    put("v0000001.var", "a much longer earlier value\r\n");
    chmod("v0000001.var", 0640);
    const ino_t first = inode_of("v0000001.var");
    for (const char* value : {"1", "22", "1", "333"}) {
        ASSERT_TRUE(write_value(store_, "v0000001.var", value, Placement::in_place));
        EXPECT_EQ(contents("v0000001.var"), std::string(value) + "\r\n");
    }
    EXPECT_EQ(inode_of("v0000001.var"), first);
    EXPECT_EQ(fs::status("v0000001.var").permissions(), fs::perms(0640));
    link("v0000001.var", "kept.txt");
    ASSERT_TRUE(write_value(store_, "v0000001.var", "4", Placement::in_place));
    EXPECT_EQ(contents("kept.txt"), "333\r\n");
    EXPECT_EQ(contents("v0000001.var"), "4\r\n");
}

void StoreTest::check_variants_written_by_others() {
    ValueWriter first = store_.create_value("first.var");
    first.write_line("1");
    ASSERT_TRUE(first.close());
    const std::pair<int, const char*> rounds[] = {{10, "TOTAL.VAR"}, {20000, "Total.Var"}};
    for (const auto& [others, variant] : rounds) {
        for (int i = 0; i < others; ++i) put("other" + std::to_string(i) + ".var", "");
        fs::remove_all("TOTAL.VAR");
        put(variant, "from another writer\n");
        LineBuffer buf;
        ASSERT_TRUE(store_.read_first_line("total.var", buf)) << variant;
        EXPECT_EQ(buf.view(), "from another writer");
        ValueWriter w = store_.create_value("total.var");
        w.write_line("mine");
        ASSERT_TRUE(w.close());
        EXPECT_EQ(contents(variant), "mine\r\n");
        EXPECT_FALSE(fs::exists("total.var"));
        fs::remove(variant);
    }
    LineBuffer buf;
    EXPECT_FALSE(store_.read_first_line("total.var", buf));  // removed by another: gone
}

}  // namespace
