// The parameter file's layout: every cell read from its own line and written
// to it, in the desktop file and in the console's, values and descriptions.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "daily_test_files.h"
#include "model/parameter_file.h"
#include "model/parameters.h"
#include "rtl/convert.h"
#include "rtl/textfile.h"

namespace tolvik {
namespace {

using testing::ScratchFolder;

// Where the value lines of each block stand in the desktop file.
struct BlockLines {
    Vector vector;
    int first, last;
};
const BlockLines kBlockLines[] = {
    {Vector::P, 5, 35},   {Vector::K, 37, 56},  {Vector::KC, 58, 67},
    {Vector::PC, 69, 88}, {Vector::PS, 90, 99}, {Vector::KS, 101, 110},
};

// Every cell of every block, with the line that holds it in the desktop file.
struct Placed {
    Cell cell;
    int line;
};
std::vector<Placed> AllCells() {
    std::vector<Placed> cells;
    for (const BlockLines& b : kBlockLines)
        for (int line = b.first; line <= b.last; ++line) cells.push_back({{b.vector, line - b.first + 1}, line});
    return cells;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A desktop file whose value lines hold their own line number and the
// description " d<line>", and whose other lines hold words: a cell read from
// any other line gets another number, or stops the read at a word.
std::vector<std::string> NumberedLines() {
    std::vector<std::string> lines;
    for (int line = 1; line <= 110; ++line)
        lines.push_back(line == 3 ? "the free text" : "line " + std::to_string(line));
    for (const Placed& p : AllCells())
        lines[static_cast<std::size_t>(p.line) - 1] = std::to_string(p.line) + " d" + std::to_string(p.line);
    return lines;
}

const std::string kRunLines[4] = {"clim/site1990.cli", "site.crn", "61.5", "1995"};

TEST(ParameterFileLayout, EveryCellIsReadFromItsOwnLine) {
    for (bool console : {false, true}) {
        SCOPED_TRACE(console ? "console file" : "desktop file");
        ScratchFolder dir;
        std::vector<std::string> lines = NumberedLines();
        if (console) lines.insert(lines.begin() + 3, std::begin(kRunLines), std::end(kRunLines));
        const std::string file = dir.write("numbered.par", Join(lines));

        ModelState s;
        PARAMETER_SET set;
        CONSOLE_RUN_LINES run;
        ASSERT_TRUE(READ_PARAMETER_FILE(s, file, set, nullptr, console ? &run : nullptr));
        EXPECT_EQ(s.FILT, "the free text");
        if (console) {
            EXPECT_EQ(run.PATH, kRunLines[0]);
            EXPECT_EQ(run.FILENAME_4, kRunLines[1]);
            EXPECT_EQ(run.LAT, 61.5);
            EXPECT_EQ(run.ENDYEAR, 1995);
        }
        ParameterDescriptions descriptions;
        EXPECT_EQ(ReadParameterDescriptions(file, descriptions), !console); // the console's file is 4 lines off
        for (const Placed& p : AllCells()) {
            SCOPED_TRACE(std::string(BlockOf(p.cell.vector).name) + std::to_string(p.cell.index));
            const bool pc16 = p.cell == Cell{Vector::PC, 16}; // replaced by KC[8] after the read
            EXPECT_EQ(CellValue(set, p.cell), pc16 ? 65 : p.line);
            if (!console) {
                EXPECT_EQ(descriptions.Of(p.cell), " d" + std::to_string(p.line));
            }
        }
    }
}

TEST(ParameterFileLayout, EveryCellIsWrittenToItsOwnLineAndReadBack) {
    ModelState s;
    s.FILT = "  site 12, larch  ";
    ParameterDescriptions descriptions;
    for (const Placed& p : AllCells()) {
        const int i = p.cell.index;
        switch (p.cell.vector) {
        case Vector::P: s.P_RES[i] = p.line; break;
        case Vector::K: s.K_RES[i] = p.line; break;
        case Vector::KC: s.KC_RES[i] = p.line; break;
        case Vector::PC: s.PC_RES[i] = p.line; break;
        case Vector::PS: s.PS_RES[i] = p.line; break;
        case Vector::KS: s.KS_RES[i] = p.line; break;
        }
        descriptions.Of(p.cell) = " d" + std::to_string(p.line);
    }
    const std::vector<std::string> lines = SavedParameterFileLines(s, descriptions);
    ASSERT_EQ(lines.size(), 110u);
    // The lines between the blocks.
    const std::pair<int, const char*> fixed[] = {
        {1, "File of parameters"}, {2, ""},  {3, "  site 12, larch  "},  {4, "PARAMETERS   FORMAT"},
        {36, "INTEGER ARRAY K(20)"}, {57, ""}, {68, ""}, {89, "Real array ps(10)"}, {100, "integer arrey ks(10)"},
    };
    for (const auto& [line, text] : fixed) EXPECT_EQ(lines[static_cast<std::size_t>(line) - 1], text) << line;
    for (const Placed& p : AllCells()) {
        const std::string& line = lines[static_cast<std::size_t>(p.line) - 1];
        const std::string number = line.substr(0, line.find_first_of(" \t", line.find_first_not_of(' ')));
        double value = 0;
        EXPECT_TRUE(rtl::ParseRealText(number.substr(number.find_first_not_of(' ')), value)) << line;
        EXPECT_EQ(value, p.line) << line;
        const bool built_in = p.cell.vector == Vector::P || p.cell.vector == Vector::K;
        const std::string description = built_in ? BuiltInDescription(p.cell) : " d" + std::to_string(p.line);
        EXPECT_EQ(line.substr(line.size() - description.size()), description) << line;
    }

    // The console's file: the four run lines after line 3, every cell
    // four lines further down, where the run reads it.
    const std::vector<std::string> console =
        WithConsoleRunLines(lines, kRunLines[0], kRunLines[1], kRunLines[2], kRunLines[3]);
    ASSERT_EQ(console.size(), 114u);
    EXPECT_EQ(std::vector<std::string>(console.begin() + 3, console.begin() + 7),
              std::vector<std::string>(std::begin(kRunLines), std::end(kRunLines)));
    ScratchFolder dir;
    ModelState read;
    PARAMETER_SET set;
    CONSOLE_RUN_LINES run;
    ASSERT_TRUE(READ_PARAMETER_FILE(read, dir.write("parameters new.par", Join(console)), set, nullptr, &run));
    EXPECT_EQ(read.FILT, s.FILT);
    EXPECT_EQ(run.ENDYEAR, 1995);
    for (const Placed& p : AllCells()) {
        const bool pc16 = p.cell == Cell{Vector::PC, 16};
        EXPECT_EQ(CellValue(set, p.cell), pc16 ? 65 : p.line) << BlockOf(p.cell.vector).name << p.cell.index;
    }
}

} // namespace
} // namespace tolvik
