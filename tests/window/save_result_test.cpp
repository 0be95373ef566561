// SAVE RESULT: the saved parameter file byte for byte, the descriptions taken
// from the current parameter file, the dialog and boxes, and the failures.
#include "window/save_result.h"

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/parameter_file.h"
#include "model/parameters.h"
#include "model/state.h"
#include "rtl/errors.h"
#include "rtl/textfile.h"
#include "tests/model/run_fixture.h"
#include "window/dialogs.h"
#include "window/graphform.h"
#include "window/mainform.h"
#include "window/sliders.h"
#include "fake_dialogs.h"

namespace {

using tolvik::ModelState;
using tolvik::testing::FakeDialogs;

std::string ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
}

// Everything under a folder, sorted by name: the bytes of each regular file,
// what a symbolic link holds, and the kind of anything else (a FIFO is
// never opened).
std::vector<std::pair<std::string, std::string>> Snapshot(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const fs::file_type type = e.symlink_status().type();
        std::string what = "kind " + std::to_string(static_cast<int>(type));
        if (type == fs::file_type::regular) what = ReadBytes(e.path().string());
        if (type == fs::file_type::symlink) what = "link to " + fs::read_symlink(e.path()).string();
        entries.emplace_back(e.path().string(), what);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// A file system of 64 KiB of its own, mounted on a new folder for the
// life of the object, where this process may mount one (as root); it can be
// filled up and made read-only.
class SmallDisk {
public:
    explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {
        std::filesystem::create_directory(folder_);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", 0, kOptions) == 0;
        if (!mounted_) why_ = std::strerror(errno);
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    // Removes every file.
    void Clear() {
        for (const auto& e : std::filesystem::directory_iterator(folder_)) std::filesystem::remove(e.path());
    }
    // A filler file takes every free block.
    void Fill() {
        const int fd = ::open(Path("filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size())) {
        }
        ::close(fd);
    }
    bool SetReadOnly(bool read_only) {
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | (read_only ? MS_RDONLY : 0), kOptions) == 0;
    }

private:
    static constexpr const char* kOptions = "size=64k,mode=0755";
    std::string folder_;
    bool mounted_ = false;
    std::string why_;
};

std::vector<std::string> SplitCrLf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start) + "<no line end>");
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// A current parameter file: 110 lines whose KC, PC, PS and KS lines are
// given by the test; the other lines carry values and texts that SAVE RESULT
// must not take over.
struct SourceFile {
    std::vector<std::string> kc, pc, ps, ks;

    SourceFile() {
        for (int i = 1; i <= 10; ++i) kc.push_back("0.1 kc " + std::to_string(i));
        for (int i = 1; i <= 20; ++i) pc.push_back("0.2 pc " + std::to_string(i));
        for (int i = 1; i <= 10; ++i) ps.push_back("0.3 ps " + std::to_string(i));
        for (int i = 1; i <= 10; ++i) ks.push_back("4 ks " + std::to_string(i));
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> l = {"Source title", "", "source line three", "header"};
        for (int i = 1; i <= 31; ++i) l.push_back("  9.0000" + std::string(i < 10 ? "   " : "  ") +
                                                  std::to_string(i) + " source P text");
        l.push_back("INTEGER ARRAY K(20)");
        for (int i = 1; i <= 20; ++i) l.push_back("     9  " + std::to_string(i) + " source K text");
        l.push_back("");
        l.insert(l.end(), kc.begin(), kc.end());
        l.push_back("");
        l.insert(l.end(), pc.begin(), pc.end());
        l.push_back("Real array ps(10)");
        l.insert(l.end(), ps.begin(), ps.end());
        l.push_back("integer arrey ks(10)");
        l.insert(l.end(), ks.begin(), ks.end());
        return l;
    }
    void Write(const std::string& name) const { WriteBytes(name, JoinCrLf(Lines())); }
};

// 70 characters: longer than every description limit.
const std::string kLong = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-+*/=!?#";

// The state of a completed run, with values that show the widths, the
// decimals and the rounding of every block.
ModelState FixtureState() {
    ModelState s;
    s.completed_runs = 1;
    s.FILT = "  Site 7: Larix, 1960-2005  ";
    s.P_RES[1] = 5;
    s.P_RES[2] = 12.5;
    s.P_RES[3] = -1.25;
    s.P_RES[4] = 0.12345;
    s.P_RES[5] = 12345.678;   // wider than 8 columns
    s.P_RES[23] = 37.25;      // snowpack at the end of the last year
    s.P_RES[24] = 0.987654321; // the run's mean seasonal growth sum
    s.P_RES[31] = 1.1;
    s.K_RES[1] = 1;
    s.K_RES[4] = 1;
    s.K_RES[9] = 7;
    s.K_RES[13] = -3;
    s.K_RES[20] = 123456;
    s.KC_RES[1] = 0.5;
    s.KC_RES[8] = 0.05;
    s.PC_RES[1] = 0.04;
    s.PC_RES[2] = 2.675;
    s.PC_RES[3] = -0.5;
    s.PC_RES[4] = 123.456;
    s.PC_RES[16] = 0.05;
    s.PS_RES[1] = 1.5;
    s.PS_RES[2] = 0.125;
    s.KS_RES[1] = 3;
    s.KS_RES[2] = 12;
    s.KS_RES[3] = -1;
    return s;
}

// The current file of the fixture: descriptions of every kind.
SourceFile FixtureSource() {
    SourceFile f;
    f.kc[0] = "0.3 " + kLong;            // cut to 62 characters, the blank included
    f.kc[1] = "0.1\tsecond kc";          // begins with the tab that ended the number
    f.kc[2] = "   0.2   spaced";         // blanks before the number are passed over
    f.kc[3] = "0.4";                     // no description
    f.pc[0] = "0.04 Vcr - " + kLong;     // cut to 50 characters
    f.ps[0] = "1.0 " + kLong;            // cut to 62
    f.ps[1] = "0.2\tps two";
    f.ks[0] = "3 " + kLong;              // cut to 62
    f.ks[1] = "12\tks two";
    f.ks[9] = "0";
    return f;
}

// The file SAVE RESULT must write for FixtureState() and FixtureSource(),
// line by line as the run reads it back.
std::vector<std::string> FixtureExpected() {
    return {
        "File of parameters",
        "",
        "  Site 7: Larix, 1960-2005  ",
        "PARAMETERS   FORMAT",
        "  5.0000   1 T1   - Minimum temperature for tree growth",
        " 12.5000   2 T2   - Lower end of range of optimal temperatures ",
        " -1.2500   3 T3   - Upper end of range of optimal temperatures",
        "  0.1235   4 T4   - Maximum temperature for tree growth",
        "12345.6780   5 W4   - Maximum soil moisture for tree growth",
        "  0.0000   6      - Coefficient of temperature modulation T+b6",
        "  0.0000   7 Tm   - Sum of temperature for start soil melting",
        "  0.0000   8 sm1  - First coefficient of soil melting",
        "  0.0000   9 sm2  - Second coefficient of soil melting",
        "  0.0000  10 Wo   - Initial soil moisture",
        "  0.0000  11 Pmax - Maximum daily precipitation for saturated s",
        "  0.0000  12 Wmin - Minimum soil moisture (wilting point)",
        "  0.0000  13 lr   - Root depth",
        "  0.0000  14 C2   - First coefficient for calculation of transp",
        "  0.0000  15 C3   - Second coefficient for calculation of trans",
        "  0.0000  16 C1   - Fraction of precip. penetrating soil (not c",
        "  0.0000  17 W1   - Minimum soil moisture for tree growth, rela",
        "  0.0000  18 W2   - Lower end of range of optimal soil moisture",
        "  0.0000  19 W3   - Upper end of range of optimal soil moisture",
        "  0.0000  20 W4   - Growth is stoped at this soil moisture",
        "  0.0000  21 Cd   - Coefficient for water drainage from soil (r",
        "  0.0000  22 Tg   - Sum of temperature to start growth",
        " 37.2500  23 Sno  - Initial snowpack",
        "  0.9877  24      - Rate of snow melting",
        "  0.0000  25      - Minimum temperature snow melting",
        "  0.0000  26      - Temperature correction on elevation",
        "  0.0000  27      - This parameter is changed by program",
        "  0.0000  28      - Coefficient of precipitation modification",
        "  0.0000  29      - This parameter is changed by program",
        "  0.0000  30      - Delta for parameter",
        "  1.1000  31 \t     - Coefficient of solar modification",
        "INTEGER ARRAY K(20)",
        "     1   1  \t - Soil melting  (1), no (0)",
        "     0   2 \t - This parameter is changed by program",
        "     0   3 \t - Estimation with pause for each 5 years if 1, w",
        "     1   4 \t - Snow melting (1), no (0)",
        "     0   5 \t - This parameter is changed by program",
        "     0   6 \t - This parameter is changed by program",
        "     0   7 \t - This parameter is changed by program",
        "     0   8 \t - Maximum duration (days) of latewood formation",
        "     7   9 \t - Period of sum temp. to start growth",
        "     0  10 \t - Period of sum temp. to start soil melting",
        "     0  11 \t - This parameter is changed by program",
        "     0  12 \t - This parameter is changed by program",
        "    -3  13 \t - Options CSCALC 0-4, no calculation (5)",
        "     0  14 \t - This parameter is changed by program",
        "     0  15 \t - Period of cell enlargement after last division",
        "     0  16 \t - This parameter is changed by program",
        "     0  17 \t - This parameter is changed by program",
        "     0  18 \t - Number of parameter which is changed",
        "     0  19 \t - Nnumber of itterations",
        "123456  20 \t - Skale win 5",
        "",
        "0.50  abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345678",
        "0.00 \tsecond kc",
        "0.00    spaced",
        "0.00 ",
        "0.00  kc 5",
        "0.00  kc 6",
        "0.00  kc 7",
        "0.05  kc 8",
        "0.00  kc 9",
        "0.00  kc 10",
        "",
        "0.04  Vcr - abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQ",
        "2.68  pc 2",
        "-0.50  pc 3",
        "123.46  pc 4",
        "0.00  pc 5",
        "0.00  pc 6",
        "0.00  pc 7",
        "0.00  pc 8",
        "0.00  pc 9",
        "0.00  pc 10",
        "0.00  pc 11",
        "0.00  pc 12",
        "0.00  pc 13",
        "0.00  pc 14",
        "0.00  pc 15",
        "0.05  pc 16",
        "0.00  pc 17",
        "0.00  pc 18",
        "0.00  pc 19",
        "0.00  pc 20",
        "Real array ps(10)",
        "1.50 abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345678",
        "0.13\tps two",
        "0.00 ps 3",
        "0.00 ps 4",
        "0.00 ps 5",
        "0.00 ps 6",
        "0.00 ps 7",
        "0.00 ps 8",
        "0.00 ps 9",
        "0.00 ps 10",
        "integer arrey ks(10)",
        " 3 abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ012345678",
        "12\tks two",
        "-1 ks 3",
        " 0 ks 4",
        " 0 ks 5",
        " 0 ks 6",
        " 0 ks 7",
        " 0 ks 8",
        " 0 ks 9",
        " 0",
    };
}

// Lines 58 to 110 when the current file gives no descriptions: KC and PC
// lines end in the writer's blank, PS and KS lines hold the number alone
// (KS right-aligned in two columns).
std::vector<std::string> ExpectedWithoutDescriptions() {
    std::vector<std::string> l = {"0.50 ", "0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.00 ", "0.05 ",
                                  "0.00 ", "0.00 ", "",      "0.04 ", "2.68 ", "-0.50 ", "123.46 "};
    for (int i = 5; i <= 20; ++i) l.push_back(i == 16 ? "0.05 " : "0.00 ");
    l.push_back("Real array ps(10)");
    l.insert(l.end(), {"1.50", "0.13", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"});
    l.push_back("integer arrey ks(10)");
    l.insert(l.end(), {" 3", "12", "-1", " 0", " 0", " 0", " 0", " 0", " 0", " 0"});
    return l;
}

std::vector<std::string> Tail(const std::vector<std::string>& lines, std::size_t from_line) {
    if (lines.size() < from_line) return {};
    return std::vector<std::string>(lines.begin() + static_cast<long>(from_line) - 1, lines.end());
}

std::vector<std::string> Head(const std::vector<std::string>& lines, std::size_t to_line) {
    return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(std::min(to_line, lines.size())));
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

struct ReplacedFile;

class SaveResultTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        (void)rtl::IOResult();
    }
    void TearDown() override {
        EXPECT_EQ(rtl::IOResult(), 0) << "an input/output error was left recorded";
        EXPECT_TRUE(dialogs_.open_dialogs.empty()) << "SAVE RESULT opened an open dialog";
    }

    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    // Runs the handler with the dialog answering `target`.
    void Save(ModelState& s, const std::string& target, const std::string& source) {
        dialogs_.save_answer = Q(target);
        tolvik::SaveResult(s, dialogs_, nullptr, source);
    }
    void ExpectConfirmed(const std::string& target) {
        EXPECT_TRUE(dialogs_.errors.empty());
        ASSERT_EQ(dialogs_.boxes.size(), 1u);
        EXPECT_EQ(dialogs_.boxes[0].text, Q("Changing in parameters is saved in" + target));
        EXPECT_EQ(dialogs_.boxes[0].caption, QString("Attention"));
        dialogs_.boxes.clear();
    }
    // The report of a failed save: the error names the file and the reason,
    // nothing is confirmed and no error stays recorded.
    void ExpectNotSaved(const std::string& target, const std::string& reason) {
        std::vector<std::string> errors;
        for (const QString& e : std::exchange(dialogs_.errors, {})) errors.push_back(e.toStdString());
        EXPECT_TRUE(std::exchange(dialogs_.boxes, {}).empty()) << "a failed save was confirmed";
        EXPECT_EQ(errors, std::vector<std::string>{"The parameters were not saved in " + target + ": " + reason});
        EXPECT_FALSE(rtl::io_error_pending());
    }

    void SaveOntoExistingFile(const ReplacedFile& c, std::string& not_run);

    QTemporaryDir dir_;
    FakeDialogs dialogs_;
};

TEST_F(SaveResultTest, WritesTheLastRunsParametersByteForByte) {
    ModelState s = FixtureState();
    const std::string source = Path("current.par");
    FixtureSource().Write(source);
    const std::string target = Path("tuned.par");

    Save(s, target, source);

    ASSERT_EQ(dialogs_.save_dialogs.size(), 1u);
    EXPECT_EQ(dialogs_.save_dialogs[0].title, QString("Save Grrt file as"));
    EXPECT_EQ(dialogs_.save_dialogs[0].filter, QString("text file *.par|*.par"));
    EXPECT_EQ(dialogs_.save_dialogs[0].default_ext, QString(".par"));
    ExpectConfirmed(target);

    const std::string bytes = ReadBytes(target);
    const std::vector<std::string> expected = FixtureExpected();
    ASSERT_EQ(expected.size(), 110u);
    EXPECT_EQ(SplitCrLf(bytes), expected); // line by line, for a readable failure
    EXPECT_EQ(bytes, JoinCrLf(expected));  // and every byte, CR LF included
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
}

TEST_F(SaveResultTest, CancelReadsAndWritesNothing) {
    ModelState s = FixtureState();
    const std::string target = Path("kept.par");
    WriteBytes(target, "the user's own file\r\n");

    dialogs_.save_answer = QString();
    tolvik::SaveResult(s, dialogs_, nullptr, Path("current.par"));

    EXPECT_EQ(dialogs_.save_dialogs.size(), 1u);
    EXPECT_TRUE(dialogs_.boxes.empty());
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_EQ(ReadBytes(target), "the user's own file\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path().toStdString()),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST_F(SaveResultTest, BeforeAnyCompletedRunThereIsNothingToSave) {
    ModelState s; // no run yet: all zero, FILT empty
    const std::string target = Path("own.par");
    FixtureSource().Write(target);
    const std::string before = ReadBytes(target);

    Save(s, target, target);

    EXPECT_TRUE(dialogs_.save_dialogs.empty());
    ASSERT_EQ(dialogs_.boxes.size(), 1u);
    EXPECT_EQ(dialogs_.boxes[0].text, QString(tolvik::kNothingToSaveText));
    EXPECT_EQ(dialogs_.boxes[0].caption, QString("Attention"));
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_EQ(ReadBytes(target), before);
}

TEST_F(SaveResultTest, SavesOntoTheCurrentFileAfterReadingItsDescriptions) {
    ModelState s = FixtureState();
    const std::string file = Path("same.par");
    FixtureSource().Write(file);

    Save(s, file, file);

    ExpectConfirmed(file);
    EXPECT_EQ(ReadBytes(file), JoinCrLf(FixtureExpected()));
}

TEST_F(SaveResultTest, ChainOfSavesAddsABlankOnKcAndPcLinesOnly) {
    ModelState s = FixtureState();
    const std::string source = Path("current.par");
    FixtureSource().Write(source);
    const std::string first = Path("first.par");
    const std::string second = Path("second.par");

    Save(s, first, source);
    ExpectConfirmed(first);
    Save(s, second, first); // the first saved file is now the current one
    ExpectConfirmed(second);

    const std::vector<std::string> a = SplitCrLf(ReadBytes(first));
    const std::vector<std::string> b = SplitCrLf(ReadBytes(second));
    ASSERT_EQ(a.size(), 110u);
    ASSERT_EQ(b.size(), 110u);
    EXPECT_EQ(Head(b, 57), Head(a, 57));
    // KC (58-67) and PC (69-88): one more blank after the number; a
    // description that filled its 62 or 50 characters loses its last one.
    const std::vector<std::string> kc_pc_expected = {
        "0.50   abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567",
        "0.00  \tsecond kc",
        "0.00     spaced",
        "0.00  ",
        "0.00   kc 5",
    };
    for (std::size_t i = 0; i < kc_pc_expected.size(); ++i) EXPECT_EQ(b[57 + i], kc_pc_expected[i]);
    EXPECT_EQ(b[68], "0.04   Vcr - abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOP");
    EXPECT_EQ(b[70], "-0.50   pc 3");
    for (int line : {58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 69, 70, 71, 72, 73, 80, 88}) {
        const std::string& la = a[line - 1];
        const std::size_t number_end = la.find_first_of(" \t");
        std::string grown = la.substr(0, number_end) + " " + la.substr(number_end);
        const std::size_t limit = number_end + 1 + (line <= 67 ? 62 : 50);
        if (grown.size() > limit) grown.resize(limit);
        EXPECT_EQ(b[line - 1], grown) << "line " << line;
    }
    EXPECT_EQ(b[67], "");
    // PS and KS (89-110): as they were.
    EXPECT_EQ(Tail(b, 89), Tail(a, 89));
}

TEST_F(SaveResultTest, ValueLinesWithoutDescriptions) {
    ModelState s = FixtureState();
    SourceFile bare;
    for (auto* block : {&bare.kc, &bare.pc, &bare.ps, &bare.ks})
        for (auto& line : *block) line = line.substr(0, line.find(' '));
    const std::string source = Path("bare.par");
    bare.Write(source);
    const std::string target = Path("out.par");

    Save(s, target, source);

    ExpectConfirmed(target);
    const std::vector<std::string> lines = SplitCrLf(ReadBytes(target));
    ASSERT_EQ(lines.size(), 110u);
    EXPECT_EQ(Head(lines, 57), Head(FixtureExpected(), 57));
    EXPECT_EQ(Tail(lines, 58), ExpectedWithoutDescriptions());
}

// A current file that cannot be read for descriptions: the parameters are
// saved all the same, with the built-in P and K descriptions and none on the
// other lines, the confirmation is shown and no error stays recorded.
TEST_F(SaveResultTest, UnreadableCurrentFileStillSavesTheParameters) {
    struct Case {
        const char* what;
        std::string source; // "" : no file named
        bool write = false;  // the test writes source with content
        std::string content;
    };
    auto first_lines = [&](int n) { return JoinCrLf(Head(FixtureSource().Lines(), static_cast<std::size_t>(n))); };
    auto with_line = [&](int n, const std::string& text) {
        std::vector<std::string> l = FixtureSource().Lines();
        l[static_cast<std::size_t>(n) - 1] = text;
        return JoinCrLf(l);
    };
    const std::vector<Case> cases = {
        {"no file named (field cleared)", "", false, ""},
        {"missing file", Path("missing.par"), false, ""},
        {"missing folder", Path("no folder/missing.par"), false, ""},
        {"a folder", dir_.path().toStdString(), false, ""},
        {"empty file", Path("empty.par"), true, ""},
        {"98 lines", Path("short98.par"), true, first_lines(98)},
        {"105 lines", Path("short105.par"), true, first_lines(105)},
        {"comma in a KC value", Path("comma.par"), true, with_line(60, "0,5 kc 3")},
        {"word where a PC value is due", Path("word.par"), true, with_line(75, "abc pc 7")},
        {"decimal point in a K value", Path("kreal.par"), true, with_line(40, "1.0   4 K")},
        {"word where a P value is due", Path("pword.par"), true, with_line(5, "T1 5.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.write) WriteBytes(c.source, c.content);
        // An error an earlier run left recorded must not spoil the save.
        rtl::TextFile stale;
        stale.set_checked(false);
        stale.Assign(Path("never there"));
        stale.Reset();
        ASSERT_TRUE(rtl::io_error_pending());

        ModelState s = FixtureState();
        const std::string target = Path("saved.par");
        std::filesystem::remove(target);
        Save(s, target, c.source);

        ExpectConfirmed(target);
        EXPECT_FALSE(rtl::io_error_pending());
        const std::vector<std::string> lines = SplitCrLf(ReadBytes(target));
        ASSERT_EQ(lines.size(), 110u);
        EXPECT_EQ(Head(lines, 57), Head(FixtureExpected(), 57));
        EXPECT_EQ(Tail(lines, 58), ExpectedWithoutDescriptions());
    }
}

// A target that cannot be replaced: an error report names the file and the
// reason, there is no confirmation and no error stays recorded; whatever
// stood under the name (a file, a folder, a FIFO, a device) is left as it
// was, and nothing is left beside it.
TEST_F(SaveResultTest, TargetThatCannotBeWrittenIsReported) {
    alarm(60); // a FIFO that is waited on ends this program instead of hanging the suite
    const std::string source = Path("current.par");
    FixtureSource().Write(source);
    std::filesystem::create_directory(Path("a folder.par"));
    ASSERT_EQ(mkfifo(Path("a fifo.par").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::string target;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"missing folder", Path("no folder/x.par"), "Invalid filename"},
        {"a name of 256 bytes", Path(std::string(252, 'n') + ".par"), "Invalid filename"},
        {"a folder of that name", Path("a folder.par"), "Not a file"},
        {"a FIFO", Path("a fifo.par"), "Not a file"},
    };
    // A device (the full disk's numbers) made here where this user may, so
    // that a save gone wrong could not replace the system's own; else that.
    if (::mknod(Path("full.par").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        cases.push_back({"a device", Path("full.par"), "Not a file"});
    else if (std::filesystem::exists("/dev/full"))
        cases.push_back({"a device", "/dev/full", "Not a file"});
    // Root may add to any folder; the read-only disk of
    // FullOrReadOnlyDiskKeepsTheOldFile stands in for this case there.
    const std::string closed = Path("closed");
    std::filesystem::create_directory(closed);
    WriteBytes(closed + "/old.par", "the user's previous file\r\n");
    if (::geteuid() != 0) cases.push_back({"a folder this user may not add to", closed + "/old.par", "Access denied"});
    std::filesystem::permissions(closed, std::filesystem::perms(0555));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = Snapshot(dir_.path().toStdString());
        ModelState s = FixtureState();
        Save(s, c.target, source);
        ExpectNotSaved(c.target, c.reason);
        EXPECT_EQ(Snapshot(dir_.path().toStdString()), before);
    }
    alarm(0);
    std::filesystem::permissions(closed, std::filesystem::perms(0755));
    // The descriptions file is untouched and a later save goes through.
    EXPECT_EQ(ReadBytes(source), JoinCrLf(FixtureSource().Lines()));
    ModelState s = FixtureState();
    Save(s, Path("ok.par"), source);
    ExpectConfirmed(Path("ok.par"));
    EXPECT_EQ(ReadBytes(Path("ok.par")), JoinCrLf(FixtureExpected()));
}

// Saves that fail on a disk of their own, filled up or read-only: the error
// names the file and the reason, and the file under the target's name and
// every other name of it hold their old bytes, with nothing left beside them.
TEST_F(SaveResultTest, FullOrReadOnlyDiskKeepsTheOldFile) {
    SmallDisk disk(Path("disk"));
    if (!disk.mounted()) GTEST_SKIP() << "no file system of its own can be mounted here: " << disk.why();
    // Long descriptions make the saved file (about 6,000 bytes) larger than
    // the block that emptying the old file would free.
    SourceFile wide;
    for (auto* block : {&wide.kc, &wide.pc, &wide.ps, &wide.ks})
        for (auto& line : *block) line = line.substr(0, line.find(' ')) + " " + kLong;
    const std::string source = Path("current.par");
    wide.Write(source);
    struct Case {
        const char* what;
        std::string target;
        std::string second_name; // "" : none
        bool read_only;          // else the disk is full
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"full disk, a name of 250 bytes", disk.Path(std::string(246, 'n') + ".par"), "", false, "Disk Full"},
        {"full disk, a file with a second name", disk.Path("linked.par"), disk.Path("second name.par"), false,
         "Disk Full"},
        {"read-only disk", disk.Path("old.par"), "", true, "Access denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disk.Clear();
        WriteBytes(c.target, "the user's previous file\r\n");
        if (!c.second_name.empty()) std::filesystem::create_hard_link(c.target, c.second_name);
        if (c.read_only) {
            ASSERT_TRUE(disk.SetReadOnly(true));
        } else {
            disk.Fill();
        }
        const auto before = Snapshot(dir_.path().toStdString());

        ModelState s = FixtureState();
        Save(s, c.target, source);

        ExpectNotSaved(c.target, c.reason);
        EXPECT_EQ(Snapshot(dir_.path().toStdString()), before);
        if (c.read_only) {
            ASSERT_TRUE(disk.SetReadOnly(false));
        }
    }
}

// Names in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save whose writing fails partway (the disk fills up: here the file-size
// limit of the saving process, 1000 bytes of the file's ~3700) leaves the
// file it would have replaced as it was under each of its names, makes no
// new file and leaves no temporary file behind; the error names the file and
// the reason.
TEST_F(SaveResultTest, FailedWriteLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        std::string target;      // what the dialog returns
        std::string source;      // the current file (descriptions)
        std::string link_to;     // when set, target is made a link to this file
        bool target_exists;
        std::string second_name = ""; // when set, a second name of the existing file
    };
    const std::string own = Path("own.par");
    const std::vector<Case> cases = {
        {"the current file itself", own, own, "", true},
        {"another existing file", Path("other.par"), own, "", true},
        {"a new file", Path("new.par"), own, "", false},
        {"a link to an existing file", Path("link.par"), own, Path("linked.par"), true},
        {"a file with a second name", Path("other.par"), own, "", true, Path("second name.par")},
        {"a link to no file yet", Path("dangling.par"), own, Path("not yet.par"), false},
        {"a name of 250 bytes", Path(std::string(246, 'n') + ".par"), own, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& n : FolderNames(dir_.path().toStdString()))
            std::filesystem::remove(dir_.path().toStdString() + "/" + n);
        FixtureSource().Write(own);
        const std::string previous = "the user's previous file\r\n";
        const std::string kept = c.link_to.empty() ? c.target : c.link_to;
        if (c.target_exists && kept != own) WriteBytes(kept, previous);
        if (!c.link_to.empty()) std::filesystem::create_symlink(c.link_to, c.target);
        if (!c.second_name.empty()) std::filesystem::create_hard_link(kept, c.second_name);
        const auto before = Snapshot(dir_.path().toStdString());

        {
            // While the handler runs no file of this process may grow past
            // 1000 bytes; a write beyond fails as on a full disk.
            rlimit saved{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto previous_action = std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, saved.rlim_max};
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            ModelState s = FixtureState();
            Save(s, c.target, c.source);
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous_action);
        }
        ExpectNotSaved(c.target, "Disk Full");
        EXPECT_EQ(Snapshot(dir_.path().toStdString()), before);
    }
}

// A file that a save replaces, as it stands before the save.
struct ReplacedFile {
    const char* what;
    std::string target;   // what the dialog returns
    std::string file;     // the file that must hold the saved bytes
    std::string other;    // a second name of it ("" : none)
    std::string link;     // target is a symbolic link holding this ("" : none)
    std::filesystem::perms rights;
    bool other_group = false; // the file belongs to a group other than the user's own
    bool other_owner = false; // the file belongs to another user
};

// Lays the file out in an emptied folder, saves onto it and checks the
// result: the saved bytes under the same name, which keeps its access rights
// and group, and the link that leads to it; another name of the old file
// keeps the old bytes, the file becomes the saving user's, and nothing is
// left beside them. A file of another group or owner can only be laid out
// where this user may give it away: elsewhere nothing is saved and
// `not_run` tells why.
void SaveResultTest::SaveOntoExistingFile(const ReplacedFile& c, std::string& not_run) {
    namespace fs = std::filesystem;
    const std::string source = Path("current.par");
    for (const std::string& n : FolderNames(dir_.path().toStdString())) fs::remove(dir_.path().toStdString() + "/" + n);
    FixtureSource().Write(source);
    WriteBytes(c.file, "old content\r\n");
    gid_t group = getegid();
    if (c.other_group) {
        // A group of this user's other than its own, else (as root) any.
        std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        groups.insert(groups.end(), {gid_t(getegid() + 1), gid_t(1)});
        for (gid_t g : groups)
            if (g != getegid() && ::chown(c.file.c_str(), static_cast<uid_t>(-1), g) == 0) {
                group = g;
                break;
            }
        if (group == getegid()) {
            not_run = "needs root, or a second group of this user's, to give the file another group";
            return;
        }
    }
    if (c.other_owner && ::chown(c.file.c_str(), 65534, static_cast<gid_t>(-1)) != 0) {
        not_run = "needs root to give the file another owner";
        return;
    }
    fs::permissions(c.file, c.rights);
    if (!c.link.empty()) fs::create_symlink(c.link, c.target);
    if (!c.other.empty()) fs::create_hard_link(c.file, c.other);
    const std::vector<std::string> names_before = FolderNames(dir_.path().toStdString());

    ModelState s = FixtureState();
    Save(s, c.target, source);

    ExpectConfirmed(c.target);
    EXPECT_EQ(ReadBytes(c.file), JoinCrLf(FixtureExpected()));
    EXPECT_EQ(fs::status(c.file).permissions(), c.rights);
    struct stat st {};
    ASSERT_EQ(::stat(c.file.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(fs::is_symlink(c.target), !c.link.empty());
    if (!c.other.empty()) {
        EXPECT_EQ(ReadBytes(c.other), "old content\r\n");
    }
    EXPECT_EQ(FolderNames(dir_.path().toStdString()), names_before);
}

// A completed save of an existing file keeps its rights, the link that leads
// to it and its other names.
TEST_F(SaveResultTest, ReplacedFileKeepsItsRightsLinksAndNames) {
    namespace fs = std::filesystem;
    const std::string long_name = Path(std::string(246, 'n') + ".par");
    const std::vector<ReplacedFile> cases = {
        {"read-only for others", Path("a.par"), Path("a.par"), "", "", fs::perms(0640)},
        {"through a link", Path("b link.par"), Path("b.par"), "", Path("b.par"), fs::perms(0600)},
        {"through a link of a relative name", Path("e link.par"), Path("e.par"), "", "e.par", fs::perms(0600)},
        {"with a second name", Path("c.par"), Path("c.par"), Path("c again.par"), "", fs::perms(0644)},
        {"a name of 250 bytes", long_name, long_name, "", "", fs::perms(0644)},
    };
    for (const ReplacedFile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string not_run;
        SaveOntoExistingFile(c, not_run);
        EXPECT_EQ(not_run, "");
    }
}

// The same for a file that belongs to another group (set-group-id: it keeps
// its group and the bit) or to another user (it becomes the saving user's).
// Laying them out needs privileges (CI runs as root); the rows this user
// cannot lay out are reported as skipped, with the reason.
TEST_F(SaveResultTest, ReplacedFileOfAnotherGroupOrOwner) {
    namespace fs = std::filesystem;
    const std::vector<ReplacedFile> cases = {
        {"of another group, set-group-id", Path("d.par"), Path("d.par"), "", "", fs::perms(02660), true},
        {"of another owner", Path("f.par"), Path("f.par"), "", "", fs::perms(0644), false, true},
    };
    std::string skipped;
    for (const ReplacedFile& c : cases) {
        SCOPED_TRACE(c.what);
        std::string not_run;
        SaveOntoExistingFile(c, not_run);
        if (!not_run.empty()) skipped += std::string(skipped.empty() ? "" : "; ") + "\"" + c.what + "\" " + not_run;
    }
    if (!skipped.empty()) GTEST_SKIP() << "not run: " << skipped;
}

// The run reads the saved file back: every value as written, line 3 as FILT.
TEST_F(SaveResultTest, TheRunReadsTheSavedFileBack) {
    ModelState s = FixtureState();
    const std::string source = Path("current.par");
    FixtureSource().Write(source);
    const std::string target = Path("tuned.par");
    Save(s, target, source);
    ExpectConfirmed(target);

    ModelState fresh;
    tolvik::PARAMETER_SET set;
    ASSERT_TRUE(tolvik::READ_PARAMETER_FILE(fresh, target, set));
    EXPECT_EQ(fresh.FILT, s.FILT);
    // Values as written: 4 decimals in the P block, 2 in KC, PC and PS.
    tolvik::ARRAY30 p = s.P_RES;
    p[4] = 0.1235;
    p[5] = 12345.678;
    p[24] = 0.9877;
    EXPECT_EQ(set.P, p);
    EXPECT_EQ(set.K, s.K_RES);
    EXPECT_EQ(set.KC, s.KC_RES);
    tolvik::REAL20 pc = s.PC_RES;
    pc[2] = 2.68;
    pc[4] = 123.46;
    EXPECT_EQ(set.PC, pc);
    tolvik::REAL10 ps = s.PS_RES;
    ps[2] = 0.13;
    EXPECT_EQ(set.PS, ps);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(set.KS[i], static_cast<int32_t>(s.KS_RES[i])) << "KS" << i;
}

namespace tf = tolvik::testing;

// Bars moved and rerun, the result saved, and the saved file taken by a new
// CALCULATION in a fresh window: the bars stand where they stood and the run
// gives the same index, statistics and tables.
TEST(SaveResultRoundTrip, SavedFileReproducesTheBarsAndTheRun) {
    tf::TempFolder dir;
    tf::WorkingFolder cwd{dir.path()};
    tf::SeparatorGuard separator;
    const std::string par = dir.str() + "site.par";
    const std::string cli = dir.str() + "clim/birch1990.cli";
    const std::string crn = dir.str() + "birch.crn";
    tf::write_file(par, tf::parameter_text(tf::Parameters()));
    tf::write_climate(dir.path() / "clim", "birch", 1990, 1994);
    tf::write_file(crn, tf::chronology_text(1985, 1995));
    const std::string saved = dir.str() + "tuned.par";

    auto calculate = [&](tolvik::TMainform& form, const std::string& parameter_file) {
        form.Edit1->SetText(Q(parameter_file));
        form.Edit2->SetText(Q(cli));
        form.Edit5->SetText(Q(crn));
        form.Edit7->SetText("60.5");
        form.Edit8->SetText("1994");
        form.Button7->Click();
    };
    auto positions = [](const tolvik::TMainform& form) {
        std::vector<int> out;
        for (const tolvik::TunedParameter& t : tolvik::kTunedParameters) out.push_back(form.Position(t.bar));
        return out;
    };

    ModelState first;
    FakeDialogs first_dialogs;
    tolvik::TGraphform first_graph{first, first_dialogs};
    tolvik::TMainform first_form{first, first_graph, first_dialogs};
    calculate(first_form, par);
    ASSERT_TRUE(first_dialogs.errors.empty()) << first_dialogs.errors[0].toStdString();
    // Move bars of every kind (temperature, moisture, rate, period, solar) and rerun.
    const std::vector<std::pair<int, int>> moves = {{1, +2}, {5, +3}, {10, -2}, {12, +1}, {13, -5},
                                                    {14, +7}, {21, +1}, {25, -4}, {11, +1}};
    for (auto [bar, step] : moves) {
        const int before = first_form.Position(bar);
        first_form.SetPosition(bar, before + step);
        ASSERT_NE(first_form.Position(bar), before) << "bar " << bar;
    }
    tolvik::MUP(first, first_graph);
    ASSERT_TRUE(first_dialogs.errors.empty()) << first_dialogs.errors[0].toStdString();
    ASSERT_GE(first.completed_runs, 2);
    first_dialogs.save_answer = Q(saved);
    first_form.Button8->Click();
    ASSERT_TRUE(first_dialogs.errors.empty());
    ASSERT_FALSE(first_dialogs.boxes.empty());
    EXPECT_EQ(first_dialogs.boxes.back().text, Q("Changing in parameters is saved in" + saved));
    const std::vector<int> first_positions = positions(first_form);

    ModelState second;
    FakeDialogs second_dialogs;
    tolvik::TGraphform second_graph{second, second_dialogs};
    tolvik::TMainform second_form{second, second_graph, second_dialogs};
    calculate(second_form, saved);
    ASSERT_TRUE(second_dialogs.errors.empty()) << second_dialogs.errors[0].toStdString();
    ASSERT_TRUE(second_dialogs.boxes.empty()) << second_dialogs.boxes[0].text.toStdString();

    EXPECT_EQ(positions(second_form), first_positions);
    for (const tolvik::TunedParameter& t : tolvik::kTunedParameters)
        EXPECT_EQ(second.*t.value, first.*t.value) << "bar " << t.bar;
    EXPECT_EQ(second.P_RES, first.P_RES);
    EXPECT_EQ(second.K_RES, first.K_RES);
    EXPECT_EQ(second.KC_RES, first.KC_RES);
    EXPECT_EQ(second.PC_RES, first.PC_RES);
    EXPECT_EQ(second.PS_RES, first.PS_RES);
    EXPECT_EQ(second.KS_RES, first.KS_RES);
    EXPECT_EQ(second.FILT, first.FILT);
    EXPECT_EQ(second.NUM, first.NUM);
    EXPECT_EQ(second.GR_MIDDLE, first.GR_MIDDLE);
    EXPECT_EQ(second.ANOTHER_GR_MIDDLE, first.ANOTHER_GR_MIDDLE);
    EXPECT_EQ(second.C_COEF, first.C_COEF);
    EXPECT_EQ(second.SYNCH, first.SYNCH);
    EXPECT_EQ(second.RMSE_COEF, first.RMSE_COEF);
    // The yearly and daily tables of the two runs, byte for byte.
    const tf::fs::path first_results = dir.path() / "site result";
    const tf::fs::path second_results = dir.path() / "tuned result";
    int tables = 0;
    for (const auto& entry : tf::fs::directory_iterator(first_results)) {
        ++tables;
        EXPECT_EQ(tf::read_file(second_results / entry.path().filename()), tf::read_file(entry.path()))
            << entry.path().filename();
    }
    EXPECT_GT(tables, 0);
}

TEST(SaveResultTexts, BuiltInDescriptionsAreCutTo50Characters) {
    using tolvik::BuiltInDescription;
    using tolvik::Vector;
    for (int i = 1; i <= 31; ++i) EXPECT_LE(BuiltInDescription({Vector::P, i}).size(), 50u) << "P" << i;
    for (int i = 1; i <= 20; ++i) EXPECT_LE(BuiltInDescription({Vector::K, i}).size(), 50u) << "K" << i;
    EXPECT_EQ(BuiltInDescription({Vector::K, 15}), "\t - Period of cell enlargement after last division");
    EXPECT_EQ(BuiltInDescription({Vector::K, 15}).size(), 50u);
    EXPECT_EQ(BuiltInDescription({Vector::P, 2}).back(), ' ');
}

} // namespace
