// Tests of value-file names and of whole-value writes and reads, in a fresh directory.
#include "store/variable_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Runs a test inside a new temporary directory, the current directory of its values.
class StoreTest : public testing::Test {
  protected:
    void SetUp() override {
        char dir_template[] = "/tmp/talvero-store-XXXXXX";
        dir_ = mkdtemp(dir_template);
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    static std::string contents(const std::string& name) {
        std::ifstream f(name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    static void put(const std::string& name, const std::string& text) {
        std::ofstream(name, std::ios::binary) << text;
    }
    static std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_, old_;
    VariableStore store_;
};

TEST(ValueNames, CutLowerAndExtend) {
    const std::pair<const char*, const char*> cases[] = {
        {"Total", "total.var"},       {"TOTAL", "total.var"}, {"longname1", "longname.var"},
        {"v0000001", "v0000001.var"}, {"", ".var"},           {"a b", "a b.var"},
        {"\216X", "\216x.var"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(variable_file_name(name), file);
    EXPECT_EQ(return_file_name("Result"), "result.ret");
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
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR WRITING VARIABLE FILE \"sub/x.var\"!\n");
    EXPECT_EQ(contents("sub/x.var"), "secret\n");
}

TEST_F(StoreTest, DirectoryInTheWayIsAWriteError) {
    fs::create_directory("total.var");
    testing::internal::CaptureStdout();
    ValueWriter w = store_.create_value("total.var");
    w.write_line("x");
    EXPECT_FALSE(w.close());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR WRITING VARIABLE FILE \"total.var\"!\n");
    EXPECT_EQ(listing(), std::vector<std::string>{"total.var"});
}

}  // namespace
