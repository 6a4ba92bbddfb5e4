// The watched directory listing against a plain scan of the directory, under random changes.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tests/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A process id no process has, so its leftovers count as a dead writer's.
constexpr const char* dead_writer = "2147483646";

// The names of the current directory in its own order.
std::vector<std::string> entries() {
    std::vector<std::string> names;
    if (DIR* d = opendir(".")) {
        while (struct dirent* e = readdir(d)) names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// The plain rule: the first name in directory order that matches with letter case ignored.
bool scanned(const std::string& name, std::string& found) {
    for (const std::string& entry : entries()) {
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) {
            found = entry;
            return true;
        }
    }
    return false;
}

std::vector<std::string> scanned_leftovers(const std::string& file_name) {
    std::vector<std::string> temps;
    for (const std::string& entry : entries()) {
        const size_t dot = entry.rfind('.');
        if (entry.size() > file_name.size() + 2 && entry[0] == '.' &&
            entry.compare(1, file_name.size(), file_name) == 0 && dot == file_name.size() + 1 &&
            entry.find_first_not_of("0123456789", dot + 1) == std::string::npos) {
            temps.push_back(entry);
        }
    }
    std::sort(temps.begin(), temps.end());
    return temps;
}

void touch(const std::string& name) { close(open(name.c_str(), O_WRONLY | O_CREAT, 0644)); }

// Value-file names from the letters at the edges of A-Z and a-z and their neighbours, so that
// a lowering that misses one of them shows, and names often meet in another case.
std::string random_name(std::mt19937& rng) {
    static const char letters[] = "AZazMm@[`{";
    std::uniform_int_distribution<size_t> letter(0, sizeof letters - 2);
    std::string name(std::uniform_int_distribution<size_t>(1, 2)(rng), ' ');
    for (char& c : name) c = letters[letter(rng)];
    return name + (std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? ".var" : ".RET");
}

// An existing entry that is no leftover, or "" when there is none.
std::string random_entry(std::mt19937& rng) {
    std::vector<std::string> names;
    for (const std::string& e : entries()) {
        if (e != "." && e != ".." && e[0] != '.') names.push_back(e);
    }
    if (names.empty()) return "";
    return names[std::uniform_int_distribution<size_t>(0, names.size() - 1)(rng)];
}

// Many changes at once, more than one read of the notices holds, then target made.
void burst(int count, const std::string& target) {
    const std::string padding(180, 'p');
    for (int i = 0; i < count; ++i) touch(padding + std::to_string(i));
    touch(target);
    for (int i = 0; i < count; ++i) unlink((padding + std::to_string(i)).c_str());
}

void change(std::mt19937& rng, int round) {
    const std::string name = random_name(rng);
    const std::string entry = random_entry(rng);
    switch (std::uniform_int_distribution<int>(0, 7)(rng)) {
        case 0:
        case 1:
            touch(name);
            break;
        case 2:
            if (!entry.empty()) unlink(entry.c_str());
            break;
        case 3:
            if (!entry.empty()) rename(entry.c_str(), name.c_str());
            break;
        case 4:
            touch("." + name + "." + dead_writer);
            break;
        case 5:
            touch("." + name + "." + std::to_string(round));
            break;
        case 6:
            mkdir(name.c_str(), 0755);  // refused where the name is taken
            break;
        default:
            if (round % 50 == 0) burst(400, name);
            break;
    }
}

void same_look_up(DirectoryListing& listing, const std::string& name) {
    std::string want, got;
    const bool want_hit = scanned(name, want);
    ASSERT_EQ(listing.find(Folder{}, name, got), want_hit) << name;
    if (want_hit) {
        ASSERT_EQ(got, want) << name;
    }
}

// Leftovers are taken out of the listing by the one who removes them, as a store does.
void same_leftovers(DirectoryListing& listing, const std::string& file_name) {
    const std::vector<std::string> want = scanned_leftovers(file_name);
    std::vector<std::string> got;
    listing.take_leftovers(Folder{}, file_name, got);
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << file_name;
    for (const std::string& temp : got) unlink(temp.c_str());
}

bool watching() {
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        if (fs::read_symlink(e.path(), ignored).string() == "anon_inode:inotify") return true;
    }
    return false;
}

class DirectoryListingTest : public TempDirTest {};

TEST_F(DirectoryListingTest, AgreesWithAPlainScanUnderRandomChanges) {
    std::mt19937 rng(20261222);
    DirectoryListing listing;
    for (int round = 0; round < 1500; ++round) {
        change(rng, round);
        for (int i = 0; i < 3; ++i) {
            std::string name = random_name(rng);
            if (i == 0) name = random_entry(rng).empty() ? name : random_entry(rng);
            // Any letter case of it, as a script may spell a name.
            for (char& c : name) {
                if (std::isalpha(static_cast<unsigned char>(c)) && rng() % 2 == 0) c ^= 0x20;
            }
            ASSERT_NO_FATAL_FAILURE(same_look_up(listing, name));
        }
        ASSERT_NO_FATAL_FAILURE(same_leftovers(listing, random_name(rng)));
        if (round % 400 == 399) listing.forget();  // as a new run does
    }
}

TEST_F(DirectoryListingTest, ChangesPastOneReadOfTheNoticesAreSeen) {
    DirectoryListing listing;
    std::string found;
    for (int i = 0; i < 20; ++i) listing.find(Folder{}, "none.var", found);  // past the first scans
    burst(600, "Target.var");
    ASSERT_TRUE(listing.find(Folder{}, "TARGET.VAR", found));
    EXPECT_EQ(found, "Target.var");
    EXPECT_FALSE(listing.find(Folder{}, "p", found));
}

// Leftovers are moved out of the listing: a writer's file still there is not handed out twice
// in a run, and a new run finds it again.
TEST_F(DirectoryListingTest, LeftoversAreTakenOnceARun) {
    DirectoryListing listing;
    std::string found;
    for (int i = 0; i < 20; ++i) listing.find(Folder{}, "none.var", found);  // past the first scans
    std::vector<std::string> both = {".x.var." + std::string(dead_writer),
                                     ".x.var." + std::to_string(getpid())};
    std::sort(both.begin(), both.end());
    for (const std::string& name : both) touch(name);
    listing.find(Folder{}, "x.var",
                 found);  // a look-up takes in the changes, as a store's write makes
    std::vector<std::string> temps;
    listing.take_leftovers(Folder{}, "x.var", temps);
    std::sort(temps.begin(), temps.end());
    EXPECT_EQ(temps, both);
    temps.clear();
    listing.take_leftovers(Folder{}, "x.var", temps);
    EXPECT_TRUE(temps.empty());
    listing.forget();
    listing.take_leftovers(Folder{}, "x.var", temps);
    std::sort(temps.begin(), temps.end());
    EXPECT_EQ(temps, both);
}

// On a local file system the listing is watched once a run makes many look-ups.
TEST_F(DirectoryListingTest, ALocalDirectoryIsWatched) {
    DirectoryListing listing;
    std::string found;
    EXPECT_FALSE(watching());
    for (int i = 0; i < 20; ++i) listing.find(Folder{}, "none.var", found);
    EXPECT_TRUE(watching());
    listing.forget();
    EXPECT_FALSE(watching());
}

}  // namespace
