// Writes a synthetic example case into a folder: "parameters new.par" for
// tolvik_console, spruce.par with the same parameters for the desktop
// program, climate/<area><year>.cli for every year and the chronology
// spruce.crn.
//
//   tolvik_example_generator [--first YEAR] [--last YEAR] [--seed N] FOLDER
//
// Without options it writes the example shipped in examples/site
// (1991 to 1996, seed 20261214). Every value is made up (examples/README.md).
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "examples/synthetic_site.h"

int main(int argc, char** argv) {
    tolvik::examples::Case c;
    std::string folder;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if ((arg == "--first" || arg == "--last" || arg == "--seed") && i + 1 < argc) {
                const std::string value = argv[++i];
                if (arg == "--first") c.first_year = std::stoi(value);
                if (arg == "--last") c.last_year = std::stoi(value);
                if (arg == "--seed") c.seed = std::stoull(value);
            } else if (!arg.empty() && arg[0] != '-' && folder.empty()) {
                folder = arg;
            } else {
                folder.clear();
                break;
            }
        }
        if (folder.empty() || c.last_year < c.first_year || c.last_year - c.first_year >= 100) {
            std::cerr << "usage: " << argv[0] << " [--first YEAR] [--last YEAR] [--seed N] FOLDER\n"
                      << "(at most 100 years)\n";
            return 2;
        }
        // Chronology rows beyond the run only while the file stays within
        // its 100 rows.
        const int years = c.last_year - c.first_year + 1;
        if (years + c.chronology_before + c.chronology_after > 100) {
            c.chronology_before = 0;
            c.chronology_after = 0;
        }
        tolvik::examples::WriteCase(folder, c);
    } catch (const std::exception& e) {
        std::cerr << "tolvik_example_generator: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
