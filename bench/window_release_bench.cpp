// Time of one slider release in the desktop window on a 100-year run (1901
// to 2000): the curve history, the model run writing both tables, the index
// chart with the previous curve and the growth-rate chart, and the status
// label. A synthetic case (examples/synthetic_site.h) is generated into a
// temporary folder; the main window runs CALCULATION on it once, then the
// soil-moisture bar W4 is moved between two positions and released.
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 ./bench/window_release_bench
//
// SliderRelease100Years times the release handler alone (what the user
// waits for before the window answers again); SliderReleaseAndPaint100Years
// adds the move and the window's repaint of both windows that follows it.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QApplication>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "examples/synthetic_site.h"
#include "model/state.h"
#include "rtl/convert.h"
#include "tests/window/fake_dialogs.h"
#include "window/graphform.h"
#include "window/mainform.h"
#include "window/sliders.h"

namespace {

namespace fs = std::filesystem;
namespace ex = tolvik::examples;

// Dialogs that nobody answers: a box or an error report in the benchmark is
// a failure.
std::string Failure(const tolvik::testing::FakeDialogs& dialogs) {
    if (!dialogs.errors.empty()) return dialogs.errors.back().toStdString();
    if (!dialogs.boxes.empty()) return dialogs.boxes.back().text.toStdString();
    return {};
}

// The generated case and a main window that has run CALCULATION on it.
class Desktop {
public:
    Desktop() {
        std::string pattern = (fs::temp_directory_path() / "tolvik-release-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        folder_ = pattern;
        ex::Case c;
        c.first_year = 1901;
        c.last_year = 2000;
        c.chronology_before = 0; // a chronology holds at most 100 rows
        c.chronology_after = 0;
        ex::WriteCase(folder_, c);

        graph = std::make_unique<tolvik::TGraphform>(state, dialogs);
        main = std::make_unique<tolvik::TMainform>(state, *graph, dialogs);
        main->show();
        main->Edit1->SetText(QString::fromStdString((folder_ / ex::DesktopParameterFileName(c)).string()));
        main->Edit2->SetText(QString::fromStdString((folder_ / ex::ClimateFileName(c, c.first_year)).string()));
        main->Edit5->SetText(QString::fromStdString((folder_ / c.chronology_file).string()));
        main->Edit7->SetText(QString::fromStdString(c.latitude));
        main->Edit8->SetText(QString::fromStdString(std::to_string(c.last_year)));
        main->Run([this] { main->Button7Click(); });
        QApplication::processEvents();
        if (!Failure(dialogs).empty()) throw std::runtime_error(Failure(dialogs));
        if (state.completed_runs != 1 || state.NUM != 100) throw std::runtime_error("CALCULATION did not run 100 years");
    }
    ~Desktop() {
        main.reset();
        graph.reset();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    static Desktop& Get() {
        static Desktop instance;
        return instance;
    }

    tolvik::ModelState state;
    tolvik::testing::FakeDialogs dialogs;
    std::unique_ptr<tolvik::TGraphform> graph;
    std::unique_ptr<tolvik::TMainform> main;

private:
    fs::path folder_;
};

void SliderRelease100Years(benchmark::State& bench) {
    Desktop& d = Desktop::Get();
    const int runs_before = d.state.completed_runs;
    for (auto _ : bench) {
        d.main->Run([&d] { tolvik::TrackBarRelease(d.state, *d.main, *d.graph, 10); });
        benchmark::DoNotOptimize(d.state.C_COEF);
    }
    if (!Failure(d.dialogs).empty()) bench.SkipWithError(Failure(d.dialogs).c_str());
    if (d.state.completed_runs - runs_before != static_cast<int>(bench.iterations()))
        bench.SkipWithError("a release did not complete its run");
}
BENCHMARK(SliderRelease100Years)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void SliderReleaseAndPaint100Years(benchmark::State& bench) {
    Desktop& d = Desktop::Get();
    int position = d.main->TrackBar10->Position();
    for (auto _ : bench) {
        position = position == 20 ? 21 : 20; // W4 0.775 and 0.8 in turn
        d.main->TrackBar10->SetPosition(position);
        d.main->Run([&d] { tolvik::TrackBarRelease(d.state, *d.main, *d.graph, 10); });
        QApplication::processEvents();
        benchmark::DoNotOptimize(d.state.C_COEF);
    }
    if (!Failure(d.dialogs).empty()) bench.SkipWithError(Failure(d.dialogs).c_str());
}
BENCHMARK(SliderReleaseAndPaint100Years)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    rtl::InitFormatSettingsFromEnvironment();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
