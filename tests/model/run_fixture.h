// Input files of a model run, written by the tests into a fresh temporary
// folder: a parameter file (desktop 110-line or console 114-line layout),
// one synthetic climate file per year and a chronology.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "rtl/convert.h"

namespace tolvik::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "tolvik-run-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string() + "/"; }

private:
    fs::path path_;
};

// Changes the working folder for the life of the object.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& to) : saved_(fs::current_path()) { fs::current_path(to); }
    ~WorkingFolder() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

// Restores the process's decimal separator.
class SeparatorGuard {
public:
    SeparatorGuard() : saved_(rtl::DecimalSeparator()) {}
    ~SeparatorGuard() { rtl::SetDecimalSeparator(saved_); }

private:
    char saved_;
};

inline void write_file(const fs::path& name, const std::string& text) {
    std::ofstream f(name, std::ios::binary);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + name.string());
}

inline std::string read_file(const fs::path& name) {
    std::ifstream f(name, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// Lines of a text written with CR LF line ends (without the line ends).
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// Blank-separated fields of a line.
inline std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream s(line);
    std::string w;
    while (s >> w) out.push_back(w);
    return out;
}

// "Plain" number parsing for test files (no locale involved).
inline double number(const std::string& text) {
    double v = 0;
    if (!rtl::ParseRealText(text, v)) throw std::runtime_error("not a number: " + text);
    return v;
}

// A conifer-like parameter set under which the synthetic climate gives a
// growth season with a start and an end in every year.
struct Parameters {
    double P[32] = {};  // 1..31
    int K[21] = {};     // 1..20
    double KC[11] = {}, PC[21] = {}, PS[11] = {};
    int KS[11] = {};

    Parameters() {
        const double p[] = {0,   5,    12,  22,  30, 0.6,   0,   20, 0.006, 0.1, 0.3, 20, 0, 500, 0.3, 0.1,
                            0.5, 0.04, 0.2, 0.4, 0,  0.002, 100, 0,  1,     2,   1,   0,  1, 0,   0,   1};
        for (int i = 1; i <= 31; ++i) P[i] = p[i];
        K[1] = 0;
        K[4] = 0;
        K[9] = 10;
        K[10] = 11;
        for (int i = 1; i <= 10; ++i) KC[i] = i;
        PC[1] = 0.1;
        for (int i = 2; i <= 20; ++i) PC[i] = 0.5 * i;
        for (int i = 1; i <= 10; ++i) PS[i] = i * 0.25;
        for (int i = 1; i <= 10; ++i) KS[i] = i;
    }
};

inline std::string real_text(double v) { return rtl::FormatReal(v, 0, 4); }

// The lines of a parameter file. console: the four run lines are inserted
// after line 3 (the console's "parameters new.par").
struct ConsoleRunLines {
    std::string climate_file, chronology_file, latitude, last_year;
};
inline std::string parameter_text(const Parameters& p, const ConsoleRunLines* console = nullptr) {
    std::string t;
    auto line = [&t](const std::string& l) { t += l + "\r\n"; };
    line("Site parameters generated for a test");
    line("");
    line("  conifer, synthetic site  ");
    if (console) {
        line(console->climate_file);
        line(console->chronology_file);
        line(console->latitude);
        line(console->last_year);
    }
    line("PARAMETERS   FORMAT");
    for (int i = 1; i <= 31; ++i) line(real_text(p.P[i]) + "   " + std::to_string(i) + " P value");
    line("SWITCHES");
    for (int i = 1; i <= 20; ++i) line(std::to_string(p.K[i]) + "   " + std::to_string(i) + " K value");
    line("KC");
    for (int i = 1; i <= 10; ++i) line(real_text(p.KC[i]) + " kc");
    line("PC");
    for (int i = 1; i <= 20; ++i) line(real_text(p.PC[i]) + " pc");
    line("PS");
    for (int i = 1; i <= 10; ++i) line(real_text(p.PS[i]) + " ps");
    line("KS");
    for (int i = 1; i <= 10; ++i) line(std::to_string(p.KS[i]) + " ks");
    return t;
}

inline bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Daily precipitation and temperature of the synthetic climate, in tenths.
inline int temperature_tenths(int year, int day) {
    const double season = 4 + 14 * std::sin(2 * 3.141592653589793 * (day - 110) / 365.0);
    const double weather = 3.0 * std::sin(day * 0.37 + year * 1.3) + 1.5 * std::sin(day * 0.11 + year * 0.7);
    const double year_shift = ((year * 7) % 5 - 2) * 0.6;
    return static_cast<int>(std::lround(10 * (season + weather + year_shift)));
}
inline int precipitation_tenths(int year, int day) {
    const int r = (day * 37 + year * 11) % 13;
    return r < 5 ? 15 + (day * year) % 61 + ((year % 3) * 10) : 0;
}

inline std::string climate_text(int year) {
    static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::string t;
    int day = 0;
    for (int m = 1; m <= 12; ++m) {
        const int n = month_days[m - 1] + (m == 2 && leap(year) ? 1 : 0);
        for (int d = 1; d <= n; ++d) {
            ++day;
            t += std::to_string(d) + " " + std::to_string(m) + " " + std::to_string(year) + " " +
                 std::to_string(precipitation_tenths(year, day)) + " " +
                 std::to_string(temperature_tenths(year, day)) + "\r\n";
        }
    }
    return t;
}

inline double chronology_value(int year) { return 1 + 0.01 * (((year * 37) % 41) - 20); }

inline std::string chronology_text(int first, int last) {
    std::string t;
    for (int y = first; y <= last; ++y) t += std::to_string(y) + " " + rtl::FormatReal(chronology_value(y), 0, 3) + "\r\n";
    return t;
}

// Writes the climate files of the years first..last (except those in
// missing) as folder/<area><year>.cli.
inline void write_climate(const fs::path& folder, const std::string& area, int first, int last,
                          const std::set<int>& missing = {}) {
    fs::create_directories(folder);
    for (int y = first; y <= last; ++y)
        if (!missing.count(y)) write_file(folder / (area + std::to_string(y) + ".cli"), climate_text(y));
}

} // namespace tolvik::testing
