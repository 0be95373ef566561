// Text files of the run-time layer: reading and writing rules, the checked
// and unchecked modes with the one recorded error, and the error codes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/textfile.h"

namespace fs = std::filesystem;

namespace {

class TextFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::IOResult();
        char tmpl[] = "/tmp/tolvik_textfile_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        rtl::IOResult();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::string make(const std::string& name, const std::string& content) const {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    }
    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Opens `name` for reading in the given mode.
    static void open_in(rtl::TextFile& f, const std::string& name, bool checked) {
        f.Assign(name);
        f.set_checked(checked);
        f.Reset();
    }
    static int code_of(const std::function<void()>& op) {
        try {
            op();
        } catch (const rtl::EInOutError& e) {
            EXPECT_EQ(e.kind(), "EInOutError");
            EXPECT_EQ(e.message(), rtl::io_error_message(e.code()));
            return e.code();
        }
        return 0;
    }
    fs::path dir_;
};

// ---- writing --------------------------------------------------------------

TEST_F(TextFileTest, WritesFieldsWithCrLfLineEnds) {
    rtl::TextFile f;
    f.Assign(path("out.dat"));
    f.Rewrite();
    f.Write(rtl::FormatInt(1990, 4));
    f.Write(rtl::FormatInt(5, 4));
    f.Write(" ");
    f.Write(rtl::FormatReal(-12.345, 8, 2));
    f.Write(rtl::FormatReal(0.125, 8, 2));
    f.Write(rtl::FormatReal(2.5, 6, 0));
    f.Write("    temp");
    f.WriteLn();
    f.Write(rtl::FormatInt(-3));
    f.WriteLn();
    f.Close();
    EXPECT_EQ(slurp(path("out.dat")), "1990   5   -12.35    0.13     3    temp\r\n-3\r\n");
}

TEST_F(TextFileTest, RewriteEmptiesAndAppendKeeps) {
    std::string name = make("t.txt", "old content\r\n");
    rtl::TextFile f;
    f.Assign(name);
    f.Append();
    f.Write("more");
    f.WriteLn();
    f.Close();
    EXPECT_EQ(slurp(name), "old content\r\nmore\r\n");
    f.Rewrite();
    f.Write("new");
    f.Close();
    EXPECT_EQ(slurp(name), "new");
}

// A table far larger than the write buffer arrives whole and in order.
TEST_F(TextFileTest, LargeTableIsWrittenCompletely) {
    rtl::TextFile f;
    f.Assign(path("big.dat"));
    f.Rewrite();
    std::string expected;
    for (int i = 0; i < 40000; ++i) {
        f.Write(rtl::FormatInt(i, 6));
        f.Write(rtl::FormatReal(i / 8.0, 12, 3));
        f.WriteLn();
        std::string n = std::to_string(i);
        std::string r = std::to_string(i / 8) + "." + std::string("000125250375500625750875")
                                                          .substr(static_cast<std::size_t>(i % 8) * 3, 3);
        expected += std::string(6 - n.size(), ' ') + n + std::string(12 - r.size(), ' ') + r + "\r\n";
    }
    f.Close();
    EXPECT_EQ(slurp(path("big.dat")), expected);
}

// ---- reading --------------------------------------------------------------

TEST_F(TextFileTest, NumbersSkipBlanksAndLineEnds) {
    std::string name = make("n.txt", "  12\t-3\r\n\r\n +4.5e1\n7 0.25 -.5\t8\r");
    rtl::TextFile f;
    open_in(f, name, true);
    EXPECT_EQ(f.ReadInt(), 12);
    EXPECT_EQ(f.ReadInt(), -3);
    EXPECT_DOUBLE_EQ(f.ReadReal(), 45.0);
    EXPECT_EQ(f.ReadInt(), 7);
    EXPECT_DOUBLE_EQ(f.ReadReal(), 0.25);
    EXPECT_DOUBLE_EQ(f.ReadReal(), -0.5);  // a tab ends the number
    EXPECT_EQ(f.ReadInt(), 8);
    EXPECT_FALSE(f.Eof());                 // the CR is still there
    f.ReadLn();
    EXPECT_TRUE(f.Eof());
    f.Close();
}

TEST_F(TextFileTest, LineEndsLfCrAndCrLf) {
    std::string name = make("l.txt", "first\rsecond\r\nthird\nfourth\n\rsixth");
    rtl::TextFile f;
    open_in(f, name, true);
    std::vector<std::string> lines;
    while (!f.Eof()) {
        lines.push_back(f.ReadStr());
        f.ReadLn();
    }
    f.Close();
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "second", "third", "fourth", "", "sixth"}));
}

// A CR LF split by the read buffer still counts as one line end.
TEST_F(TextFileTest, CrLfAcrossTheReadBuffer) {
    for (std::size_t len : {65535u, 65536u, 65534u}) {
        std::string name = make("b.txt", std::string(len, 'x') + "\r\nnext\r\n");
        rtl::TextFile f;
        open_in(f, name, true);
        EXPECT_EQ(f.ReadStr(100000).size(), len);
        f.ReadLn();
        EXPECT_EQ(f.ReadStr(), "next") << len;
        f.Close();
    }
}

TEST_F(TextFileTest, CharacterTwentySixEndsTheFile) {
    std::string name = make("z.txt", "12 34\x1a 56\r\nmore");
    rtl::TextFile f;
    open_in(f, name, false);
    EXPECT_EQ(f.ReadInt(), 12);
    EXPECT_EQ(f.ReadInt(), 34);
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(f.ReadInt(), 0);
    EXPECT_EQ(f.ReadStr(), "");
    f.ReadLn();
    EXPECT_TRUE(f.Eof());
    EXPECT_EQ(rtl::IOResult(), 0);
    f.Close();

    std::string text = make("t.txt", "abc\x1a" "def\r\n");
    open_in(f, text, true);
    EXPECT_EQ(f.ReadStr(), "abc");
    EXPECT_TRUE(f.Eof());
    f.Close();
}

TEST_F(TextFileTest, ReadStrKeepsLeadingBlanksAndHonoursTheLimit) {
    std::string name = make("s.txt", "  Parameter file of birch  \r\nsecond\r\n");
    rtl::TextFile f;
    open_in(f, name, true);
    EXPECT_EQ(f.ReadStr(6), "  Para");
    EXPECT_EQ(f.ReadStr(), "meter file of birch  "); // the rest of the line stays for the next read
    EXPECT_EQ(f.ReadStr(), "");                       // still at the line end
    f.ReadLn();
    EXPECT_EQ(f.ReadStr(), "second");
    f.Close();
}

// Value, error code and what the next read sees, per content and kind.
TEST_F(TextFileTest, EndOfFileAndMalformedNumbers) {
    enum Kind { Int, Real };
    struct Case {
        std::string content;
        Kind kind;
        double value;
        int code;
    };
    using namespace std::string_literals;
    const Case cases[] = {
        {"", Int, 0, 0},            // end of file: integer 0, no error
        {"   \r\n \n", Int, 0, 0},
        {"", Real, 0, 106},         // nothing at all left: invalid input
        {"   \r\n \n", Real, 0, 0}, // only blanks and line ends left: 0, no error
        {"\x1a", Real, 0, 106},     // character 26 is the end of the file
        {" \x1a", Real, 0, 0},
        {"12.5", Int, 0, 106},      // a decimal point makes an integer malformed
        {"1e3", Int, 0, 106},
        {"12x", Int, 0, 106},
        {"-", Int, 0, 106},
        {"99999999999", Int, 0, 106}, // beyond 32 bits
        {"-2147483648", Int, -2147483648.0, 0},
        {"1,5", Real, 0, 106},      // a comma makes a real malformed
        {"1.2.3", Real, 0, 106},
        {"abc", Real, 0, 106},
        {"1e", Real, 0, 106},
        {".", Real, 0, 106},
        {"1e400", Real, 0, 106},
        {"5.", Real, 5, 0},
        {".5", Real, 0.5, 0},
        {"-2.5E-1", Real, -0.25, 0},
        {"+3", Real, 3, 0},
        {"42", Real, 42, 0},
        // Only blank, tab, CR and LF separate numbers: any other control
        // character, before, inside or after the digits, belongs to the word.
        {"\t\r\n 7", Int, 7, 0},
        {"\x01" "5", Int, 0, 106},
        {"5\x01", Int, 0, 106},
        {"1\x0c" "5", Real, 0, 106},
        {"\x0b" "2.5", Real, 0, 106},
        {"\x1b" "2", Int, 0, 106},
        {"7\x7f", Int, 0, 106},
        {"1\0" "5"s, Int, 0, 106},
        {"\0" "1.5"s, Real, 0, 106},
        // "15 3" saved as UTF-16, with and without the byte-order mark.
        {"\xff\xfe" "1\0" "5\0" " \0" "3\0"s, Real, 0, 106},
        {"1\0" "5\0" " \0" "3\0"s, Int, 0, 106},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("content \"" + c.content + "\"");
        std::string name = make("e.txt", c.content);
        // Unchecked: the value read and the recorded code.
        {
            rtl::TextFile f;
            open_in(f, name, false);
            double v = c.kind == Int ? f.ReadInt() : f.ReadReal();
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(rtl::IOResult(), c.code);
            f.Close();
        }
        // Checked: the same code raised at once.
        {
            rtl::TextFile f;
            open_in(f, name, true);
            EXPECT_EQ(code_of([&] { c.kind == Int ? f.ReadInt() : f.ReadReal(); }), c.code);
            EXPECT_EQ(rtl::IOResult(), 0);
            f.Close();
        }
    }
}

// ---- the recorded error ---------------------------------------------------

// Runs `body` with standard output going to `file`; returns what was written.
std::string capture_stdout(const std::string& file, const std::function<void()>& body) {
    int saved = dup(1);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    close(fd);
    body();
    dup2(saved, 1);
    close(saved);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(TextFileTest, StdOutWritesCrLf) {
    std::string out = capture_stdout(path("stdout.txt"), [] {
        auto& o = rtl::TextFile::StdOut();
        o.Write("simultaions");
        o.WriteLn();
        o.Write(rtl::FormatReal(1.5, 5, 1));
        o.WriteLn();
    });
    EXPECT_EQ(out, "simultaions\r\n  1.5\r\n");
}

TEST_F(TextFileTest, RecordedErrorSilencesEveryTextFileUntilTaken) {
    std::string bad = make("bad.txt", "x1");
    std::string good = make("good.txt", "17 2.5\r\nline\r\n");
    rtl::TextFile a, b, w;
    open_in(a, bad, false);
    open_in(b, good, false);
    w.Assign(path("w.txt"));
    w.set_checked(false);
    w.Rewrite();
    w.Write("before");

    EXPECT_EQ(a.ReadInt(), 0); // malformed: records 106
    ASSERT_TRUE(rtl::io_error_pending());

    rtl::TextFile::StdOut().set_checked(false);
    std::string out = capture_stdout(path("stdout.txt"), [&] {
        EXPECT_EQ(b.ReadInt(), 0);
        EXPECT_EQ(b.ReadReal(), 0.0);
        EXPECT_EQ(b.ReadStr(), "");
        b.ReadLn();
        EXPECT_TRUE(b.Eof());
        w.Write("during");
        w.Write(rtl::FormatReal(1.0, 5, 1));
        w.WriteLn();
        rtl::TextFile::StdOut().Write("silenced");
        rtl::TextFile::StdOut().WriteLn();
        rtl::TextFile c;
        c.Assign(path("never.txt"));
        c.set_checked(false);
        c.Rewrite();
        EXPECT_FALSE(c.is_open());
    });
    rtl::TextFile::StdOut().set_checked(true);
    EXPECT_EQ(out, "");
    EXPECT_FALSE(fs::exists(path("never.txt")));
    EXPECT_TRUE(rtl::io_error_pending());

    EXPECT_EQ(rtl::IOResult(), 106); // taken: everything works again
    EXPECT_EQ(rtl::IOResult(), 0);
    EXPECT_EQ(b.ReadInt(), 17);       // nothing was consumed meanwhile
    EXPECT_EQ(b.ReadReal(), 2.5);
    w.Write("after");
    w.Close();
    EXPECT_EQ(slurp(path("w.txt")), "beforeafter");
}

TEST_F(TextFileTest, CheckedOperationRaisesTheRecordedError) {
    std::string good = make("good.txt", "17\r\n");
    rtl::TextFile unchecked, checked;
    unchecked.set_checked(false);
    unchecked.Assign(path("missing.txt"));
    unchecked.Reset(); // records 2
    ASSERT_TRUE(rtl::io_error_pending());
    // A checked operation reached in that state raises 2 and takes the
    // record; the file is not opened.
    EXPECT_EQ(code_of([&] { open_in(checked, good, true); }), 2);
    EXPECT_FALSE(rtl::io_error_pending());
    EXPECT_FALSE(checked.is_open());

    unchecked.Reset();
    EXPECT_EQ(code_of([&] { checked.Reset(); }), 2);
    checked.Reset();
    EXPECT_EQ(checked.ReadInt(), 17);
    unchecked.Reset();
    EXPECT_EQ(code_of([&] { checked.ReadInt(); }), 2);
    EXPECT_EQ(rtl::IOResult(), 0);
    unchecked.Reset();
    EXPECT_EQ(code_of([&] { rtl::TextFile::StdOut().Write("x"); }), 2);
    checked.Close();
}

// ---- error codes ----------------------------------------------------------

TEST_F(TextFileTest, ErrorCodesOfFileOperations) {
    // Opening a FIFO or a device for reading must never wait; should it
    // regress, the alarm ends this test program instead of hanging the suite.
    alarm(60);
    make("in.txt", "1 2\r\n");
    fs::create_directory(path("folder"));
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", path("zero"));
    fs::create_symlink(path("in.txt"), path("link.txt"));
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock_name = path("sock");
    ASSERT_LT(sock_name.size(), sizeof(address.sun_path));
    sock_name.copy(address.sun_path, sock_name.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const std::string nul_name = path("in.txt") + std::string(1, '\0') + "x.txt";
    struct Case {
        const char* what;
        std::function<void(rtl::TextFile&)> op;
        int code;
    };
    auto reset = [&](const std::string& n) { return [=](rtl::TextFile& f) { f.Assign(n); f.Reset(); }; };
    auto rewrite = [&](const std::string& n) { return [=](rtl::TextFile& f) { f.Assign(n); f.Rewrite(); }; };
    auto append = [&](const std::string& n) { return [=](rtl::TextFile& f) { f.Assign(n); f.Append(); }; };
    const std::string in = path("in.txt");
    const Case cases[] = {
        {"reset missing file", reset(path("missing.txt")), 2},
        {"reset in missing folder", reset(path("nofolder/x.txt")), 3},
        {"reset empty name", reset(""), 2},
        {"reset a folder", reset(path("folder")), 5},
        // Only a regular file is read.
        {"reset a FIFO", reset(path("fifo")), 5},
        {"reset a link to a device", reset(path("zero")), 5},
        {"reset a socket", reset(sock_name), 5},
        // A name with a NUL byte names no file, not the file before the NUL.
        {"reset a name with a NUL byte", reset(nul_name), 3},
        {"rewrite a name with a NUL byte", rewrite(nul_name), 3},
        {"append a name with a NUL byte", append(nul_name), 3},
        {"rewrite in missing folder", rewrite(path("nofolder/x.txt")), 3},
        {"rewrite a folder", rewrite(path("folder")), 5},
        {"rewrite empty name", rewrite(""), 3},
        {"append missing file", append(path("missing.txt")), 2},
        {"append in missing folder", append(path("nofolder/x.txt")), 3},
        {"close unopened", [](rtl::TextFile& f) { f.Close(); }, 103},
        {"read unopened", [](rtl::TextFile& f) { f.ReadInt(); }, 103},
        {"readln unopened", [](rtl::TextFile& f) { f.ReadLn(); }, 103},
        {"eof unopened", [](rtl::TextFile& f) { f.Eof(); }, 103},
        {"write unopened", [](rtl::TextFile& f) { f.Write("x"); }, 103},
        {"read output", [&](rtl::TextFile& f) { f.Assign(path("o.txt")); f.Rewrite(); f.ReadReal(); }, 104},
        {"readstr output", [&](rtl::TextFile& f) { f.Assign(path("o.txt")); f.Rewrite(); f.ReadStr(); }, 104},
        {"eof output", [&](rtl::TextFile& f) { f.Assign(path("o.txt")); f.Rewrite(); f.Eof(); }, 104},
        {"write input", [&](rtl::TextFile& f) { f.Assign(in); f.Reset(); f.Write(rtl::FormatInt(1)); }, 105},
        {"writeln input", [&](rtl::TextFile& f) { f.Assign(in); f.Reset(); f.WriteLn(); }, 105},
        {"close twice", [&](rtl::TextFile& f) { f.Assign(in); f.Reset(); f.Close(); f.Close(); }, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            rtl::TextFile f;
            EXPECT_EQ(code_of([&] { c.op(f); }), c.code);
        }
        {
            rtl::TextFile f;
            f.set_checked(false);
            EXPECT_NO_THROW(c.op(f));
            EXPECT_EQ(rtl::IOResult(), c.code);
        }
    }
    EXPECT_EQ(slurp(path("in.txt")), "1 2\r\n");
    // A link to a regular file is read as the file.
    rtl::TextFile linked;
    open_in(linked, path("link.txt"), true);
    EXPECT_EQ(linked.ReadInt(), 1);
    linked.Close();
    close(sock);
    alarm(0);
}

// A write that fails on the way to the disk is reported, at the latest by
// Close.
TEST_F(TextFileTest, DiskFullIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    {
        rtl::TextFile f;
        f.Assign("/dev/full");
        f.Rewrite();
        f.Write("a short line");
        f.WriteLn();
        EXPECT_EQ(code_of([&] { f.Close(); }), 101);
        EXPECT_FALSE(f.is_open());
    }
    {
        rtl::TextFile f;
        f.set_checked(false);
        f.Assign("/dev/full");
        f.Rewrite();
        f.Write("a short line");
        f.Close();
        EXPECT_EQ(rtl::IOResult(), 101);
    }
    {
        // Reopening a file closes it first and reports what failed there.
        rtl::TextFile f;
        f.Assign("/dev/full");
        f.Rewrite();
        f.Write("lost");
        f.Assign(path("next.txt"));
        EXPECT_EQ(code_of([&] { f.Rewrite(); }), 101);
        EXPECT_FALSE(f.is_open());
    }
    {
        // A table larger than the buffer fails while it is written.
        rtl::TextFile f;
        f.Assign("/dev/full");
        f.Rewrite();
        int code = code_of([&] {
            for (int i = 0; i < 100000; ++i) {
                f.Write(rtl::FormatReal(i, 10, 2));
                f.WriteLn();
            }
        });
        EXPECT_EQ(code, 101);
    } // the destructor closes quietly
    EXPECT_EQ(rtl::IOResult(), 0);
}

TEST_F(TextFileTest, DestructorFlushesWhatWasWritten) {
    {
        rtl::TextFile f;
        f.Assign(path("d.txt"));
        f.Rewrite();
        f.Write("kept");
    }
    EXPECT_EQ(slurp(path("d.txt")), "kept");
}

} // namespace
