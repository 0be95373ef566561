// The safe replacement of a text file, where another program is at work in
// its folder: the lines go only into the file made for them, and a target
// this user may not write is not replaced.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rtl/replace_file.h"
#include "tests/model/run_fixture.h"
#include "tests/rtl/lock_rules.h"

namespace {

namespace fs = std::filesystem;
using tolvik::testing::read_file;
using tolvik::testing::write_file;

const std::vector<std::string> kLines = {"first line", "second line"};
const std::string kWritten = "first line\r\nsecond line\r\n";

// Acts, for the life of the object, on the new file's hidden name between
// its making and its writing.
using WhenMade = tolvik::testing::CallInPlace<rtl::ReplaceMadeCall, &rtl::SetReplaceMadeCall>;

// Another program that puts something else in the place of the new file
// before it is written: the lines never reach what stands there, the
// target keeps what it held (or stays missing), and the failure says why.
TEST(ReplaceTextFile, TheLinesGoOnlyIntoTheFileMadeForThem) {
    tolvik::testing::TempFolder temp;
    const std::string target = temp.str() + "tuned.par", other = temp.str() + "other.par";
    struct Case {
        const char* what;
        bool target_there;
        std::function<void(const std::string& made)> act;
    };
    const Case cases[] = {
        {"the new file swapped for a link to another file", true,
         [&](const std::string& made) {
             fs::remove(made);
             fs::create_symlink(other, made);
         }},
        {"the new file swapped for a link to another file, no target yet", false,
         [&](const std::string& made) {
             fs::remove(made);
             fs::create_symlink(other, made);
         }},
        {"the new file removed", true, [&](const std::string& made) { fs::remove(made); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : fs::directory_iterator(temp.path())) fs::remove(e.path());
        write_file(other, "another file\r\n");
        if (c.target_there) write_file(target, "the user's previous file\r\n");
        std::string made_name;
        int error = 0;
        {
            const WhenMade acting([&](const std::string& made) {
                made_name = made;
                c.act(made);
            });
            error = rtl::ReplaceTextFile(target, kLines);
        }
        EXPECT_EQ(error, rtl::kReplacedMeanwhile);
        EXPECT_EQ(rtl::ReplaceErrorMessage(error), "Another program replaced the new file while it was written");
        EXPECT_EQ(read_file(other), "another file\r\n");
        if (c.target_there) {
            EXPECT_FALSE(fs::is_symlink(target));
            EXPECT_EQ(read_file(target), "the user's previous file\r\n");
        } else {
            EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
        }
        EXPECT_NE(made_name, "");
    }
    // Left alone, it writes.
    EXPECT_EQ(rtl::ReplaceTextFile(target, kLines), 0);
    EXPECT_EQ(read_file(target), kWritten);
}

// Whether a file may be replaced is asked of the file itself: this user
// must be allowed to write it, by its owner, group or other rights. The
// folder's rights alone, which would let its name take another file, are
// not enough. Rows that lay out a file of another owner need the superuser.
TEST(ReplaceTextFile, ATargetThisUserMayNotWriteIsNotReplaced) {
    using tolvik::testing::kOrdinaryGroup;
    using tolvik::testing::kOrdinaryUser;
    tolvik::testing::TempFolder temp;
    const std::string folder = temp.str() + "open to all/";
    fs::create_directory(folder);
    fs::permissions(temp.path(), fs::perms(0755));
    fs::permissions(folder, fs::perms(0777));
    const bool root = ::geteuid() == 0;
    // The tests' own user, or the one the tests become as the superuser.
    const uid_t user = root ? kOrdinaryUser : ::geteuid();
    const gid_t group = root ? kOrdinaryGroup : ::getegid();
    struct Case {
        const char* what;
        uid_t owner;
        gid_t group;
        fs::perms rights;
        bool replaced;
    };
    const std::vector<Case> cases = {
        {"this user's own file", user, group, fs::perms(0644), true},
        {"this user's own file, read-only", user, group, fs::perms(0444), false},
        {"another user's file that this user's group may write", 0, group, fs::perms(0664), true},
        {"another user's file that this user may only read", 0, 0, fs::perms(0644), false},
    };
    std::string not_run;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!root && c.owner != user) {
            not_run += std::string(not_run.empty() ? "" : "; ") + "\"" + c.what + "\" needs root to lay out";
            continue;
        }
        const std::string target = folder + "old.par";
        fs::remove(target);
        write_file(target, "the previous file\r\n");
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), c.owner, c.group), 0);
        }
        fs::permissions(target, c.rights);
        const std::string said = tolvik::testing::AsOrdinaryUser([&]() -> std::string {
            const int error = rtl::ReplaceTextFile(target, kLines);
            if (error != (c.replaced ? 0 : 5)) return "ReplaceTextFile gave " + std::to_string(error);
            return "";
        });
        EXPECT_EQ(said, "");
        EXPECT_EQ(read_file(target), c.replaced ? kWritten : "the previous file\r\n");
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"old.par"}) << "nothing is left beside it";
    }
    if (!not_run.empty()) GTEST_SKIP() << "not run: " << not_run;
}

} // namespace
