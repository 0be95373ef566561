// The layout of the parameter file: which line holds which cell, the lines
// between the blocks, and how SAVE RESULT writes a value line. The run's
// reader (model/parameters.cpp), SAVE RESULT (reading the descriptions of the
// current file and writing the new one) and the example generator all follow
// this one description.
//
// The file has 110 lines: a title, an empty line, a free text (line 3, kept
// as FILT), then six blocks, each a line of its own (a header or an empty
// line) followed by one value line per cell:
//
//   P  31 reals     lines   5 to  35 (after "PARAMETERS   FORMAT")
//   K  20 integers  lines  37 to  56 (after "INTEGER ARRAY K(20)")
//   KC 10 reals     lines  58 to  67 (after an empty line)
//   PC 20 reals     lines  69 to  88 (after an empty line)
//   PS 10 reals     lines  90 to  99 (after "Real array ps(10)")
//   KS 10 integers  lines 101 to 110 (after "integer arrey ks(10)")
//
// A value line begins with its number; what follows it on the line is its
// description. The console's "parameters new.par" has four more lines after
// line 3 (first climate file, chronology file, latitude, last year).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "model/state.h"

namespace tolvik {

// The six vectors of the parameter set, in the order of the file.
enum class Vector { P, K, KC, PC, PS, KS };

// One cell of the parameter set: P[1] is {Vector::P, 1}.
struct Cell {
    Vector vector;
    int index;
    bool operator==(const Cell&) const = default;
};

// How a number is read from a value line.
enum class Number { Real, Integer };

// One block of the file: the line before it, then `cells` value lines.
struct ParameterBlock {
    Vector vector;
    const char* name;       // "P", "K", "KC", "PC", "PS", "KS"
    int cells;
    const char* header;     // the line before the block, as SAVE RESULT writes it
    Number number;          // how the run reads the values
    Number described_after; // how SAVE RESULT passes over a value to reach its description
    // A value line as SAVE RESULT writes it: the value in `width` columns
    // with `decimals` decimals (no decimals < 0: written as an integer), the
    // cell's index in 4 columns where `indexed`, the separator, then the
    // description cut to `description_length` characters.
    int width;
    int decimals;
    bool indexed;
    const char* separator;
    std::size_t description_length;
    // The built-in descriptions that SAVE RESULT writes after the values of
    // this block, cell 1 first; null where it takes them from the current file.
    const char* const* built_in;
};

extern const ParameterBlock kParameterBlocks[6];

// The block of a vector.
const ParameterBlock& BlockOf(Vector vector);

// Title line that SAVE RESULT writes.
inline constexpr const char* kParameterFileTitle = "File of parameters";
// The line of the free text (FILT); the console's four run lines follow it.
inline constexpr int kFreeTextLine = 3;

// The built-in description of a P or K cell, as SAVE RESULT writes it (at
// most 50 characters, lead-in blank or tab included).
const std::string& BuiltInDescription(Cell cell);

// The descriptions of the value lines of a parameter file, block by block:
// each is the rest of its value line after the number (beginning with the
// blank or tab that ended the number), cut to its block's length.
class ParameterDescriptions {
public:
    ParameterDescriptions();
    const std::string& Of(Cell cell) const;
    std::string& Of(Cell cell);

private:
    std::vector<std::string> text_[6];
};

// Reads the descriptions of the parameter file `name` as SAVE RESULT does.
// Returns false, with every description empty, when the name is empty or
// the file cannot be opened or read to its last value line. Drops any
// recorded input/output error first and leaves none recorded.
bool ReadParameterDescriptions(const std::string& name, ParameterDescriptions& out);

// The lines of a parameter file (without line ends): the title, an empty
// line, the free text, then every block's line and its value lines as
// value_line(block, cell index) gives them.
std::vector<std::string> ParameterFileLines(
    const std::string& free_text, const std::function<std::string(const ParameterBlock&, int)>& value_line);

// A value line as SAVE RESULT writes it.
std::string SavedValueLine(const ParameterBlock& block, int i, double value, const std::string& description);

// The file SAVE RESULT writes: the effective values of the last run
// (P_RES and its sisters), FILT as line 3, the built-in descriptions on the
// P and K lines and the given ones on the others.
std::vector<std::string> SavedParameterFileLines(const ModelState& s, const ParameterDescriptions& d);

// The console's parameter file: the four run lines inserted after line 3.
std::vector<std::string> WithConsoleRunLines(std::vector<std::string> lines, const std::string& first_climate_file,
                                             const std::string& chronology_file, const std::string& latitude,
                                             const std::string& last_year);

} // namespace tolvik
