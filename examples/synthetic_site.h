// A synthetic boreal conifer site: the parameter file of the console, the
// same parameters in the desktop program's parameter file, one climate file
// per year and a chronology, all made up by a seeded random generator. Used
// by the example generator (examples/generate.cpp), by the console's
// end-to-end tests for their fixtures and by the benchmark.
//
// Nothing here is measured data. The weather is a seasonal temperature curve
// with day-to-day noise and random wet days; the chronology follows each
// year's warm growing days and summer rain plus noise, so the model has
// something to find.
//
// Header-only over the model's parameter set and parameter file layout (link
// tolvik_model); numbers are formatted without the process's locale, so the
// files never depend on it.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/parameter_file.h"
#include "model/parameters.h"

namespace tolvik::examples {

// --- Text helpers ----------------------------------------------------------

// `value` with `decimals` decimals, "." as the point, right-aligned in
// `width` characters (never cut).
inline std::string Fixed(double value, int decimals, int width = 0) {
    long long scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    const long long scaled = std::llround(value * static_cast<double>(scale));
    const bool negative = scaled < 0;
    const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(scaled)
                                                  : static_cast<unsigned long long>(scaled);
    std::string digits = std::to_string(magnitude / static_cast<unsigned long long>(scale));
    if (decimals > 0) {
        std::string fraction = std::to_string(magnitude % static_cast<unsigned long long>(scale));
        fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
        digits += "." + fraction;
    }
    if (negative && magnitude != 0) digits.insert(0, "-");
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

inline std::string Padded(long long value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Writes the lines, each ended with CR LF, creating missing folders.
inline void WriteLines(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// --- Parameter file --------------------------------------------------------

// The six vectors (P[1..31], K[1..20], KC, PC, PS, KS) and line 3's text.
struct Parameters : tolvik::PARAMETER_SET {
    std::string description = "Synthetic boreal spruce site, example parameters (not fitted to any data)";
};

// Values for a cold, temperature-limited conifer site.
inline Parameters ConiferParameters() {
    Parameters p;
    p.P[1] = 5.0;     // T1   lowest temperature of growth, deg C
    p.P[2] = 10.0;    // T2   optimal range from
    p.P[3] = 18.0;    // T3   optimal range to
    p.P[4] = 25.0;    // T4   highest temperature of growth
    p.P[5] = 0.80;    // W4   highest soil moisture of growth (ceiling)
    p.P[6] = 0.0;     //      added to every day's temperature
    p.P[7] = 20.0;    // Tm   11-day temperature sum that starts soil thaw
    p.P[8] = 10.0;    // sm1  first thaw coefficient
    p.P[9] = 0.003;   // sm2  second thaw coefficient
    p.P[10] = 0.35;   // Wo   soil moisture on the first day
    p.P[11] = 12.0;   // Pmax cap of daily inflow, mm
    p.P[12] = 0.04;   // Wmin (kept, not used)
    p.P[13] = 600.0;  // lr   root depth, mm
    p.P[14] = 0.16;   // C2   first transpiration coefficient
    p.P[15] = 0.16;   // C3   second transpiration coefficient
    p.P[16] = 0.72;   // C1   fraction of precipitation entering the soil
    p.P[17] = 0.05;   // W1   lowest soil moisture of growth (floor)
    p.P[18] = 0.20;   // W2   optimal moisture from
    p.P[19] = 0.60;   // W3   optimal moisture to
    p.P[20] = 0.80;   // (kept, not used)
    p.P[21] = 0.002;  // Cd   drainage coefficient
    p.P[22] = 70.0;   // Tg   running temperature sum that starts the season
    p.P[23] = 80.0;   // Sno  snowpack on the first day, mm
    p.P[24] = 1.0;    //      stored mean of the seasonal sums (unused by the console)
    p.P[25] = 0.0;    //      snow below, melt above this temperature
    p.P[26] = 1.0;    //      climate correction: temperature multiplier
    p.P[27] = 0.0;    //      temperature addend
    p.P[28] = 1.0;    //      precipitation multiplier
    p.P[29] = 0.0;    //      precipitation addend
    p.P[30] = 0.0;
    p.P[31] = 1.0;    //      solar coefficient
    p.K[1] = 0;       // soil melting off
    p.K[4] = 1;       // snow model on
    p.K[8] = 30;
    p.K[9] = 7;       // days of the running temperature sum
    p.K[10] = 11;
    p.K[13] = 5;
    p.K[15] = 15;
    p.PC[1] = 0.04;   // Vcr critical growth rate that ends the season
    return p;
}

// The 110-line parameter file in the layout the desktop program saves, with
// descriptions of the generator's own on the KC, PC, PS and KS lines, and
// the KS values written as plain integers.
inline std::vector<std::string> ParameterLines(const Parameters& p) {
    return tolvik::ParameterFileLines(p.description, [&p](const tolvik::ParameterBlock& b, int i) {
        const tolvik::Cell cell{b.vector, i};
        const double value = tolvik::CellValue(p, cell);
        if (b.built_in) return tolvik::SavedValueLine(b, i, value, tolvik::BuiltInDescription(cell));
        const std::string description = cell == tolvik::Cell{tolvik::Vector::PC, 1}
                                            ? " Vcr - Critical growth rate"
                                            : " " + std::string(b.name) + "(" + std::to_string(i) + ") - reserved";
        if (b.vector == tolvik::Vector::KS) return std::to_string(p.KS[i]) + description;
        return tolvik::SavedValueLine(b, i, value, description);
    });
}

// The console's 114-line "parameters new.par": the parameter file with the
// first climate file, the chronology file, the latitude and the last year
// after line 3.
inline std::vector<std::string> ConsoleParameterLines(const Parameters& p, const std::string& first_climate_file,
                                                      const std::string& chronology_file,
                                                      const std::string& latitude, int last_year) {
    return tolvik::WithConsoleRunLines(ParameterLines(p), first_climate_file, chronology_file, latitude,
                                       std::to_string(last_year));
}

// --- Weather ---------------------------------------------------------------

// splitmix64: small, integer only, the same numbers on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in (0, 1).
    double Uniform() { return (static_cast<double>(Next() >> 11) + 0.5) / 9007199254740992.0; }
    // Standard normal (Box-Muller).
    double Normal() {
        const double u1 = Uniform();
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    uint64_t state_;
};

inline bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// What makes one year differ from the next: the summer's warmth and the
// season's wetness, both as standard anomalies.
struct YearAnomaly {
    int year = 0;
    double summer = 0;  // deg C added around midsummer
    double wetness = 0; // relative change of the rain amounts
};

inline std::vector<YearAnomaly> Anomalies(int first_year, int last_year, uint64_t seed) {
    Random random(seed);
    std::vector<YearAnomaly> years;
    for (int y = first_year; y <= last_year; ++y) {
        YearAnomaly a;
        a.year = y;
        a.summer = 1.2 * random.Normal();
        a.wetness = 0.25 * random.Normal();
        years.push_back(a);
    }
    return years;
}

// One year's weather, day by day (day 1 first), before rounding to tenths.
struct YearWeather {
    int year = 0;
    std::vector<int> day_of_month, month;
    std::vector<double> precipitation; // mm
    std::vector<double> temperature;   // deg C
};

inline YearWeather Weather(const YearAnomaly& a, uint64_t seed) {
    static const int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int days = IsLeap(a.year) ? 366 : 365;
    const double pi = 3.141592653589793;
    Random random(seed ^ (static_cast<uint64_t>(a.year) * 0x100000001B3ULL));
    YearWeather w;
    w.year = a.year;
    double noise = 0;
    int month = 1;
    int day_of_month = 0;
    for (int d = 1; d <= days; ++d) {
        ++day_of_month;
        const int month_days = kMonthDays[month - 1] + (month == 2 && days == 366 ? 1 : 0);
        if (day_of_month > month_days) {
            day_of_month = 1;
            ++month;
        }
        const double phase = 2.0 * pi * (d - 18) / days;
        const double season = 1.0 - 14.5 * std::cos(phase);         // -13.5 in January, 15.5 in July
        const double summer_weight = d > 110 && d < 290 ? std::sin(pi * (d - 110) / 180.0) : 0.0;
        const double spread = 3.6 - 1.6 * summer_weight;             // calmer summer days
        noise = 0.7 * noise + spread * 0.714 * random.Normal();      // day-to-day persistence
        const double temperature = season + a.summer * summer_weight + noise;

        const double wet_chance = 0.42 + 0.10 * summer_weight;
        double precipitation = 0;
        if (random.Uniform() < wet_chance) {
            const double mean_amount = (2.2 + 2.0 * summer_weight) * (1.0 + a.wetness);
            precipitation = -mean_amount * std::log(random.Uniform());
        }
        w.day_of_month.push_back(day_of_month);
        w.month.push_back(month);
        w.precipitation.push_back(precipitation);
        w.temperature.push_back(temperature);
    }
    return w;
}

// One year's climate file: day, month, year, precipitation and temperature
// in tenths (mm and deg C), one line per day.
inline std::vector<std::string> ClimateLines(const YearWeather& w) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < w.temperature.size(); ++i) {
        lines.push_back(Padded(w.day_of_month[i], 2) + Padded(w.month[i], 3) + Padded(w.year, 5) +
                        Padded(std::llround(w.precipitation[i] * 10.0), 6) +
                        Padded(std::llround(w.temperature[i] * 10.0), 6));
    }
    return lines;
}

// The chronology: year, index and a sample count per line, one line per
// year of `weather`. The index follows the year's warm growing days (each
// day from April to September weighted by how near it is to 10 to 18 deg C)
// and, less, the rain of June to August, with some persistence from the
// year before and noise.
inline std::vector<std::string> ChronologyLines(const std::vector<YearWeather>& weather, uint64_t seed) {
    std::vector<double> warmth, rain;
    for (const YearWeather& w : weather) {
        double t = 0, p = 0;
        for (std::size_t i = 0; i < w.month.size(); ++i) {
            const double x = w.temperature[i];
            if (w.month[i] >= 4 && w.month[i] <= 9) {
                t += x <= 5 || x >= 25 ? 0.0 : x < 10 ? (x - 5) / 5 : x <= 18 ? 1.0 : (25 - x) / 7;
            }
            if (w.month[i] >= 6 && w.month[i] <= 8) p += w.precipitation[i];
        }
        warmth.push_back(t);
        rain.push_back(p);
    }
    double mean_warmth = 0, mean_rain = 0;
    for (std::size_t i = 0; i < weather.size(); ++i) {
        mean_warmth += warmth[i] / static_cast<double>(weather.size());
        mean_rain += rain[i] / static_cast<double>(weather.size());
    }
    Random random(seed ^ 0xC3A5C85C97CB3127ULL);
    std::vector<std::string> lines;
    double previous = 0;
    int samples = 14;
    for (std::size_t i = 0; i < weather.size(); ++i) {
        const double signal = 2.5 * (warmth[i] / mean_warmth - 1.0) + 0.15 * (rain[i] / mean_rain - 1.0) +
                              0.30 * previous + 0.05 * random.Normal();
        previous = signal;
        double index = 1.0 + signal;
        if (index < 0.2) index = 0.2;
        if (samples < 30 && random.Uniform() < 0.4) ++samples;
        lines.push_back(Padded(weather[i].year, 4) + Fixed(index, 3, 8) + Padded(samples, 5));
    }
    return lines;
}

// --- A whole case ----------------------------------------------------------

struct Case {
    std::string area = "spruce";
    int first_year = 1991;
    int last_year = 1996;
    // Chronology rows before the first and after the last year.
    int chronology_before = 6;
    int chronology_after = 4;
    std::string latitude = "62.50";
    uint64_t seed = 20261214;
    std::string climate_folder = "climate";     // relative to the case folder
    std::string chronology_file = "spruce.crn"; // relative to the case folder
    Parameters parameters = ConiferParameters();
};

inline std::string ClimateFileName(const Case& c, int year) {
    return c.climate_folder + "/" + c.area + std::to_string(year) + ".cli";
}

// The desktop program's parameter file of the case, in the case folder.
inline std::string DesktopParameterFileName(const Case& c) { return c.area + ".par"; }

// Writes "parameters new.par" (the console's), the same parameters in the
// desktop program's layout (<area>.par), the climate files of every year and
// the chronology into `folder`.
inline void WriteCase(const std::filesystem::path& folder, const Case& c) {
    std::vector<YearWeather> weather;
    for (const YearAnomaly& a : Anomalies(c.first_year - c.chronology_before, c.last_year + c.chronology_after, c.seed))
        weather.push_back(Weather(a, c.seed));
    for (const YearWeather& w : weather) {
        if (w.year >= c.first_year && w.year <= c.last_year)
            WriteLines(folder / ClimateFileName(c, w.year), ClimateLines(w));
    }
    WriteLines(folder / c.chronology_file, ChronologyLines(weather, c.seed));
    WriteLines(folder / "parameters new.par",
               ConsoleParameterLines(c.parameters, ClimateFileName(c, c.first_year), c.chronology_file, c.latitude,
                                     c.last_year));
    WriteLines(folder / DesktopParameterFileName(c), ParameterLines(c.parameters));
}

} // namespace tolvik::examples
