// A writer's hold on its files: what another holder stops and what it
// leaves free, on a local disk and under the rules of a network disk; the
// files it makes for the hold and removes again; and that the hold goes
// with its object and its process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <dirent.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/errors.h"
#include "rtl/output_lock.h"
#include "rtl/textfile.h"
#include "tests/model/run_fixture.h"
#include "tests/rtl/lock_rules.h"

namespace {

namespace fs = std::filesystem;
using Outcome = rtl::OutputLock::Outcome;
using tolvik::testing::LockRules;
using tolvik::testing::NetworkLockRules;
using tolvik::testing::read_file;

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

// The lock rules of the disks the holds are tried on.
const std::pair<std::string, rtl::OutputLock::LockCall> kDisks[] = {{"local disk", nullptr},
                                                                     {"network disk", NetworkLockRules}};

// A result folder with a daily and a yearly table in a fresh temporary folder.
struct OutputLockTest : ::testing::Test {
    tolvik::testing::TempFolder temp;
    std::string folder = temp.str() + "result/";
    std::string daily = folder + "rate.dat", yearly = folder + "year.dat";

    void SetUp() override { fs::create_directory(folder); }
    // An empty result folder again.
    void Fresh() {
        fs::remove_all(folder);
        fs::create_directory(folder);
    }
    void Make(const std::string& table) { tolvik::testing::write_file(table, "rows\r\n"); }
    rtl::OutputLock Take() const { return rtl::OutputLock({daily, yearly}); }
    // True when another holder could lock each table that is there.
    bool AllFree() const {
        for (const std::string& table : {daily, yearly}) {
            if (fs::exists(table) && !ForeignLock(table, LOCK_EX).taken()) return false;
        }
        return true;
    }
    // Every entry of the folder (links not followed) with what it holds.
    std::map<std::string, std::string> Entries() const {
        std::map<std::string, std::string> entries;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            entries[name] = e.is_symlink() ? "-> " + fs::read_symlink(e.path()).string()
                                           : e.is_regular_file() ? read_file(e.path()) : "?";
        }
        return entries;
    }
};

// The hold meets another holder only on the very files they share, under
// the rules of a local disk and of a network disk alike: another run's
// tables in the same folder, or the folder itself held, leave this run
// free.
TEST_F(OutputLockTest, AnotherHolderStopsOnlyWhereItsFilesMeetThese) {
    enum Table { none = 0, daily_only = 1, yearly_only = 2, both = 3 };
    struct Case {
        const char* what;
        int tables;                      // the tables there
        std::vector<std::string> other;  // what the other holder holds: "daily", "yearly", "another"
        Outcome outcome;
        std::size_t busy_file = 0;
    };
    const Case cases[] = {
        {"nothing there, nobody else", none, {}, Outcome::held},
        {"both there, nobody else", both, {}, Outcome::held},
        {"both there, the daily table held", both, {"daily", "yearly"}, Outcome::busy, 0},
        {"both there, the yearly table held", both, {"yearly"}, Outcome::busy, 1},
        {"nothing there, both held by a run that made them", none, {"daily", "yearly"}, Outcome::busy, 0},
        {"the yearly table missing, the daily table held", daily_only, {"daily"}, Outcome::busy, 0},
        {"the daily table missing, the yearly table held", yearly_only, {"yearly"}, Outcome::busy, 1},
        {"nothing there, another run's table in the folder held", none, {"another"}, Outcome::held},
        {"both there, another run's table in the folder held", both, {"another"}, Outcome::held},
    };
    for (const auto& [disk, rules] : kDisks) {
        const LockRules in_force(rules);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + disk);
            Fresh();
            if (c.tables & daily_only) Make(daily);
            if (c.tables & yearly_only) Make(yearly);
            const auto before = Entries();
            std::optional<rtl::OutputLock> other;
            if (!c.other.empty()) {
                std::vector<std::string> names;
                for (const std::string& o : c.other) names.push_back(o == "daily" ? daily : o == "yearly" ? yearly : folder + "other.dat");
                other.emplace(names);
                ASSERT_EQ(other->outcome(), Outcome::held);
            }
            {
                const rtl::OutputLock lock = Take();
                EXPECT_EQ(lock.outcome(), c.outcome);
                if (c.outcome == Outcome::busy) {
                    EXPECT_EQ(lock.stopping_file(), c.busy_file);
                }
                // A holder that is stopped holds nothing; one that holds stops the next.
                other.reset();
                EXPECT_EQ(AllFree(), c.outcome != Outcome::held);
                if (c.outcome == Outcome::held) {
                    EXPECT_TRUE(fs::is_regular_file(daily) && fs::is_regular_file(yearly)) << "made for the hold";
                    const rtl::OutputLock second = Take();
                    EXPECT_EQ(second.outcome(), Outcome::busy);
                    EXPECT_EQ(second.stopping_file(), 0u);
                }
            }
            EXPECT_TRUE(AllFree()) << "released with its object";
            EXPECT_EQ(Entries(), before) << "a file made for the hold and left empty goes with it";
        }
    }
}

// Whichever of two holders of the same files comes first, and whatever
// each found there, the second is stopped, and the hold moves with its
// object. Under the rules of a network disk the old way of holding (the
// folder locked, the files opened for reading) held nothing at all.
TEST_F(OutputLockTest, TheFirstHolderStopsTheSecondWhateverEachFound) {
    for (const auto& [disk, rules] : kDisks) {
        const LockRules in_force(rules);
        for (const bool made : {false, true}) {
            SCOPED_TRACE(std::string(made ? "tables there" : "tables missing") +
                         ", " + disk);
            Fresh();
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
            EXPECT_TRUE(fs::exists(daily) && fs::exists(yearly)) << "the moved-from object removed nothing";
            const rtl::OutputLock second = Take();
            EXPECT_EQ(second.outcome(), Outcome::busy);
            EXPECT_EQ(second.stopping_file(), 0u);
        }
    }
}

// A file made for the hold stays once something is written to it: the
// writer writes the files by their names. One made through a link to a
// file not yet there is made at the end of the link, and removed from
// there.
TEST_F(OutputLockTest, FilesMadeForTheHoldStayOnlyWhenWritten) {
    const std::string elsewhere = temp.str() + "elsewhere/";
    fs::create_directory(elsewhere);
    fs::create_symlink("../elsewhere/year.dat", yearly);
    {
        const rtl::OutputLock lock = Take();
        ASSERT_EQ(lock.outcome(), Outcome::held);
        EXPECT_TRUE(fs::is_regular_file(elsewhere + "year.dat"));
        EXPECT_TRUE(fs::is_symlink(yearly));
        tolvik::testing::write_file(daily, "daily rows\r\n");
    }
    EXPECT_EQ(read_file(daily), "daily rows\r\n");
    EXPECT_FALSE(fs::exists(elsewhere + "year.dat"));
    EXPECT_TRUE(fs::is_symlink(yearly)) << "the link itself is left alone";
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Two names of one file are never held as two files: the hold says which.
TEST_F(OutputLockTest, TwoNamesOfOneFileAreTold) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"a hard link", [&] { Make(daily); fs::create_hard_link(daily, yearly); }},
        {"a link to the other", [&] { Make(daily); fs::create_symlink("rate.dat", yearly); }},
        {"a link to the other, which is still to be made", [&] { fs::create_symlink("rate.dat", yearly); }},
        {"both links to one file still to be made",
         [&] {
             fs::create_symlink("../both.dat", daily);
             fs::create_symlink("../both.dat", yearly);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(temp.str() + "both.dat");
        Fresh();
        c.prepare();
        const auto before = Entries();
        {
            const rtl::OutputLock lock = Take();
            EXPECT_EQ(lock.outcome(), Outcome::same_file);
            EXPECT_EQ(lock.stopping_file(), 1u);
            EXPECT_EQ(lock.same_as(), 0u);
        }
        EXPECT_EQ(Entries(), before);
        EXPECT_FALSE(fs::exists(temp.str() + "both.dat"));
        EXPECT_TRUE(AllFree());
    }
}

TEST_F(OutputLockTest, WhereNothingCanBeLockedTheWriterGoesOnUnlocked) {
    alarm(60); // a FIFO that is waited on ends this program instead of hanging
    struct Case {
        const char* what;
        std::function<void()> prepare;
        rtl::OutputLock::LockCall rules = nullptr;
    };
    const Case cases[] = {
        {"the daily table a FIFO",
         [&] {
             fs::remove(daily);
             ASSERT_EQ(mkfifo(daily.c_str(), 0644), 0);
         }},
        {"the yearly table a link to a device", [&] { fs::create_symlink("/dev/null", yearly); }},
        {"a file system without locks", [] {}, tolvik::testing::NoLocks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        c.prepare();
        const auto before = Entries();
        const LockRules in_force(c.rules);
        EXPECT_EQ(Take().outcome(), Outcome::unlocked);
        EXPECT_EQ(Entries(), before) << "nothing made is left";
    }
    alarm(0);
}

// A table that cannot be opened or made for writing, a folder among them,
// stops the hold with the errno that writing it gives: the writer's own open
// of the name (made or emptied) fails with the same input/output error, and
// nothing that the hold made is left. A FIFO before it does not hide it.
TEST_F(OutputLockTest, ATableThatCannotBeWrittenStopsTheHold) {
    const std::string file = temp.str() + "file.dat";
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::size_t table; // the one that cannot be written
        int code;          // the input/output error of writing it
        bool as_ordinary_user = false;
    };
    const Case cases[] = {
        {"the yearly table in a folder that is not there", [&] { fs::create_symlink("missing/year.dat", yearly); }, 1,
         2},
        {"the daily table in a folder that is not there", [&] { fs::create_symlink("missing/rate.dat", daily); }, 0,
         2},
        {"the yearly table a link to itself", [&] { fs::create_symlink("year.dat", yearly); }, 1, 3},
        // A folder is never written as a table, however it is reached.
        {"the yearly table a folder", [&] { fs::create_directory(yearly); }, 1, 5},
        {"the daily table a link to a folder", [&] { fs::create_symlink("..", daily); }, 0, 5},
        {"the yearly table a link to a folder, named with a slash", [&] { fs::create_symlink("../", yearly); }, 1,
         5},
        {"the yearly table a link to a folder not there, named with a slash",
         [&] { fs::create_symlink("missing/", yearly); }, 1, 5},
        {"the yearly table a link to a file, named with a slash",
         [&] {
             Make(file);
             fs::create_symlink("../file.dat/", yearly);
         },
         1, 5},
        {"the yearly table below a file", [&] {
             Make(file);
             fs::create_symlink("../file.dat/year.dat", yearly);
         },
         1, 3},
        {"the daily table a FIFO, the yearly table in a folder that is not there",
         [&] {
             ASSERT_EQ(mkfifo(daily.c_str(), 0644), 0);
             fs::create_symlink("missing/year.dat", yearly);
         },
         1, 2},
        {"a result folder this user may not write", [&] { fs::permissions(folder, fs::perms(0555)); }, 0, 5, true},
        {"a daily table this user may not write",
         [&] {
             Make(daily);
             fs::permissions(daily, fs::perms(0444));
         },
         0, 5, true},
    };
    fs::permissions(temp.path(), fs::perms(0755));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        Fresh();
        c.prepare();
        const auto before = Entries();
        const std::string name = c.table == 0 ? daily : yearly;
        const auto take = [&]() -> std::string {
            int code = 0;
            {
                const rtl::OutputLock lock = Take();
                if (lock.outcome() != Outcome::cannot_write) return "not stopped as a table that cannot be written";
                if (lock.stopping_file() != c.table) return "another table named";
                code = rtl::OpenErrorCode(lock.error(), name);
            }
            if (Entries() != before) return "a file made for the hold was left";
            // What the writer meets on its own.
            rtl::TextFile writer;
            writer.Assign(name);
            try {
                writer.Rewrite();
                return "the writer wrote the table";
            } catch (const rtl::EInOutError& e) {
                if (e.code() != code) return "error " + std::to_string(code) + ", the writer's " + std::to_string(e.code());
            }
            if (code != c.code) return "error " + std::to_string(code);
            return "";
        };
        EXPECT_EQ(c.as_ordinary_user ? tolvik::testing::AsOrdinaryUser(take) : take(), "");
        fs::permissions(folder, fs::perms(0755));
    }
}

// Another holder that makes or removes a table between this holder's look
// and its open is met by looking again: the hold is taken when the other
// stops in time, and where it never stops this holder gives way to it as
// to a holder of the table. It never goes on without its locks.
TEST_F(OutputLockTest, ALostRaceIsLookedForAgainAndNeverLeavesTheTablesUnheld) {
    struct Case {
        const char* what;
        bool there;      // the daily table there at the start
        int races;       // the looks at which the other holder acts; -1: every one
        Outcome outcome;
    };
    const Case cases[] = {
        {"made once meanwhile", false, 1, Outcome::held},
        {"removed once meanwhile", true, 1, Outcome::held},
        {"made and removed three times", false, 3, Outcome::held},
        {"removed and made nine times", true, 9, Outcome::held},
        {"made and removed at every look", false, -1, Outcome::busy},
        {"removed and made at every look", true, -1, Outcome::busy},
    };
    for (const auto& [disk, rules] : kDisks) {
        const LockRules in_force(rules);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + disk);
            Fresh();
            if (c.there) Make(daily);
            int acted = 0;
            const tolvik::testing::BetweenLookAndOpen other([&](const std::string& name) {
                if (name != daily || (c.races >= 0 && acted >= c.races)) return;
                ++acted;
                if (fs::exists(daily))
                    fs::remove(daily);
                else
                    Make(daily);
            });
            const rtl::OutputLock lock = Take();
            EXPECT_EQ(lock.outcome(), c.outcome);
            if (c.outcome == Outcome::held) {
                EXPECT_EQ(acted, c.races);
                EXPECT_FALSE(ForeignLock(daily, LOCK_EX).taken()) << "the table at the name is held";
                EXPECT_FALSE(ForeignLock(yearly, LOCK_EX).taken()) << "the table at the name is held";
            } else {
                EXPECT_EQ(lock.stopping_file(), 0u);
                EXPECT_FALSE(fs::exists(yearly)) << "nothing of this holder is left";
                EXPECT_TRUE(AllFree());
            }
        }
    }
}

// The guards of a holder against another that acts at the moment this one
// locks: a name that no longer leads to the file locked is taken afresh, a
// file this holder made that another holds is left to it, and a file this
// holder made is removed only while its name still leads to it. In every
// case the other holder alone holds the daily table, and keeps it.
TEST_F(OutputLockTest, AnotherHolderActingWhileThisOneLocksKeepsTheTable) {
    struct Case {
        const char* what;
        bool there;   // the daily table there at the start (else this holder makes it)
        bool replace; // the other removes the table and makes and holds a new one; else holds this one's
    };
    const Case cases[] = {
        {"the table there replaced by another holder's", true, true},
        {"the table made here replaced by another holder's", false, true},
        {"the table made here taken by another holder", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.there) Make(daily);
        std::optional<rtl::OutputLock> other;
        bool acting = false;
        const LockRules in_force([&](int fd, int operation) {
            if (!other && !acting) {
                acting = true;
                if (c.replace) fs::remove(daily);
                other.emplace(std::vector<std::string>{daily});
                if (c.replace) tolvik::testing::write_file(daily, "the other holder's rows\r\n");
            }
            return ::flock(fd, operation);
        });
        {
            const rtl::OutputLock lock = Take();
            ASSERT_TRUE(other.has_value());
            EXPECT_EQ(other->outcome(), Outcome::held);
            EXPECT_EQ(lock.outcome(), Outcome::busy);
            EXPECT_EQ(lock.stopping_file(), 0u);
        }
        EXPECT_TRUE(fs::is_regular_file(daily)) << "the other holder's table was removed";
        EXPECT_FALSE(ForeignLock(daily, LOCK_EX).taken()) << "the table at the name is not the other holder's";
        if (c.replace) {
            EXPECT_EQ(read_file(daily), "the other holder's rows\r\n");
        }
        EXPECT_FALSE(fs::exists(yearly));
    }
}

// A hold that is left by a raise on its way (from one of its calls, as
// another holder's at work, or for want of memory) leaves nothing behind:
// no table held or open, and no table made for it. One left held would
// shut out every later run of those tables for as long as the process
// lives.
TEST_F(OutputLockTest, ARaiseOnTheWayLeavesNothingHeldOpenOrMade) {
    using tolvik::testing::BetweenLookAndOpen;
    const auto open_descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    struct Case {
        const char* what;
        bool daily_there;
        int lock_raises;  // the lock call of this table raises (1 the first), 0: none
        int look_raises;  // the look call of this table raises, 0: none
    };
    const Case cases[] = {
        {"locking the first table, made for the hold", false, 1, 0},
        {"locking the second table, the first one there", true, 2, 0},
        {"looking at the second table", false, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        if (c.daily_there) Make(daily);
        const auto before = Entries();
        const auto descriptors = open_descriptors();
        int locks = 0, looks = 0;
        const LockRules raising([&](int fd, int operation) {
            if (++locks == c.lock_raises) throw std::runtime_error("raised while locking");
            return ::flock(fd, operation);
        });
        const BetweenLookAndOpen looking([&](const std::string&) {
            if (++looks == c.look_raises) throw std::runtime_error("raised while looking");
        });
        EXPECT_THROW(Take(), std::runtime_error);
        EXPECT_EQ(open_descriptors(), descriptors);
        EXPECT_TRUE(AllFree());
        EXPECT_EQ(Entries(), before);
    }
}

TEST_F(OutputLockTest, ANameWithANulByteIsRefused) {
    for (const auto& [first, second] : {std::pair{daily + '\0' + "x", yearly}, std::pair{daily, yearly + '\0' + "x"}}) {
        try {
            rtl::OutputLock lock({first, second});
            ADD_FAILURE() << "not refused";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.code(), 3);
        }
    }
    EXPECT_TRUE(fs::is_empty(folder));
}

// A result folder its user may write but not read (mode 0333) holds the
// tables as any other: the hold needs nothing of the folder but its names.
TEST_F(OutputLockTest, AFolderThatCannotBeReadIsNoHindrance) {
    fs::permissions(temp.path(), fs::perms(0711));
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.c_str(), tolvik::testing::kOrdinaryUser, tolvik::testing::kOrdinaryGroup), 0);
    }
    fs::permissions(folder, fs::perms(0333));
    const std::string went_wrong = tolvik::testing::AsOrdinaryUser([&]() -> std::string {
        if (::opendir(folder.c_str()) != nullptr) return "the folder can be read";
        const rtl::OutputLock first = Take();
        const rtl::OutputLock second = Take();
        if (first.outcome() != Outcome::held) return "not held";
        if (second.outcome() != Outcome::busy) return "held twice";
        return "";
    });
    EXPECT_EQ(went_wrong, "");
    fs::permissions(folder, fs::perms(0755));
    EXPECT_TRUE(fs::is_empty(folder)) << "the tables made for the hold went with it";
}

// The locks go with the process that holds them, however it ends: a child
// holds them until it is killed or ends, then they are free.
TEST_F(OutputLockTest, TheHoldEndsWithItsProcess) {
    alarm(60); // a child that never reports ends this program instead of hanging
    Make(daily);
    Make(yearly);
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
        EXPECT_EQ(Take().outcome(), Outcome::busy);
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
