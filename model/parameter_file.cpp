#include "model/parameter_file.h"

#include <cstdint>

#include "model/parameter_texts.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/textfile.h"

namespace tolvik {

// The KS values are held as reals after a run (KS_RES) and written x:2:0;
// SAVE RESULT passes over them as reals, while the run reads integers.
const ParameterBlock kParameterBlocks[6] = {
    {Vector::P, "P", 31, "PARAMETERS   FORMAT", Number::Real, Number::Real, 8, 4, true, " ", 50, kPText},
    {Vector::K, "K", 20, "INTEGER ARRAY K(20)", Number::Integer, Number::Integer, 6, -1, true, " ", 50, kKText},
    {Vector::KC, "KC", 10, "", Number::Real, Number::Real, 2, 2, false, " ", 62, nullptr},
    {Vector::PC, "PC", 20, "", Number::Real, Number::Real, 2, 2, false, " ", 50, nullptr},
    {Vector::PS, "PS", 10, "Real array ps(10)", Number::Real, Number::Real, 2, 2, false, "", 62, nullptr},
    {Vector::KS, "KS", 10, "integer arrey ks(10)", Number::Integer, Number::Real, 2, 0, false, "", 62, nullptr},
};

namespace {

int BlockNumber(Vector vector) { return static_cast<int>(vector); }

void CheckCell(Cell cell) {
    const int n = BlockNumber(cell.vector);
    if (n < 0 || n >= 6 || cell.index < 1 || cell.index > kParameterBlocks[n].cells)
        throw rtl::Exception("There is no parameter cell " + rtl::IntToStr(cell.index));
}

std::string Cut(std::string text, std::size_t max_len) {
    if (text.size() > max_len) text.resize(max_len);
    return text;
}

// The built-in descriptions as stored and written: each cut to its block's length.
struct BuiltIn {
    std::vector<std::string> text[6];
    BuiltIn() {
        for (const ParameterBlock& b : kParameterBlocks)
            if (b.built_in)
                for (int i = 1; i <= b.cells; ++i)
                    text[BlockNumber(b.vector)].push_back(Cut(b.built_in[i - 1], b.description_length));
    }
};

const BuiltIn& builtin() {
    static const BuiltIn b;
    return b;
}

// The value of the last run that SAVE RESULT writes in a cell's line.
double EffectiveValue(const ModelState& s, Cell c) {
    switch (c.vector) {
    case Vector::P: return s.P_RES[c.index];
    case Vector::K: return s.K_RES[c.index];
    case Vector::KC: return s.KC_RES[c.index];
    case Vector::PC: return s.PC_RES[c.index];
    case Vector::PS: return s.PS_RES[c.index];
    case Vector::KS: return s.KS_RES[c.index];
    }
    return 0;
}

} // namespace

const ParameterBlock& BlockOf(Vector vector) {
    CheckCell({vector, 1});
    return kParameterBlocks[BlockNumber(vector)];
}

const std::string& BuiltInDescription(Cell cell) {
    CheckCell(cell);
    const std::vector<std::string>& texts = builtin().text[BlockNumber(cell.vector)];
    if (texts.empty())
        throw rtl::Exception(std::string("The ") + BlockOf(cell.vector).name + " block has no built-in descriptions");
    return texts[static_cast<std::size_t>(cell.index) - 1];
}

ParameterDescriptions::ParameterDescriptions() {
    for (const ParameterBlock& b : kParameterBlocks)
        text_[BlockNumber(b.vector)].resize(static_cast<std::size_t>(b.cells));
}

const std::string& ParameterDescriptions::Of(Cell cell) const {
    CheckCell(cell);
    return text_[BlockNumber(cell.vector)][static_cast<std::size_t>(cell.index) - 1];
}

std::string& ParameterDescriptions::Of(Cell cell) {
    CheckCell(cell);
    return text_[BlockNumber(cell.vector)][static_cast<std::size_t>(cell.index) - 1];
}

bool ReadParameterDescriptions(const std::string& name, ParameterDescriptions& out) {
    out = ParameterDescriptions{};
    (void)rtl::IOResult(); // an error an earlier run left recorded is not this file's
    // An empty name (the field cleared) names no file; it must not be
    // opened as standard input.
    if (name.empty()) return false;

    ParameterDescriptions read;
    rtl::TextFile f;
    f.set_checked(false);
    f.Assign(name);
    f.Reset();
    f.ReadLn();           // line 1: title
    f.ReadLn();           // line 2
    (void)f.ReadStr(255); // line 3: read and not used (the run's FILT is written)
    f.ReadLn();
    // The P and K descriptions are read as well, and replaced by the
    // built-in ones when the file is written.
    for (const ParameterBlock& b : kParameterBlocks) {
        f.ReadLn(); // the block's own line
        for (int i = 1; i <= b.cells; ++i) {
            if (b.described_after == Number::Integer)
                (void)f.ReadInt();
            else
                (void)f.ReadReal();
            read.Of({b.vector, i}) = f.ReadStr(b.description_length);
            f.ReadLn();
        }
    }
    const int read_error = rtl::IOResult();
    f.Close();
    const int close_error = rtl::IOResult();
    if (read_error != 0 || close_error != 0) return false;
    out = read;
    return true;
}

std::vector<std::string> ParameterFileLines(
    const std::string& free_text, const std::function<std::string(const ParameterBlock&, int)>& value_line) {
    std::vector<std::string> lines;
    lines.push_back(kParameterFileTitle);
    lines.push_back("");
    lines.push_back(free_text);
    for (const ParameterBlock& b : kParameterBlocks) {
        lines.push_back(b.header);
        for (int i = 1; i <= b.cells; ++i) lines.push_back(value_line(b, i));
    }
    return lines;
}

std::string SavedValueLine(const ParameterBlock& b, int i, double value, const std::string& description) {
    std::string line = b.decimals < 0 ? rtl::FormatInt(static_cast<int64_t>(value), b.width)
                                      : rtl::FormatReal(value, b.width, b.decimals);
    if (b.indexed) line += rtl::FormatInt(i, 4);
    line += b.separator;
    line += Cut(description, b.description_length);
    return line;
}

std::vector<std::string> SavedParameterFileLines(const ModelState& s, const ParameterDescriptions& d) {
    return ParameterFileLines(s.FILT, [&](const ParameterBlock& b, int i) {
        const Cell cell{b.vector, i};
        return SavedValueLine(b, i, EffectiveValue(s, cell), b.built_in ? BuiltInDescription(cell) : d.Of(cell));
    });
}

std::vector<std::string> WithConsoleRunLines(std::vector<std::string> lines, const std::string& first_climate_file,
                                             const std::string& chronology_file, const std::string& latitude,
                                             const std::string& last_year) {
    lines.insert(lines.begin() + kFreeTextLine, {first_climate_file, chronology_file, latitude, last_year});
    return lines;
}

} // namespace tolvik
