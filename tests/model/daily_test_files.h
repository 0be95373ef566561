// Small fixture files for the tests of the daily model and its readers,
// written into a fresh temporary folder that is removed afterwards.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>

#include "run_fixture.h"

namespace tolvik::testing {

// A TempFolder that writes the fixture files given as bytes.
class ScratchFolder : public TempFolder {
public:
    // Full name of a file in the folder.
    std::string file(const std::string& name) const { return (path() / name).string(); }
    // Writes the bytes as they stand (no line-end translation).
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string full = file(name);
        std::ofstream out(full, std::ios::binary);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + full);
        return full;
    }
};

} // namespace tolvik::testing
