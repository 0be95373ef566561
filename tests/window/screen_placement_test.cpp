// Both windows on screens of several sizes and arrangements: where they
// open, where the chart window appears after CALCULATION and again after it
// was closed, and where the message boxes open.
//
// The headless platform takes its screens when the application starts, so
// this program has its own main: run with --screens=NAME, it starts on the
// screens of that layout, and its tests check the places the layout calls
// for. The build runs it once for each layout. The headless platform draws
// a frame of 2 pixels on every side of a window, and its screens have no
// task bars (the available area is the whole screen; task bars are covered
// by the tests of tk::FitInto).
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/model/run_fixture.h"
#include "window/graphform.h"
#include "window/mainform.h"
#include "window/placement.h"
#include "window/qt_dialogs.h"

using namespace tolvik;
namespace tf = tolvik::testing;

namespace {

struct Layout {
    const char* name;
    std::vector<QRect> screens; // the first is the primary screen
    // Top-left corners of the frames: the main window as it opens, the chart
    // window as the first CALCULATION shows it, and the chart window shown
    // again after the user left it near the bottom-right corner of its screen
    // and closed it.
    QPoint main_at, chart_at, chart_again_at;
};

// Frames of 2 pixels: the main window's is 1086 by 723, the chart window's
// 1157 by 753.
const Layout kLayouts[] = {
    // Larger than the windows' places need: nothing moves until the user
    // leaves a window where it does not fit.
    {"large", {{0, 0, 2560, 1440}}, {531, 117}, {470, 502}, {1403, 687}},
    // The chart window would end 175 pixels below the screen's edge.
    {"hd", {{0, 0, 1920, 1080}}, {531, 117}, {470, 327}, {763, 327}},
    // Both windows move up and left.
    {"small", {{0, 0, 1366, 768}}, {280, 45}, {209, 15}, {209, 15}},
    // The places lie on the smaller of two screens, which is not the primary
    // one: each window fits that screen, as far as its width allows.
    {"pair", {{1024, 0, 1920, 1080}, {0, 0, 1024, 768}}, {0, 45}, {0, 15}, {0, 15}},
    // The places lie on no screen at all: the windows go to the primary
    // screen, no further than its top-left corner.
    {"apart", {{600, 200, 1920, 1080}}, {600, 200}, {600, 502}, {1363, 527}},
};

const Layout* g_layout = nullptr;

// Closes the modal box that the next action opens, noting its place and title.
struct BoxWatch {
    QRect frame;
    QString title;
    bool seen = false;

    void Arm() {
        QTimer::singleShot(0, qApp, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = true;
            frame = box->frameGeometry();
            title = box->windowTitle();
            box->reject();
        });
    }
};

class ScreenPlacement : public ::testing::Test {
protected:
    tf::TempFolder dir;
    tf::WorkingFolder cwd{dir.path()};
    tf::SeparatorGuard separator;
    ModelState state;
    QtDialogs dialogs;
    TGraphform graph{state, dialogs};
    TMainform form{state, graph, dialogs};
    std::string par, cli, crn;

    void SetUp() override {
        ASSERT_NE(g_layout, nullptr);
        par = dir.str() + "site.par";
        cli = dir.str() + "clim/birch1990.cli";
        crn = dir.str() + "birch.crn";
        tf::write_file(par, tf::parameter_text(tf::Parameters()));
        tf::write_climate(dir.path() / "clim", "birch", 1990, 1992);
        tf::write_file(crn, tf::chronology_text(1985, 1995));
        // Shown as the program shows it at start.
        form.show();
        QApplication::processEvents();
    }

    void Fill(const std::string& p, const char* lat) {
        form.Edit1->SetText(QString::fromStdString(p));
        form.Edit2->SetText(QString::fromStdString(cli));
        form.Edit5->SetText(QString::fromStdString(crn));
        form.Edit7->SetText(lat);
        form.Edit8->SetText("1992");
    }

    static QRect Available(const QWidget& w) { return tk::ScreenOf(w)->availableGeometry(); }

    // The frame lies on the available area wherever its size allows.
    static void ExpectOnScreen(const QWidget& w, const char* which) {
        const QRect frame = w.frameGeometry(), area = Available(w);
        if (frame.width() <= area.width()) {
            EXPECT_GE(frame.left(), area.left()) << which;
            EXPECT_LE(frame.right(), area.right()) << which;
        }
        if (frame.height() <= area.height()) {
            EXPECT_GE(frame.top(), area.top()) << which;
            EXPECT_LE(frame.bottom(), area.bottom()) << which;
        }
    }
};

TEST_F(ScreenPlacement, TheLayoutsScreensAreThere) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), static_cast<qsizetype>(g_layout->screens.size()));
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), g_layout->screens[0]);
    for (const QRect& r : g_layout->screens) {
        QScreen* s = QGuiApplication::screenAt(r.center());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->geometry(), r);
        EXPECT_EQ(s->availableGeometry(), r);
    }
    EXPECT_EQ(form.frameGeometry().size(), QSize(1086, 723)) << "frames of 2 pixels";
}

TEST_F(ScreenPlacement, BothWindowsAreWhollyOnTheScreenAfterCalculation) {
    EXPECT_EQ(form.pos(), g_layout->main_at);
    EXPECT_EQ(form.size(), QSize(1082, 719));
    ExpectOnScreen(form, "main window");
    EXPECT_FALSE(graph.isVisible());

    Fill(par, "60.5");
    form.Button7->Click();
    ASSERT_EQ(state.completed_runs, 1);
    ASSERT_TRUE(graph.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(graph.pos(), g_layout->chart_at);
    EXPECT_EQ(graph.size(), QSize(1153, 749));
    ExpectOnScreen(graph, "chart window");
    // Moving the window changes nothing of what is drawn.
    EXPECT_EQ(graph.Picture(1).size(), QSize(1145, 721));
    // The main window stays where it opened.
    EXPECT_EQ(form.pos(), g_layout->main_at);
}

TEST_F(ScreenPlacement, TheChartWindowIsLeftWhereTheUserPutsItUntilItIsShownAgain) {
    Fill(par, "60.5");
    form.Button7->Click();
    ASSERT_TRUE(graph.isVisible());
    const QRect area = Available(graph);
    const QPoint put = area.bottomRight() - QPoint(199, 149);
    graph.move(put);
    QApplication::processEvents();
    ASSERT_EQ(graph.pos(), put);
    // A release redraws the visible window where it is.
    QTest::keyClick(form.TrackBar10, Qt::Key_Shift);
    ASSERT_EQ(state.completed_runs, 2);
    EXPECT_EQ(graph.pos(), put);
    // Closed and shown again by the next chart: back on the screen.
    graph.close();
    ASSERT_FALSE(graph.isVisible());
    QTest::keyClick(form.TrackBar10, Qt::Key_Shift);
    ASSERT_EQ(state.completed_runs, 3);
    ASSERT_TRUE(graph.isVisible());
    EXPECT_EQ(graph.pos(), g_layout->chart_again_at);
    ExpectOnScreen(graph, "chart window");
}

TEST_F(ScreenPlacement, MessageBoxesOpenCentredOverTheMainWindow) {
    // The chart window is open and elsewhere, as after any run.
    Fill(par, "60.5");
    form.Button7->Click();
    ASSERT_TRUE(graph.isVisible());
    ASSERT_NE(graph.frameGeometry().center(), form.frameGeometry().center());

    const QString attention = QString::fromUtf8("\xD0\x92\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5");
    struct Case {
        const char* action;
        std::function<void()> act;
        QString title;
    };
    const Case cases[] = {
        {"the model's box after CALCULATION",
         [&] {
             Fill(dir.str() + "missing.par", "60.5");
             form.Button7->Click();
         },
         attention},
        {"the model's box after a release", [&] { QTest::keyClick(form.TrackBar10, Qt::Key_Shift); }, attention},
        {"the error report of CALCULATION",
         [&] {
             Fill(par, "north");
             form.Button7->Click();
         },
         QApplication::applicationName()},
    };
    for (const Case& c : cases) {
        BoxWatch box;
        box.Arm();
        c.act();
        ASSERT_TRUE(box.seen) << c.action;
        EXPECT_EQ(box.title, c.title) << c.action;
        const QPoint off = box.frame.center() - form.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 4) << c.action << ": off by " << off.x() << ", " << off.y();
    }
}

} // namespace

int main(int argc, char** argv) {
    // --screens=NAME picks the layout; without it, the first.
    g_layout = &kLayouts[0];
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--screens=", 0) == 0) {
            g_layout = nullptr;
            for (const Layout& l : kLayouts)
                if (a.substr(10) == l.name) g_layout = &l;
            if (!g_layout) {
                std::fprintf(stderr, "unknown screen layout: %s\n", a.c_str());
                return 2;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    // The headless platform reads its screens from a file; it takes the
    // screen whose name sorts first as the primary one.
    std::string config = R"({"windowFrameMargins": true, "screens": [)";
    for (size_t i = 0; i < g_layout->screens.size(); ++i) {
        const QRect& r = g_layout->screens[i];
        config += (i ? ", " : "") + std::string("{\"name\": \"screen") + std::to_string(i) +
                  "\", \"x\": " + std::to_string(r.x()) + ", \"y\": " + std::to_string(r.y()) +
                  ", \"width\": " + std::to_string(r.width()) + ", \"height\": " + std::to_string(r.height()) +
                  ", \"logicalDpiX\": 96, \"logicalDpiY\": 96, \"dpr\": 1}";
    }
    config += "]}";
    tf::TempFolder folder;
    const std::filesystem::path file = folder.path() / "screens.json";
    tf::write_file(file, config);
    const std::string platform = "offscreen:configfile=" + file.string();
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);

    QApplication app(count, args.data());
    ::testing::InitGoogleTest(&count, args.data());
    return RUN_ALL_TESTS();
}
