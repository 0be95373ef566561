// Time of one console model run over 100 years (1901 to 2000), both tables
// written: a synthetic case (examples/synthetic_site.h) is generated into a
// temporary folder, which becomes the working folder, and the run is
// repeated there.
//
//   taskset -c 0 ./bench/console_bench
//
// ConsoleRun100Years times the model run alone (tolvik::GROWTH, as
// tolvik_console calls it); ConsoleApplication100Years the whole
// application object around it (option check, run, closing line).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "console/application.h"
#include "console/console_growth.h"
#include "examples/synthetic_site.h"
#include "rtl/textfile.h"

namespace {

namespace fs = std::filesystem;

// The generated case; the process works in its folder from the first use on.
class HundredYearCase {
public:
    HundredYearCase() {
        std::string pattern = (fs::temp_directory_path() / "tolvik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        tolvik::examples::Case c;
        c.first_year = 1901;
        c.last_year = 2000;
        c.chronology_before = 0;  // a chronology holds at most 100 rows
        c.chronology_after = 0;
        tolvik::examples::WriteCase(folder_, c);
        fs::current_path(folder_);
    }
    ~HundredYearCase() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(folder_, ignored);
    }
    static HundredYearCase& Get() {
        static HundredYearCase instance;
        return instance;
    }
    std::uintmax_t TableBytes() const {
        std::uintmax_t bytes = 0;
        for (const auto& e : fs::directory_iterator(folder_ / "parameters new result")) bytes += e.file_size();
        return bytes;
    }

private:
    fs::path folder_;
};

void ConsoleRun100Years(benchmark::State& state) {
    HundredYearCase& site = HundredYearCase::Get();
    for (auto _ : state) {
        tolvik::ModelState s;
        tolvik::GROWTH(s);
        if (rtl::IOResult() != 0 || s.JJ1 != 100) {
            state.SkipWithError("the run did not write both tables for 100 years");
            break;
        }
        benchmark::DoNotOptimize(s.C_COEF);
    }
    state.counters["table_bytes"] = static_cast<double>(site.TableBytes());
}
BENCHMARK(ConsoleRun100Years)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);

void ConsoleApplication100Years(benchmark::State& state) {
    HundredYearCase::Get();
    rtl::TextFile out;
    out.Assign("/dev/null");
    out.Rewrite();
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&tolvik::GROWTH));
    for (auto _ : state) {
        tolvik::TTolvikconsole app({}, "tolvik_console", out, [](tolvik::ModelState& s) { tolvik::GROWTH(s); },
                                   address);
        app.Run();
        if (app.ExitCode() != 0) {
            state.SkipWithError("the console run failed");
            break;
        }
    }
    out.Close();
}
BENCHMARK(ConsoleApplication100Years)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
