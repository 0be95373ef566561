// Both windows on screens of several sizes and arrangements: where they
// open and how large, where the chart window appears after CALCULATION and
// again after it was closed, where the message boxes open, and how every
// control and both charts are reached where a window is larger than its
// screen.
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
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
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

// The scroll bars that a window shows.
enum ScrollBars { kNoBars = 0, kHorizontalBar = 1, kVerticalBar = 2, kBothBars = 3 };

struct Layout {
    const char* name;
    std::vector<QRect> screens; // the first is the primary screen
    // Top-left corners of the frames: the main window as it opens, the chart
    // window as the first CALCULATION shows it, and the chart window shown
    // again after the user left it near the bottom-right corner of its screen
    // and closed it.
    QPoint main_at, chart_at, chart_again_at;
    // The client sizes the windows open at, and whether their content
    // scrolls.
    QSize main_size, chart_size;
    bool main_scrolls, chart_scrolls;
    // The scroll bars of the main window once the user has made it as high
    // as the available area below it.
    ScrollBars main_enlarged_bars;
};

// The windows' designed client sizes. With frames of 2 pixels the main
// window's frame is 1086 by 723, the chart window's 1157 by 753. Every
// control of the main window shows in a client area about 1030 pixels wide
// and 905 high (the page's controls reach down to 880).
const QSize kMain(1082, 719), kChart(1153, 749);

const Layout kLayouts[] = {
    // Larger than the windows' places need: nothing moves until the user
    // leaves a window where it does not fit.
    {"large", {{0, 0, 2560, 1440}}, {531, 117}, {470, 502}, {1403, 687}, kMain, kChart, false, false, kNoBars},
    // The chart window would end 175 pixels below the screen's edge.
    {"hd", {{0, 0, 1920, 1080}}, {531, 117}, {470, 327}, {763, 327}, kMain, kChart, false, false, kNoBars},
    // Both windows move up and left; the main window keeps its size, but the
    // lowest bars would not fit below it: its pages scroll.
    {"small", {{0, 0, 1366, 768}}, {280, 45}, {209, 15}, {209, 15}, kMain, kChart, true, false, kVerticalBar},
    // Both windows are taller than the screen: they open as high as it and
    // scroll, the chart window wider by its vertical scroll bar.
    {"hd720", {{0, 0, 1280, 720}}, {194, 0}, {109, 0}, {109, 0}, {1082, 716}, {1167, 716}, true, true, kVerticalBar},
    // The places lie on the smaller of two screens, which is not the primary
    // one: each window fits that screen, as narrow as it and scrolling.
    {"pair", {{1024, 0, 1920, 1080}, {0, 0, 1024, 768}}, {0, 45}, {0, 15}, {0, 15}, {1020, 719}, {1020, 749}, true,
     true, kBothBars},
    // The places lie on no screen at all: the windows go to the primary
    // screen, no further than its top-left corner.
    {"apart", {{600, 200, 1920, 1080}}, {600, 200}, {600, 502}, {1363, 527}, kMain, kChart, false, false, kNoBars},
    // A screen turned upright, too narrow for both windows: they open as
    // wide as it, at its left edge, and scroll. Made as high as the screen,
    // the main window holds every control from top to bottom and scrolls
    // only sideways.
    {"upright", {{0, 0, 1024, 1280}}, {0, 117}, {0, 502}, {0, 527}, {1020, 719}, {1020, 749}, true, true,
     kHorizontalBar},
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

    // The bars of "Model Parametrization".
    QList<tk::TTrackBar*> Bars() const { return form.TabSheet2->findChildren<tk::TTrackBar*>(); }
    static std::vector<int> Positions(const QList<tk::TTrackBar*>& bars) {
        std::vector<int> all;
        for (const tk::TTrackBar* bar : bars) all.push_back(bar->Position());
        return all;
    }
    // The place among the bars of the one shown whole nearest the middle of
    // the scroll area's view, or -1 where none is shown whole.
    static qsizetype NearestTheMiddle(const QScrollArea& area, const QList<tk::TTrackBar*>& bars) {
        const QRect view = area.viewport()->rect();
        const auto from_middle = [&](const tk::TTrackBar* bar) {
            return (InViewport(area, *bar).center() - view.center()).manhattanLength();
        };
        qsizetype under = -1;
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const bool nearer = under < 0 || from_middle(bars[i]) < from_middle(bars[under]);
            if (view.contains(InViewport(area, *bars[i])) && nearer) under = i;
        }
        return under;
    }

    void Fill(const std::string& p, const char* lat) {
        form.Edit1->SetText(QString::fromStdString(p));
        form.Edit2->SetText(QString::fromStdString(cli));
        form.Edit5->SetText(QString::fromStdString(crn));
        form.Edit7->SetText(lat);
        form.Edit8->SetText("1992");
    }

    void Calculate() {
        Fill(par, "60.5");
        form.Button7->Click();
        ASSERT_EQ(state.completed_runs, 1);
        ASSERT_TRUE(graph.isVisible());
        QApplication::processEvents();
    }

    static QRect Available(const QWidget& w) { return tk::ScreenOf(w)->availableGeometry(); }

    // The scroll area that holds a window's content.
    static QScrollArea* Scroller(QWidget& window) {
        return window.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly);
    }

    // Where a widget of the content lies in the scroll area's viewport.
    static QRect InViewport(const QScrollArea& area, const QWidget& w) {
        return QRect(w.mapTo(area.viewport(), QPoint(0, 0)), w.size());
    }

    // A turn of the wheel at a point of a widget, passed on to its parents
    // until one takes it, as the desktop's wheel events are. angle is the
    // turn as the event brings it (x sideways, y vertical).
    static void Wheel(QWidget* w, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        for (; w; w = w->parentWidget()) {
            QWheelEvent event(at, w->mapToGlobal(QPointF(at)), QPoint(), angle, Qt::NoButton, modifiers,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &event);
            if (event.isAccepted() || w->isWindow()) return;
            at = w->mapToParent(at);
        }
    }
    // A vertical turn.
    static void Wheel(QWidget* w, QPoint at, int delta) { Wheel(w, at, QPoint(0, delta)); }

    // The main window as the user makes it on a screen that holds it whole:
    // as high as the available area below it.
    void EnlargeToTheBottom() {
        form.resize(form.width(), form.height() + Available(form).bottom() - form.frameGeometry().bottom());
        QApplication::processEvents();
    }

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
    EXPECT_EQ(form.frameGeometry(), form.geometry().marginsAdded(QMargins(2, 2, 2, 2))) << "frames of 2 pixels";
}

TEST_F(ScreenPlacement, BothWindowsAreWhollyOnTheScreenAfterCalculation) {
    EXPECT_EQ(form.pos(), g_layout->main_at);
    EXPECT_EQ(form.size(), g_layout->main_size);
    ExpectOnScreen(form, "main window");
    EXPECT_FALSE(graph.isVisible());

    Fill(par, "60.5");
    form.Button7->Click();
    ASSERT_EQ(state.completed_runs, 1);
    ASSERT_TRUE(graph.isVisible());
    QApplication::processEvents();
    EXPECT_EQ(graph.pos(), g_layout->chart_at);
    EXPECT_EQ(graph.size(), g_layout->chart_size);
    ExpectOnScreen(graph, "chart window");
    // Moving the window changes nothing of what is drawn.
    EXPECT_EQ(graph.Picture(1).size(), QSize(1145, 721));
    // The main window stays where it opened.
    EXPECT_EQ(form.pos(), g_layout->main_at);
}

TEST_F(ScreenPlacement, TheContentScrollsOnlyWhereTheScreenIsTooSmall) {
    Calculate();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QWidget* chart_page = graph.PageControl()->currentWidget();
    const struct {
        const char* which;
        QWidget* window;
        bool scrolls;
        QWidget* page;
        QSize around; // the window's client area less the page, where nothing scrolls
        QRect reach;  // what the page must hold where it scrolls
    } windows[] = {
        {"main window", &form, g_layout->main_scrolls, form.TabSheet2, form.size() - form.TabSheet2->size(),
         form.Panel1->geometry().united(form.TrackBar13->geometry())},
        {"chart window", &graph, g_layout->chart_scrolls, chart_page, kChart - QSize(1145, 721), {0, 0, 1145, 721}},
    };
    for (const auto& w : windows) {
        QScrollArea* area = Scroller(*w.window);
        ASSERT_NE(area, nullptr) << w.which;
        EXPECT_EQ(area->geometry(), w.window->rect()) << w.which;
        const auto bars = [&] {
            return area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible();
        };
        EXPECT_EQ(bars(), w.scrolls) << w.which;
        const QSize content = area->widget()->size();
        // The user makes the window smaller.
        w.window->resize(w.window->size() - QSize(150, 100));
        QApplication::processEvents();
        if (w.scrolls) {
            // The content keeps what it needs and scrolls both ways.
            EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << w.which;
            EXPECT_TRUE(area->verticalScrollBar()->isVisible()) << w.which;
            EXPECT_EQ(area->widget()->height(), content.height()) << w.which;
            EXPECT_TRUE(w.page->rect().contains(w.reach)) << w.which;
        } else {
            // As if there were no scroll area: the content fills the window
            // and follows its size, and nothing scrolls.
            EXPECT_EQ(area->widget()->geometry(), w.window->rect()) << w.which;
            EXPECT_EQ(w.page->size(), w.window->size() - w.around) << w.which;
            EXPECT_FALSE(bars()) << w.which;
            // Nor can the window be made smaller than its content can be.
            w.window->resize(1, 1);
            QApplication::processEvents();
            EXPECT_EQ(area->widget()->geometry(), w.window->rect()) << w.which;
            EXPECT_FALSE(bars()) << w.which;
        }
    }
}

TEST_F(ScreenPlacement, EveryControlOfTheMainWindowCanBeBroughtIntoView) {
    QScrollArea* area = Scroller(form);
    ASSERT_NE(area, nullptr);
    // Where the screen holds the window at every control's height, the user
    // enlarges it as the design expects; elsewhere the pages scroll.
    if (!g_layout->main_scrolls) EnlargeToTheBottom();
    ExpectOnScreen(form, "main window");
    const QRect area_on_screen = Available(form);
    int controls = 0;
    for (QWidget* page : {form.TabSheet1, form.TabSheet2}) {
        form.PageControl1->setCurrentWidget(page);
        QApplication::processEvents();
        for (QWidget* w : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (w == form.Panel2) continue; // the cover that fills the page
            ++controls;
            if (g_layout->main_scrolls) area->ensureWidgetVisible(w, 0, 0);
            const QRect shown = InViewport(*area, *w);
            EXPECT_TRUE(area->viewport()->rect().contains(shown))
                << w->metaObject()->className() << " at " << w->x() << ", " << w->y();
            EXPECT_TRUE(area_on_screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())))
                << w->metaObject()->className() << " at " << w->x() << ", " << w->y();
        }
    }
    EXPECT_EQ(controls, 20 + 22 + 23 + 1) << "the pages' controls, bars, their labels and the soil-melting panel";
    // Scrolling moves no control within its page.
    EXPECT_EQ(form.TrackBar25->geometry(), QRect(28, 824, 436, 25));
}

TEST_F(ScreenPlacement, TheKeyboardAndTheWheelReachTheLowestBars) {
    // Every bar uncovered.
    form.CheckBox1->setChecked(true);
    Calculate();
    QScrollArea* area = Scroller(form);
    ASSERT_NE(area, nullptr);
    if (!g_layout->main_scrolls) EnlargeToTheBottom();
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QApplication::processEvents();
    QScrollBar* vertical = area->verticalScrollBar();
    vertical->setValue(vertical->minimum());

    // Tab goes from bar to bar; the bar that takes the focus comes into view.
    form.TrackBar1->setFocus();
    for (int i = 0; i < 30 && form.focusWidget() != form.TrackBar25; ++i) {
        QTest::keyPress(form.focusWidget(), Qt::Key_Tab);
        QWidget* bar = form.focusWidget();
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(area->viewport()->rect().contains(InViewport(*area, *bar)))
            << "bar at " << bar->x() << ", " << bar->y();
    }
    ASSERT_EQ(form.focusWidget(), form.TrackBar25);
    if (g_layout->main_scrolls) {
        EXPECT_GT(vertical->value(), vertical->minimum());
    }

    // The wheel over a bar: where the page scrolls, it scrolls the page and
    // the bar stays; where nothing scrolls, it moves the bar.
    vertical->setValue(vertical->maximum());
    const int scrolled = vertical->value();
    form.TrackBar25->SetPosition(form.TrackBar25->minimum());
    Wheel(form.TrackBar25, QPoint(5, 5), 120);
    if (g_layout->main_scrolls) {
        EXPECT_EQ(form.TrackBar25->Position(), form.TrackBar25->minimum());
        EXPECT_LT(vertical->value(), scrolled);
    } else {
        EXPECT_GT(form.TrackBar25->Position(), form.TrackBar25->minimum());
        EXPECT_EQ(vertical->value(), scrolled);
    }
    // Over the empty page beside the bar it scrolls the page, where it scrolls.
    vertical->setValue(vertical->maximum());
    const QPoint beside(form.TrackBar25->geometry().right() + 200, form.TrackBar25->y() + 5);
    ASSERT_EQ(form.TabSheet2->childAt(beside), nullptr);
    Wheel(form.TabSheet2, beside, 120);
    if (g_layout->main_scrolls)
        EXPECT_LT(vertical->value(), scrolled);
    else
        EXPECT_EQ(vertical->value(), scrolled);
}

// Turning the wheel down over the column of bars, from the top of the page,
// the pointer each time on the bar shown nearest the middle: where the page
// scrolls, every turn scrolls it, to its end, and no bar moves; where
// nothing scrolls, every turn moves the bar under the pointer and no other.
TEST_F(ScreenPlacement, TheWheelOverTheColumnOfBarsScrollsThePageOrMovesTheBarUnderIt) {
    form.CheckBox1->setChecked(true);
    Calculate();
    QScrollArea* area = Scroller(form);
    ASSERT_NE(area, nullptr);
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QApplication::processEvents();
    QScrollBar* vertical = area->verticalScrollBar();
    vertical->setValue(vertical->minimum());
    const QList<tk::TTrackBar*> bars = Bars();
    ASSERT_EQ(bars.size(), 22);
    const auto positions = [&] { return Positions(bars); };
    const std::vector<int> start = positions();
    int turns = 0;
    const int most = g_layout->main_scrolls ? 40 : 3;
    for (; turns < most && (!g_layout->main_scrolls || vertical->value() < vertical->maximum()); ++turns) {
        SCOPED_TRACE("turn " + std::to_string(turns));
        const qsizetype under = NearestTheMiddle(*area, bars);
        ASSERT_GE(under, 0) << "no bar shown whole";
        tk::TTrackBar* bar = bars[under];
        ASSERT_EQ(area->viewport()->childAt(InViewport(*area, *bar).center()), bar);
        const int scrolled = vertical->value();
        std::vector<int> expected = positions();
        Wheel(bar, bar->rect().center(), -120);
        if (g_layout->main_scrolls) {
            EXPECT_GT(vertical->value(), scrolled);
        } else {
            EXPECT_EQ(vertical->value(), scrolled);
            EXPECT_NE(bar->Position(), expected[static_cast<std::size_t>(under)]) << "the bar under the pointer";
            expected[static_cast<std::size_t>(under)] = bar->Position();
        }
        EXPECT_EQ(positions(), expected);
    }
    if (g_layout->main_scrolls) {
        EXPECT_EQ(vertical->value(), vertical->maximum());
        EXPECT_EQ(positions(), start);
    }
    EXPECT_GT(turns, 1);
}

// A turn of the wheel over a bar is the page's only where the page scrolls
// the way the wheel turns: a vertical turn where the vertical scroll bar
// shows, a sideways one (a tilt of the wheel, or a vertical turn with Alt
// held, which reaches the program sideways) where the horizontal one shows.
// Elsewhere it moves the bar under the pointer, also where the page scrolls
// the other way only. The main window is made as high as the screen allows,
// as the user does to see more of the bars.
TEST_F(ScreenPlacement, TheWheelOverABarScrollsThePageOnlyTheWayThePageScrolls) {
    form.CheckBox1->setChecked(true);
    Calculate();
    QScrollArea* area = Scroller(form);
    ASSERT_NE(area, nullptr);
    EnlargeToTheBottom();
    ExpectOnScreen(form, "main window");
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    QApplication::processEvents();
    QScrollBar* horizontal = area->horizontalScrollBar();
    QScrollBar* vertical = area->verticalScrollBar();
    ASSERT_EQ(horizontal->isVisible(), (g_layout->main_enlarged_bars & kHorizontalBar) != 0);
    ASSERT_EQ(vertical->isVisible(), (g_layout->main_enlarged_bars & kVerticalBar) != 0);

    const QList<tk::TTrackBar*> bars = Bars();
    ASSERT_EQ(bars.size(), 22);
    const auto positions = [&] { return Positions(bars); };
    const struct {
        const char* turn;
        QPoint angle;
        Qt::KeyboardModifiers modifiers;
        QScrollBar* page_bar; // the scroll bar that the turn is for
    } turns[] = {
        {"a vertical turn", {0, 120}, Qt::NoModifier, vertical},
        {"a turn mostly vertical", {40, 120}, Qt::NoModifier, vertical},
        {"a tilt of the wheel to the side", {120, 0}, Qt::NoModifier, horizontal},
        {"a turn mostly sideways", {120, 40}, Qt::NoModifier, horizontal},
        {"a vertical turn with Alt held", {120, 0}, Qt::AltModifier, horizontal},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.turn);
        // The page at its end both ways, where a turn forward scrolls it back.
        horizontal->setValue(horizontal->maximum());
        vertical->setValue(vertical->maximum());
        // Under the pointer the bar shown nearest the middle, halfway along
        // its range, so that a step either way moves it.
        const qsizetype under = NearestTheMiddle(*area, bars);
        ASSERT_GE(under, 0) << "no bar shown whole";
        tk::TTrackBar* bar = bars[under];
        ASSERT_EQ(area->viewport()->childAt(InViewport(*area, *bar).center()), bar);
        bar->SetPosition((bar->minimum() + bar->maximum()) / 2);
        std::vector<int> expected = positions();
        const int across = horizontal->value(), down = vertical->value();

        Wheel(bar, bar->rect().center(), t.angle, t.modifiers);
        if (t.page_bar->isVisible()) {
            // The page scrolls that way; no bar moves.
            EXPECT_LT(t.page_bar->value(), t.page_bar->maximum());
            EXPECT_EQ(t.page_bar == horizontal ? vertical->value() : horizontal->value(),
                      t.page_bar == horizontal ? down : across);
        } else {
            // The bar under the pointer moves, and only it; the page stays.
            EXPECT_NE(bar->Position(), expected[static_cast<std::size_t>(under)]) << "the bar under the pointer";
            expected[static_cast<std::size_t>(under)] = bar->Position();
            EXPECT_EQ(horizontal->value(), across);
            EXPECT_EQ(vertical->value(), down);
        }
        EXPECT_EQ(positions(), expected);
    }
}

TEST_F(ScreenPlacement, EveryPartOfBothChartsCanBeScrolledIntoView) {
    Calculate();
    QScrollArea* area = Scroller(graph);
    ASSERT_NE(area, nullptr);
    ExpectOnScreen(graph, "chart window");
    QScrollBar* bars[] = {area->horizontalScrollBar(), area->verticalScrollBar()};
    const QRect view = area->viewport()->rect(), screen = Available(graph);
    // A point of the picture shows in the viewport, on the screen.
    auto shown = [&](const QWidget& image, QPoint at) {
        return view.contains(image.mapTo(area->viewport(), at)) && screen.contains(image.mapToGlobal(at));
    };
    for (int page = 0; page < 2; ++page) {
        graph.PageControl()->setCurrentIndex(page);
        QApplication::processEvents();
        const QImage picture = graph.Picture(page + 1);
        EXPECT_EQ(picture.size(), QSize(1145, 721)) << "page " << page;
        QWidget* image = graph.PageControl()->currentWidget()->findChild<QWidget*>(page == 0 ? "Image1" : "Image2");
        ASSERT_NE(image, nullptr);
        // The picture's top-left corner shows with both bars at their start,
        // its bottom-right corner with both at their end.
        for (QScrollBar* bar : bars) bar->setValue(bar->minimum());
        EXPECT_TRUE(shown(*image, QPoint(0, 0))) << "page " << page;
        for (QScrollBar* bar : bars) bar->setValue(bar->maximum());
        EXPECT_TRUE(shown(*image, QPoint(picture.width() - 1, picture.height() - 1))) << "page " << page;
    }
}

TEST_F(ScreenPlacement, AWindowTheUserMadeSmallerStaysAsSmall) {
    Calculate();
    const QSize smaller = g_layout->chart_size - QSize(100, 80);
    graph.resize(smaller);
    QApplication::processEvents();
    // Closed and shown again by the next chart: the size the user gave it.
    graph.close();
    QTest::keyClick(form.TrackBar10, Qt::Key_Shift);
    ASSERT_EQ(state.completed_runs, 2);
    ASSERT_TRUE(graph.isVisible());
    EXPECT_EQ(graph.size(), smaller);
    ExpectOnScreen(graph, "chart window");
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
