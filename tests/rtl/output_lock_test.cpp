// A writer's hold on its folder and files: what another holder stops, what
// it leaves free, and that the hold goes with its object and its process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rtl/errors.h"
#include "rtl/output_lock.h"
#include "tests/model/run_fixture.h"

namespace {

namespace fs = std::filesystem;
using Outcome = rtl::OutputLock::Outcome;

// A lock another holder took directly, on a descriptor of its own.
class ForeignLock {
public:
    ForeignLock(const std::string& name, int operation) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {
        taken_ = fd_ >= 0 && ::flock(fd_, operation | LOCK_NB) == 0;
    }
    ~ForeignLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;
    bool taken() const { return taken_; }

private:
    int fd_;
    bool taken_ = false;
};

// A result folder with a daily and a yearly table in a fresh temporary folder.
struct OutputLockTest : ::testing::Test {
    tolvik::testing::TempFolder temp;
    std::string folder = temp.str() + "result/";
    std::string daily = folder + "rate.dat", yearly = folder + "year.dat";

    void SetUp() override { fs::create_directory(folder); }
    void Make(const std::string& table) { tolvik::testing::write_file(table, "rows\r\n"); }
    rtl::OutputLock Take() const { return rtl::OutputLock(folder, {daily, yearly}); }
    // True when another holder could take every lock this test's holder may hold.
    bool AllFree() const {
        const ForeignLock f(folder, LOCK_EX);
        if (!f.taken()) return false;
        for (const std::string& table : {daily, yearly}) {
            if (fs::exists(table) && !ForeignLock(table, LOCK_EX).taken()) return false;
        }
        return true;
    }
};

TEST_F(OutputLockTest, AnotherHolderStopsOnlyWhereItsLocksMeetThis) {
    enum Table { none = 0, daily_only = 1, yearly_only = 2, both = 3 };
    struct Case {
        const char* what;
        int tables;                 // the tables there
        std::string other;          // what the other holder locks: "daily", "yearly", "folder" or ""
        int operation;              // and how
        Outcome outcome;
        std::size_t busy_file = 0;
    };
    const Case cases[] = {
        {"nothing there, nobody else", none, "", 0, Outcome::held},
        {"both there, nobody else", both, "", 0, Outcome::held},
        {"both there, the daily table held", both, "daily", LOCK_EX, Outcome::file_busy, 0},
        {"both there, the yearly table held", both, "yearly", LOCK_EX, Outcome::file_busy, 1},
        {"both there, the folder shared", both, "folder", LOCK_SH, Outcome::held},
        {"both there, the folder held", both, "folder", LOCK_EX, Outcome::folder_busy},
        {"the daily table missing, the folder shared", yearly_only, "folder", LOCK_SH, Outcome::folder_busy},
        {"the yearly table missing, the daily table held", daily_only, "daily", LOCK_EX, Outcome::file_busy, 0},
        {"nothing there, the folder shared", none, "folder", LOCK_SH, Outcome::folder_busy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(daily);
        fs::remove(yearly);
        if (c.tables & daily_only) Make(daily);
        if (c.tables & yearly_only) Make(yearly);
        std::optional<ForeignLock> other;
        if (!c.other.empty()) {
            other.emplace(c.other == "daily" ? daily : c.other == "yearly" ? yearly : folder, c.operation);
            ASSERT_TRUE(other->taken());
        }
        {
            const rtl::OutputLock lock = Take();
            EXPECT_EQ(lock.outcome(), c.outcome);
            if (c.outcome == Outcome::file_busy) {
                EXPECT_EQ(lock.busy_file(), c.busy_file);
            }
            // A holder that is stopped holds nothing; one that holds stops the next.
            other.reset();
            EXPECT_EQ(AllFree(), c.outcome != Outcome::held);
            if (c.outcome == Outcome::held) {
                EXPECT_NE(Take().outcome(), Outcome::held);
            }
        }
        EXPECT_TRUE(AllFree()) << "released with its object";
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
                  (c.tables & daily_only ? 1 : 0) + (c.tables & yearly_only ? 1 : 0))
            << "no file is made";
    }
}

// A run that finds its tables there holds them; a run that finds one of
// them missing holds the whole folder: whichever the first found, a second
// run on the same tables is stopped, and the hold moves with its object.
TEST_F(OutputLockTest, TheFirstHolderStopsTheSecondWhateverEachFound) {
    for (const bool made : {false, true}) {
        SCOPED_TRACE(made ? "tables there" : "tables missing");
        if (made) {
            Make(daily);
            Make(yearly);
        }
        std::optional<rtl::OutputLock> first;
        first.emplace(Take());
        ASSERT_EQ(first->outcome(), Outcome::held);
        rtl::OutputLock moved(std::move(*first));
        first.reset();
        EXPECT_EQ(moved.outcome(), Outcome::held);
        if (!made) {
            Make(daily); // the first run creates its tables
            Make(yearly);
        }
        const rtl::OutputLock second = Take();
        EXPECT_EQ(second.outcome(), made ? Outcome::file_busy : Outcome::folder_busy);
    }
}

TEST_F(OutputLockTest, WhereNothingCanBeLockedTheWriterGoesOnUnlocked) {
    alarm(60); // a FIFO that is waited on ends this program instead of hanging
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string folder;
    };
    const Case cases[] = {
        {"the daily table a FIFO",
         [&] {
             fs::remove(daily);
             ASSERT_EQ(mkfifo(daily.c_str(), 0644), 0);
         },
         folder},
        {"the yearly table a link to a device", [&] { fs::create_symlink("/dev/null", yearly); }, folder},
        {"the yearly table a folder", [&] { fs::create_directory(yearly); }, folder},
        {"no folder", [] {}, temp.str() + "missing/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::create_directory(folder);
        Make(daily);
        c.prepare();
        const ForeignLock other(folder, LOCK_EX);
        ASSERT_TRUE(other.taken());
        EXPECT_EQ(rtl::OutputLock(c.folder, {daily, yearly}).outcome(), Outcome::unlocked);
    }
    alarm(0);
}

TEST_F(OutputLockTest, ANameWithANulByteIsRefused) {
    for (const auto& [f, table] : {std::pair{folder + '\0' + "x", daily}, std::pair{folder, daily + '\0' + "x"}}) {
        try {
            rtl::OutputLock lock(f, {table, yearly});
            ADD_FAILURE() << "not refused";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.code(), 3);
        }
    }
}

// The locks go with the process that holds them, however it ends: a child
// holds them until it is killed or ends, then they are free.
TEST_F(OutputLockTest, TheHoldEndsWithItsProcess) {
    alarm(60); // a child that never reports ends this program instead of hanging
    Make(daily);
    for (const bool killed : {true, false}) {
        SCOPED_TRACE(killed ? "killed" : "ended");
        int report[2], hold[2];
        ASSERT_EQ(pipe(report), 0);
        ASSERT_EQ(pipe(hold), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            close(hold[1]);
            const rtl::OutputLock lock = Take();
            const char held = lock.outcome() == Outcome::held ? 'y' : 'n';
            char ignored;
            if (write(report[1], &held, 1) != 1 || read(hold[0], &ignored, 1) < 0) _exit(2);
            _exit(0); // while holding: nothing is released on the way out
        }
        close(report[1]);
        close(hold[0]);
        char held = 0;
        ASSERT_EQ(read(report[0], &held, 1), 1);
        EXPECT_EQ(held, 'y');
        EXPECT_EQ(Take().outcome(), Outcome::folder_busy);
        if (killed) kill(child, SIGKILL);
        close(hold[1]); // an ending child reads the end of the pipe
        close(report[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(killed ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(Take().outcome(), Outcome::held);
    }
    alarm(0);
}

} // namespace
