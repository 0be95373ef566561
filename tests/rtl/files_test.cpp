// Folders and file names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "rtl/errors.h"
#include "rtl/files.h"

namespace fs = std::filesystem;

namespace {

TEST(Folders, ForceDirectoriesAndReadableFiles) {
    // mkdtemp replaces the XXXXXX in place, which gives each run its own folder.
    char tmpl[] = "/tmp/tolvik_files_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string deep = (dir / "a" / "b c" / "birch result/").string();
    // Every missing level is made, including a name with a space and one with a trailing slash.
    rtl::ForceDirectories(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    rtl::ForceDirectories(deep); // already there: nothing happens
    std::ofstream(dir / "file.txt") << "x";
    // A regular file cannot hold a subfolder; the call must return without throwing, just like the
    // empty name below.
    rtl::ForceDirectories((dir / "file.txt" / "sub").string()); // cannot: ignored
    rtl::ForceDirectories("");

    // Only an existing regular file counts as readable: a folder, a missing name and the empty
    // name do not.
    EXPECT_TRUE(rtl::FileReadable((dir / "file.txt").string()));
    EXPECT_FALSE(rtl::FileReadable((dir / "missing.txt").string()));
    EXPECT_FALSE(rtl::FileReadable(deep));
    EXPECT_FALSE(rtl::FileReadable(""));
    fs::remove_all(dir);
}

TEST(FileNames, ControlCharactersAreShownEscaped) {
    using namespace std::string_literals;
    // The literal on the NUL case uses the "s" suffix, so the embedded NUL and the text after it
    // stay in the std::string.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"parameters new result/spruce 1991 - 1996.dat", "parameters new result/spruce 1991 - 1996.dat"},
        {"clim\\birch1990.cli", "clim\\birch1990.cli"},            // a backslash stays
        {"\xd0\xbb\xd0\xb5\xd1\x81.crn", "\xd0\xbb\xd0\xb5\xd1\x81.crn"}, // UTF-8 stays as it is
        {"spruce1991.cli\0" "1991.cli"s, "spruce1991.cli\\x001991.cli"},
        {"a\tb\nc\rd\x1a" "e\x7f", "a\\x09b\\x0Ac\\x0Dd\\x1Ae\\x7F"},
        {"", ""},
    };
    // Bytes below 0x20 and 0x7F are shown as \x plus two uppercase hex digits. Bytes from 0x80 up
    // pass unchanged, so UTF-8 names keep their text.
    for (const auto& c : cases) EXPECT_EQ(rtl::ShownName(c.name), c.shown) << rtl::ShownName(c.name);
}

// A fresh folder under /tmp, removed at the end.
struct Folder {
    fs::path dir;
    Folder() {
        char tmpl[] = "/tmp/tolvik_files_XXXXXX";
        // If mkdtemp fails, dir stays empty; the tests check for this before using the folder.
        if (mkdtemp(tmpl) != nullptr) dir = tmpl;
    }
    ~Folder() {
        // The error_code overload keeps the destructor from throwing when dir is empty or already
        // gone.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Lets a test write f / "x.cli" and get the full path as a std::string.
    std::string operator/(const std::string& name) const { return (dir / name).string(); }
};

TEST(Files, OnlyRegularFilesAreReadableAndNoneIsWaitedOn) {
    // SIGALRM's default action ends the process, so a FileReadable that blocks while opening the
    // FIFO fails the run instead of stalling it.
    alarm(60); // a FIFO that is waited on ends this program instead of hanging
    Folder f;
    ASSERT_FALSE(f.dir.empty());
    std::ofstream(f / "x.cli") << "1";
    ASSERT_EQ(mkfifo((f / "fifo.cli").c_str(), 0644), 0);
    // /dev/zero is a character device, not a regular file, so following this link must still give
    // false.
    fs::create_symlink("/dev/zero", f / "zero.cli");
    fs::create_symlink(f / "x.cli", f / "link.cli");
    const struct {
        std::string name;
        bool readable;
    } cases[] = {
        {f / "x.cli", true},
        {f / "link.cli", true},
        {f / "fifo.cli", false},
        {f / "zero.cli", false},
        {f.dir.string(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(rtl::FileReadable(c.name), c.readable) << c.name;
    // Cancels the pending alarm so it cannot fire during later tests.
    alarm(0);
}

// A name with an embedded NUL must be refused with code 3 rather than cut off at the NUL.
TEST(Files, NamesWithANulByteAreRefusedAndReachNothing) {
    Folder f;
    ASSERT_FALSE(f.dir.empty());
    std::ofstream(f / "x.cli") << "1";
    const std::string nul = std::string(1, '\0');
    rtl::FileIdentity id;
    const struct {
        const char* what;
        std::function<void()> op;
    } cases[] = {
        {"ForceDirectories", [&] { rtl::ForceDirectories(f / "made" + nul + "x result/"); }},
        {"FileReadable", [&] { rtl::FileReadable(f / "x.cli" + nul + "1991.cli"); }},
        {"IdentifyFile", [&] { rtl::IdentifyFile(f / "x.cli" + nul + "1991.cli", id); }},
        {"LocateFile", [&] { rtl::LocateFile(f / "x.cli" + nul + "1991.cli"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.op();
            ADD_FAILURE() << "not refused";
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.code(), 3);
        }
    }
    // Had ForceDirectories acted on the part before the NUL, this folder would now exist.
    EXPECT_FALSE(fs::exists(f / "made"));
    EXPECT_FALSE(rtl::ValidFileName("a" + nul));
    // Backslashes and spaces are ordinary characters in a name.
    EXPECT_TRUE(rtl::ValidFileName("a b\\c"));
}

// The same file however it is named: another spelling, a symbolic link, a
// second hard link; never a different file.
TEST(Files, IdentityFollowsSpellingsAndLinks) {
    Folder f;
    ASSERT_FALSE(f.dir.empty());
    fs::create_directory(f / "sub");
    std::ofstream(f / "spruce.crn") << "1991 1.0";
    std::ofstream(f / "other.crn") << "1991 1.0";
    fs::create_symlink(f / "spruce.crn", f / "sub/link.dat");
    // A hard link shares the file itself under a second name, so only an identity check, not a
    // path comparison, can match it.
    fs::create_hard_link(f / "spruce.crn", f / "hard.dat");
    rtl::FileIdentity crn;
    ASSERT_TRUE(rtl::IdentifyFile(f / "spruce.crn", crn));
    EXPECT_TRUE(crn.regular);
    const struct {
        std::string name;
        bool same;
    } cases[] = {
        {f / "sub/../spruce.crn", true},
        {f / "./spruce.crn", true},
        {f / "sub/link.dat", true},
        {f / "hard.dat", true},
        {f / "other.crn", false},
    };
    for (const auto& c : cases) {
        rtl::FileIdentity id;
        ASSERT_TRUE(rtl::IdentifyFile(c.name, id)) << c.name;
        // The case with identical contents under another name must not match, so the comparison is
        // by file, not by content.
        EXPECT_EQ(rtl::SameFile(id, crn), c.same) << c.name;
    }
    rtl::FileIdentity id;
    EXPECT_FALSE(rtl::IdentifyFile(f / "missing.crn", id));
    EXPECT_FALSE(rtl::IdentifyFile("", id));
    // A folder can be identified, but its regular flag is false.
    ASSERT_TRUE(rtl::IdentifyFile(f / "sub", id));
    EXPECT_FALSE(id.regular);
}

// Where writing a name lands, the file there or not yet: links are
// followed as far as they lead, a relative one from its own folder, and
// two names meet where writing them would make or write one file.
TEST(Files, PlacesFollowLinksToFilesNotYetMade) {
    Folder f;
    ASSERT_FALSE(f.dir.empty());
    fs::create_directories(f / "result");
    fs::create_directories(f / "climate");
    std::ofstream(f / "climate/spruce1995.cli") << "1";
    // The relative target is resolved from result/, the link's own folder, not from the working
    // directory.
    fs::create_symlink("../climate/spruce1996.cli", f / "result/rate.dat");  // to a file not yet there
    fs::create_symlink("rate.dat", f / "result/year.dat");                   // through another link
    fs::create_symlink(f / "climate/spruce1995.cli", f / "result/old.dat");  // to a file there
    // The link points at itself, so following it never ends and it must come out as nowhere.
    fs::create_symlink("loop.dat", f / "result/loop.dat");
    // The folder the link leads into does not exist, so nothing could be made there.
    fs::create_symlink("missing/x.dat", f / "result/lost.dat");
    using Kind = rtl::FilePlace::Kind;
    const rtl::FilePlace missing_climate = rtl::LocateFile(f / "climate/spruce1996.cli");
    // For a file not yet made, entry is the last name in the path.
    ASSERT_EQ(missing_climate.kind, Kind::to_make);
    EXPECT_EQ(missing_climate.entry, "spruce1996.cli");
    const rtl::FilePlace climate = rtl::LocateFile(f / "climate/spruce1995.cli");
    ASSERT_EQ(climate.kind, Kind::existing);
    const struct {
        std::string name;
        Kind kind;
        const rtl::FilePlace* same_as; // the place it must meet, or none
        std::string path;              // to_make: the name writing would create
    } cases[] = {
        {f / "result/rate.dat", Kind::to_make, &missing_climate, f / "result/../climate/spruce1996.cli"},
        {f / "result/year.dat", Kind::to_make, &missing_climate, f / "result/../climate/spruce1996.cli"},
        {f / "result/../climate/./spruce1996.cli", Kind::to_make, &missing_climate, ""},
        {f / "result/old.dat", Kind::existing, &climate, ""},
        {f / "climate/spruce1997.cli", Kind::to_make, nullptr, f / "climate/spruce1997.cli"},
        {f / "result/loop.dat", Kind::nowhere, nullptr, ""},
        {f / "result/lost.dat", Kind::nowhere, nullptr, ""},
        {f / "nofolder/x.dat", Kind::nowhere, nullptr, ""},
        {f / "result/", Kind::existing, nullptr, ""},
        {"", Kind::nowhere, nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rtl::FilePlace place = rtl::LocateFile(c.name);
        EXPECT_EQ(place.kind, c.kind);
        if (!c.path.empty()) {
            EXPECT_EQ(place.path, c.path);
        }
        // Each case must meet the place given in same_as and no other; a null same_as meets
        // neither.
        for (const rtl::FilePlace* other : {&missing_climate, &climate})
            EXPECT_EQ(rtl::SamePlace(place, *other), other == c.same_as);
        // SamePlace is reflexive except for nowhere, which matches nothing, not even itself.
        EXPECT_EQ(rtl::SamePlace(place, place), c.kind != Kind::nowhere) << "a place is itself, nowhere is none";
    }
    // LocateFile only looks; following the link to a missing file must not create it.
    EXPECT_FALSE(fs::exists(f / "climate/spruce1996.cli")) << "looking makes nothing";
}

} // namespace
