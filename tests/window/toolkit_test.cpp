// The widget layer: track bar semantics, error guard and acting window,
// labels, panels, filters, window placement.
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/errors.h"
#include "window/keyboard.h"
#include "window/placement.h"
#include "window/qt_dialogs.h"
#include "window/toolkit.h"
#include "fake_dialogs.h"

using namespace tolvik;
using namespace tolvik::tk;

namespace {

using tolvik::testing::FakeDialogs;

struct TrackBarTest : ::testing::Test {
    FakeDialogs dialogs;
    TForm form{dialogs};
    TTrackBar* bar = nullptr;
    std::vector<int> changes; // position seen by each change handler run
    int key_ups = 0, mouse_ups = 0;

    void SetUp() override {
        form.resize(400, 100);
        bar = new TTrackBar(&form, &form, 4, 40, 4);
        Place(bar, 10, 10, 330, 25);
        bar->OnChange = [this] { changes.push_back(bar->Position()); };
        bar->OnKeyUp = [this] { ++key_ups; };
        bar->OnMouseUp = [this] { ++mouse_ups; };
        form.show();
    }
};

TEST_F(TrackBarTest, SettingClampsAndFiresOnlyOnAChange) {
    struct Case {
        int set;
        int expected;
        bool fires;
    };
    const Case cases[] = {
        {4, 4, false},   // the current position: nothing
        {10, 10, true},  // a change: one run, seeing the new position
        {10, 10, false}, // again the same
        {-5, 4, true},   // below Min: clamped
        {0, 4, false},   // clamped to the position it has
        {1000, 40, true}, {41, 40, false}, {39, 39, true},
    };
    for (const Case& c : cases) {
        changes.clear();
        bar->SetPosition(c.set);
        EXPECT_EQ(bar->Position(), c.expected) << "set " << c.set;
        if (c.fires) {
            ASSERT_EQ(changes.size(), 1u) << "set " << c.set;
            EXPECT_EQ(changes[0], c.expected);
        } else {
            EXPECT_TRUE(changes.empty()) << "set " << c.set;
        }
    }
    EXPECT_EQ(key_ups + mouse_ups, 0);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(TrackBarTest, BuildingRunsNoHandler) {
    int runs = 0;
    auto* b = new TTrackBar(&form, &form, 20, 100, 20);
    b->OnChange = [&] { ++runs; };
    auto* c = new TTrackBar(&form, &form, 0, 40, 40);
    c->OnChange = [&] { ++runs; };
    EXPECT_EQ(b->Position(), 20);
    EXPECT_EQ(c->Position(), 40);
    EXPECT_EQ(b->minimum(), 20);
    EXPECT_EQ(c->maximum(), 40);
    EXPECT_EQ(runs, 0);
}

TEST_F(TrackBarTest, ChangeHandlerRunsNestedBeforeTheSettingReturns) {
    // Like the upper temperature bar: a handler that raises its own bar runs
    // once more inside its own setting, and both runs end before SetPosition
    // returns.
    std::vector<std::string> log;
    bar->OnChange = [&] {
        log.push_back("enter " + std::to_string(bar->Position()));
        if (bar->Position() < 21) bar->SetPosition(21);
        log.push_back("leave " + std::to_string(bar->Position()));
    };
    bar->SetPosition(12);
    log.push_back("returned");
    EXPECT_EQ(log, (std::vector<std::string>{"enter 12", "enter 21", "leave 21", "leave 21", "returned"}));
    EXPECT_EQ(bar->Position(), 21);
}

TEST_F(TrackBarTest, ErrorOfAChangeFromCodeComesOutOfTheSetting) {
    bar->OnChange = [&] {
        if (bar->Position() == 30) bar->SetPosition(31); // nested, then fails there
        if (bar->Position() == 31) throw rtl::EConvertError("\"x\" is an invalid float");
    };
    EXPECT_THROW(bar->SetPosition(30), rtl::EConvertError);
    EXPECT_EQ(bar->Position(), 31);
    EXPECT_TRUE(dialogs.errors.empty());
    bar->OnChange = nullptr;
    bar->SetPosition(5); // the bar still works
    EXPECT_EQ(bar->Position(), 5);
}

TEST_F(TrackBarTest, KeyReleaseFiresOnEveryReleaseButNotOnAutoRepeat) {
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right); // moves the bar: change, then release
    EXPECT_EQ(bar->Position(), 5);
    EXPECT_EQ(changes, std::vector<int>{5});
    EXPECT_EQ(key_ups, 1);

    QTest::keyClick(bar, Qt::Key_Shift); // moves nothing: release only
    QTest::keyClick(bar, Qt::Key_A);
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_EQ(key_ups, 3);

    // A held key: auto-repeated presses and releases move the bar, but only
    // the real release at the end counts.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(bar, &press);
        if (i < 2) {
            QKeyEvent repeat_release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(bar, &repeat_release);
        }
    }
    EXPECT_EQ(key_ups, 3);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), false);
    QApplication::sendEvent(bar, &release);
    EXPECT_EQ(key_ups, 4);
    EXPECT_EQ(bar->Position(), 8);
    EXPECT_EQ(mouse_ups, 0);
}

// A key held on a bar under X11: auto-repeat sends a release and a new
// press, both with the same time stamp, at every repetition, and the program
// may receive the press only after it has handled the release (Qt then
// leaves the release unmarked). The test plays the keyboard (the key's state
// is what the platform would answer when the bar asks) and the X connection:
// the server's events go onto a wire in the order it sends them, with the
// fences the bar sends behind them; the program's filter reads them off the
// wire in that order (noting the key events, taking the fences), and their key
// events reach the bar afterwards, at times each case chooses.
struct HeldKeyTest : TrackBarTest {
    static constexpr quint32 kRightCode = 114; // the arrow key's X key code
    KeyState key = KeyState::Down;
    std::vector<int> runs_at; // the bar's position at each key-up handler run
    struct Raw {
        QEvent::Type type; // QEvent::None for a fence
        quint64 time;
        bool marked; // a release Qt marks as auto-repeat
        quint32 fence;
    };
    std::deque<Raw> wire; // sent by the server, not read by the program yet
    std::deque<Raw> read; // key events read, not delivered to the bar yet

    void SetUp() override {
        TrackBarTest::SetUp();
        bar->OnKeyUp = [this] { runs_at.push_back(bar->Position()); };
        Connect();
        bar->setFocus();
    }
    // A new connection: nothing on the wire, no key event noted.
    void Connect() {
        wire.clear();
        read.clear();
        SetKeySource({[this](const QKeyEvent&) { return key; },
                      [this](QWidget&, quint32 serial) {
                          wire.push_back({QEvent::None, 0, false, serial});
                          return true;
                      }});
    }
    void TearDown() override { SetKeySource({}); }

    // The server sends a key event.
    void Sent(QEvent::Type type, quint64 time, bool marked = false) { wire.push_back({type, time, marked, 0}); }
    // The program's filter reads the next event off the wire.
    bool ReadOne() {
        if (wire.empty()) return false;
        const Raw e = wire.front();
        wire.pop_front();
        if (e.type == QEvent::None) {
            FenceCame(e.fence);
            return true;
        }
        KeyCame(e.type == QEvent::KeyPress, kRightCode, e.time);
        read.push_back(e);
        return true;
    }
    void ReadAll() {
        while (ReadOne()) {
        }
    }
    // The next key event read reaches the bar (read first if none is).
    bool DeliverNext() {
        while (read.empty())
            if (!ReadOne()) return false;
        const Raw e = read.front();
        read.pop_front();
        QKeyEvent event(e.type, Qt::Key_Right, Qt::NoModifier, kRightCode, 0, 0, QString(), e.marked);
        event.setTimestamp(e.time);
        QApplication::sendEvent(bar, &event);
        return true;
    }
    // Sent, read and delivered now, as the program handles it.
    void Send(QEvent::Type type, quint64 time, bool marked = false) {
        Sent(type, time, marked);
        ReadAll();
        while (!read.empty()) DeliverNext();
    }
    // The event loop's next rounds, with no waiting: everything on the wire
    // is read and delivered, then the calls queued run; and again for what
    // that sends or queues in turn.
    void Deliver() {
        for (int round = 0; round < 3; ++round) {
            while (DeliverNext()) {
            }
            QCoreApplication::processEvents();
        }
    }
};

TEST_F(HeldKeyTest, OneRunPerPhysicalReleaseHoweverLateThePairedPressArrives) {
    // Pressed at 1000 and held: each repetition's release reaches the bar
    // while the key is still down, its press only after the program went
    // idle.
    key = KeyState::Down;
    Send(QEvent::KeyPress, 1000);
    for (quint64 t = 1660; t <= 1820; t += 40) {
        Send(QEvent::KeyRelease, t);
        Deliver();
        EXPECT_TRUE(runs_at.empty()) << "released by auto-repeat at " << t;
        Send(QEvent::KeyPress, t);
        Deliver();
    }
    EXPECT_TRUE(runs_at.empty());
    // Let go at 1850: one run, at the position the hold left (the first
    // press and five repetitions from 4).
    key = KeyState::Up;
    Send(QEvent::KeyRelease, 1850);
    Deliver();
    EXPECT_EQ(runs_at, std::vector<int>{10});
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_EQ(mouse_ups, 0);
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(HeldKeyTest, ALongHoldReadAfterTheBarAskedCountsOnce) {
    // A repetition's release at 1660 reaches the bar on its own; by the
    // time the bar asks, the program has been busy, the key was let go at
    // 3000 and 34 repetitions wait behind the release, more events than
    // the program keeps. The filter reads them all before any reaches the
    // bar, and the calls queued run first.
    key = KeyState::Up;
    Send(QEvent::KeyPress, 1000);
    for (quint64 t = 1660; t < 3000; t += 40) {
        Sent(QEvent::KeyRelease, t);
        Sent(QEvent::KeyPress, t);
    }
    Sent(QEvent::KeyRelease, 3000);
    DeliverNext();
    ReadAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(runs_at.empty());
    Deliver();
    EXPECT_EQ(runs_at, std::vector<int>{39}); // the first press and 34 repetitions from 4
}

TEST_F(HeldKeyTest, SequencesOfReleasesAndPresses) {
    struct Step {
        char what; // 'p' press, 'r' release, 'm' release Qt marked: sent, read and delivered at once;
                   // 'P' press, 'R' release: sent by the server, onto the wire; 'x' the filter reads
                   // all of the wire; 'n' the next key event reaches the bar (read first if need be);
                   // 'c' the calls queued run, nothing more is read; 'd' the event loop's rounds;
                   // 'f' focus to another control; 'D'/'U'/'?' the key now down/up/state unknown
        quint64 time;
        int runs; // handler runs expected after the step
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> positions; // the bar's position at each run
    };
    const Case cases[] = {
        {"a tap reruns as soon as the events are delivered, with no waiting",
         {{'U', 0, 0}, {'p', 1000, 0}, {'r', 1080, 0}, {'d', 0, 1}},
         {5}},
        {"a tap where the platform cannot tell the key's state reruns at once",
         {{'p', 1000, 0}, {'?', 0, 0}, {'r', 1080, 1}},
         {5}},
        {"releases Qt marks as auto-repeat count for nothing",
         {{'D', 0, 0}, {'p', 1000, 0}, {'m', 1660, 0}, {'p', 1660, 0}, {'m', 1700, 0}, {'p', 1700, 0},
          {'U', 0, 0}, {'r', 1750, 0}, {'d', 0, 1}},
         {7}},
        {"let go in the millisecond of the last repetition: the release Qt leaves unmarked is a real one",
         {{'U', 0, 0}, {'p', 1000, 0}, {'m', 1660, 0}, {'p', 1660, 0}, {'r', 1660, 0}, {'d', 0, 1}},
         {6}},
        {"a busy program handles the whole hold after the key was let go",
         {{'U', 0, 0}, {'p', 1000, 0}, {'R', 1660, 0}, {'P', 1660, 0}, {'R', 1700, 0}, {'P', 1700, 0},
          {'R', 1730, 0}, {'d', 0, 1}},
         {7}},
        {"let go after a release of auto-repeat came, before the program asked: the calls queued run "
         "before the press sent with that release is read",
         {{'U', 0, 0}, {'p', 1000, 0}, {'R', 1660, 0}, {'P', 1660, 0}, {'R', 1700, 0}, {'n', 0, 0},
          {'c', 0, 0}, {'d', 0, 1}},
         {6}},
        {"the same, the press read even before the release reached the bar, delivered after the fence",
         {{'U', 0, 0}, {'p', 1000, 0}, {'R', 1660, 0}, {'P', 1660, 0}, {'R', 1700, 0}, {'x', 0, 0},
          {'n', 0, 0}, {'x', 0, 0}, {'c', 0, 0}, {'d', 0, 1}},
         {6}},
        {"a busy program whose calls queued run before every event read late",
         {{'U', 0, 0}, {'p', 1000, 0}, {'R', 1660, 0}, {'P', 1660, 0}, {'R', 1700, 0}, {'P', 1700, 0},
          {'R', 1730, 0}, {'n', 0, 0}, {'c', 0, 0}, {'n', 0, 0}, {'c', 0, 0}, {'n', 0, 0}, {'c', 0, 0},
          {'n', 0, 0}, {'c', 0, 0}, {'n', 0, 0}, {'c', 0, 0}, {'d', 0, 1}},
         {7}},
        {"two taps read together: the first release reruns, though another press of the key came before "
         "its fence, and before the second press moves the bar",
         {{'U', 0, 0}, {'P', 1000, 0}, {'R', 1080, 0}, {'P', 1150, 0}, {'R', 1230, 0}, {'x', 0, 0},
          {'n', 0, 0}, {'n', 0, 0}, {'x', 0, 0}, {'c', 0, 1}, {'d', 0, 2}},
         {5, 6}},
        {"let go and pressed again before the program asked: the first release reruns before the second "
         "press moves the bar",
         {{'D', 0, 0}, {'p', 1000, 0}, {'r', 1080, 0}, {'d', 0, 0}, {'p', 1150, 1}, {'U', 0, 1},
          {'r', 1230, 1}, {'d', 0, 2}},
         {5, 6}},
        {"the focus leaves while a release is held back: it reruns then",
         {{'D', 0, 0}, {'p', 1000, 0}, {'r', 1660, 0}, {'d', 0, 0}, {'f', 0, 1}},
         {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect(); // the cases reuse the time stamps
        bar->SetPosition(4);
        bar->setFocus();
        runs_at.clear();
        for (const Step& step : c.steps) {
            switch (step.what) {
            case 'D': key = KeyState::Down; break;
            case 'U': key = KeyState::Up; break;
            case '?': key = KeyState::Unknown; break;
            case 'p': Send(QEvent::KeyPress, step.time); break;
            case 'r': Send(QEvent::KeyRelease, step.time); break;
            case 'm': Send(QEvent::KeyRelease, step.time, true); break;
            case 'P': Sent(QEvent::KeyPress, step.time); break;
            case 'R': Sent(QEvent::KeyRelease, step.time); break;
            case 'x': ReadAll(); break;
            case 'n': DeliverNext(); break;
            case 'c': QCoreApplication::processEvents(); break;
            case 'd': Deliver(); break;
            case 'f': {
                auto* other = new QLineEdit(&form);
                other->show();
                other->setFocus();
                Deliver();
                delete other;
                break;
            }
            }
            EXPECT_EQ(static_cast<int>(runs_at.size()), step.runs) << "after step " << step.what << step.time;
        }
        Deliver();
        EXPECT_EQ(runs_at, c.positions);
    }
}

TEST_F(TrackBarTest, MouseReleaseFiresWhetherOrNotThePositionChanged) {
    // A middle click on the channel sets the bar to the spot (the style's
    // absolute set); a left click on the spot of the thumb leaves it there.
    bar->SetPosition(40);
    changes.clear();
    const QPoint left_end(bar->width() / 4, bar->height() / 2);
    QTest::mouseClick(bar, Qt::MiddleButton, Qt::NoModifier, left_end);
    EXPECT_EQ(mouse_ups, 1);
    const int after_first = bar->Position();
    EXPECT_LT(after_first, 40);
    EXPECT_FALSE(changes.empty());

    changes.clear();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, left_end);
    EXPECT_EQ(mouse_ups, 2);
    EXPECT_EQ(bar->Position(), after_first);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(key_ups, 0);
}

TEST_F(TrackBarTest, ErrorsOfUserEventsAreReportedAndGoNoFurther) {
    bar->OnKeyUp = [] { throw rtl::EInOutError(2); };
    bar->OnMouseUp = [] { throw std::runtime_error("plain failure"); };
    bar->OnChange = [] { throw rtl::EConvertError("\"abc\" is an invalid integer"); };
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right); // change error, then key-up error
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() / 2));
    ASSERT_GE(dialogs.errors.size(), 3u);
    EXPECT_EQ(dialogs.errors[0], "\"abc\" is an invalid integer");
    EXPECT_EQ(dialogs.errors[1], "File not found");
    EXPECT_EQ(dialogs.errors.back(), "plain failure");
    EXPECT_TRUE(form.isVisible());
}

TEST(Guard, ButtonClickErrorsAreShownThroughTheDialogs) {
    FakeDialogs dialogs;
    TForm form(dialogs);
    auto* button = new TButton(&form, &form, "CALCULATION");
    int clicks = 0;
    button->OnClick = [&] {
        ++clicks;
        throw rtl::EConvertError("\"\" is an invalid float");
    };
    form.show();
    QTest::mouseClick(button, Qt::LeftButton);
    button->Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dialogs.errors, (std::vector<QString>{"\"\" is an invalid float", "\"\" is an invalid float"}));

    // Anything that is not a standard exception still gives a report.
    dialogs.errors.clear();
    Guarded(dialogs, &form, [] { throw 42; });
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_FALSE(dialogs.errors[0].isEmpty());
}

TEST(Guard, TheActingWindowIsTheWindowWhoseHandlerRuns) {
    FakeDialogs dialogs;
    TForm main(dialogs), other(dialogs);
    auto* button = new TButton(&main, &main, "CALCULATION");
    std::vector<QWidget*> seen;
    button->OnClick = [&] {
        seen.push_back(ActingWindow());
        // A handler of another window run from inside: that window acts, then
        // this one again.
        other.Run([&] { seen.push_back(ActingWindow()); });
        seen.push_back(ActingWindow());
        throw std::runtime_error("stop");
    };
    EXPECT_EQ(ActingWindow(), nullptr);
    button->Click();
    EXPECT_EQ(seen, (std::vector<QWidget*>{&main, &other, &main}));
    // The error ended the handler: nothing acts any more.
    EXPECT_EQ(ActingWindow(), nullptr);
    EXPECT_EQ(dialogs.errors, (std::vector<QString>{"stop"}));
    // A guard given a control takes the control's window.
    Guarded(dialogs, button, [&] { EXPECT_EQ(ActingWindow(), &main); });
}

TEST(Placement, AFrameIsMovedUpAndLeftJustEnoughAndNeverPastTheTopLeftCorner) {
    struct Case {
        const char* what;
        QRect frame, available;
        QPoint expected;
    };
    const QRect hd(0, 0, 1920, 1080);
    const Case cases[] = {
        {"fits: stays", {531, 117, 1086, 723}, hd, {531, 117}},
        {"touches the far edges: stays", {763, 327, 1157, 753}, hd, {763, 327}},
        {"runs past the bottom", {470, 502, 1157, 753}, hd, {470, 327}},
        {"task bar at the bottom", {470, 502, 1157, 753}, {0, 0, 1920, 1040}, {470, 287}},
        {"task bar on the left, wide enough", {470, 502, 1157, 753}, {60, 0, 1860, 1080}, {470, 327}},
        {"task bar on the right", {800, 100, 1157, 753}, {0, 0, 1860, 1080}, {703, 100}},
        {"panel at the top, window above the area", {470, 0, 1157, 753}, {0, 32, 1920, 1048}, {470, 32}},
        {"past the right and the bottom", {470, 502, 1157, 753}, {0, 0, 1366, 768}, {209, 15}},
        {"larger than the area: its corner", {300, 300, 2000, 900}, {0, 0, 1366, 768}, {0, 0}},
        {"left of the area", {-50, 100, 400, 300}, {0, 0, 1366, 768}, {0, 100}},
        {"screen left of the primary", {-1000, 500, 1157, 753}, {-1366, 0, 1366, 768}, {-1157, 15}},
        {"screen right of the primary", {1900, 600, 1086, 723}, {1920, 0, 1024, 768}, {1920, 45}},
    };
    for (const Case& c : cases) EXPECT_EQ(FitInto(c.frame, c.available), c.expected) << c.what;
}

TEST(Placement, AWindowNotFramedYetTakesTheLargestFrameOfTheOthers) {
    QWidget hidden;
    hidden.resize(200, 100);
    // No window on the screen: no frame known.
    EXPECT_EQ(FrameMargins(hidden), QMargins());
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    QApplication::processEvents();
    const QMargins own = FrameMargins(shown);
    if (own.isNull()) GTEST_SKIP() << "this platform draws no frames";
    EXPECT_EQ(shown.frameGeometry(), shown.geometry().marginsAdded(own));
    EXPECT_EQ(FrameMargins(hidden), own);

    // A window shown without a frame of its own yet (some desktops frame a
    // window only after it appears): its client area is placed inside the
    // frame that is fitted, so that the frame added around it fits too.
    QWidget unframed;
    unframed.setAttribute(Qt::WA_DontShowOnScreen);
    const QRect area = ScreenOf(unframed)->availableGeometry();
    unframed.resize(area.width() / 2, area.height() / 2);
    unframed.move(area.right() - 10, area.bottom() - 10);
    FitOnScreenWhenShown(unframed);
    unframed.show();
    ASSERT_EQ(unframed.frameGeometry(), unframed.geometry());
    const QRect frame = unframed.geometry().marginsAdded(own);
    EXPECT_EQ(frame.bottomRight(), area.bottomRight());
}

TEST(Placement, TheContentScrollsWhereTheWindowOrItsContentDoesNotFit) {
    struct Case {
        const char* what;
        QSize designed, extent, room, user;
        ClientFit expected;
    };
    // Main window (every control in 1030 by 905) and chart window, frames
    // taken off the rooms; scroll bars 14 pixels wide.
    const QSize main(1082, 719), main_all(1030, 905), chart(1153, 749);
    const Case cases[] = {
        {"all fits", main, main_all, {1916, 1076}, {}, {false, main}},
        {"all fits: the user's size stays, past the room too", main, main_all, {1916, 1076}, {2000, 600},
         {false, {2000, 600}}},
        {"the window fits, its lowest controls not", main, main_all, {1362, 764}, {}, {true, main}},
        {"too high", main, main_all, {1276, 716}, {}, {true, {1082, 716}}},
        {"too high: wider by the vertical bar", chart, chart, {1276, 716}, {}, {true, {1167, 716}}},
        {"too high, no room for the bar", chart, chart, {1160, 716}, {}, {true, {1153, 716}}},
        {"too narrow: both bars, no wider", chart, chart, {1020, 764}, {}, {true, {1020, 749}}},
        {"too narrow for the window only", main, main_all, {1050, 1000}, {}, {true, {1050, 719}}},
        {"too wide a content", {800, 600}, {1200, 500}, {1000, 700}, {}, {true, {800, 600}}},
        {"the user's smaller size stays", chart, chart, {1276, 716}, {900, 600}, {true, {900, 600}}},
        {"the user's size is not widened", chart, chart, {1276, 716}, chart, {true, {1153, 716}}},
        {"the user's larger size is shrunk", chart, chart, {1276, 716}, {1400, 900}, {true, {1276, 716}}},
    };
    for (const Case& c : cases) {
        const ClientFit fit = FitClient(c.designed, c.extent, c.room, 14, c.user);
        EXPECT_EQ(fit.scrolls, c.expected.scrolls) << c.what;
        EXPECT_EQ(fit.size, c.expected.size) << c.what;
    }
}

TEST(Label, SizesItselfToItsCaptionAndTakesAFontColour) {
    QWidget parent;
    TLabel label(&parent, "T1", 27, 72);
    const int short_width = label.width();
    label.SetCaption("Minimum soil moisture for tree growth, relative to saturated soil W1 0.0325 (0.035)");
    EXPECT_GT(label.width(), short_width * 5);
    EXPECT_EQ(label.pos(), QPoint(27, 72));
    EXPECT_EQ(label.Caption(), "Minimum soil moisture for tree growth, relative to saturated soil W1 0.0325 (0.035)");
    EXPECT_EQ(label.width(), label.sizeHint().width());
    label.SetFontColour(ToQColor(clGreen));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 128, 0));
}

TEST(Panel, CoveredControlsTakeNeitherMouseNorFocusUntilEveryCoverIsGone) {
    FakeDialogs dialogs;
    TForm form(dialogs);
    form.resize(500, 300);
    auto* edit = new TEdit(&form);
    auto* free = new TEdit(&form); // not covered: the only stop for Tab
    auto* bar = new TTrackBar(&form, &form, 0, 10, 0);
    auto* inner = new TPanel(&form, "Soil Melting");
    Place(inner, 0, 0, 200, 100);
    inner->Cover({bar});
    auto* outer = new TPanel(&form, "Model Parametrization");
    outer->AlignClient();
    outer->Cover({bar, edit});
    form.show();
    QApplication::processEvents();

    EXPECT_EQ(outer->geometry(), form.rect());
    form.resize(600, 400);
    EXPECT_EQ(outer->geometry(), form.rect());

    for (QWidget* w : std::vector<QWidget*>{edit, bar}) {
        EXPECT_TRUE(IsCovered(w));
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
    // Tab through the window: no covered control gets the focus.
    form.activateWindow();
    free->setFocus();
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &form, Qt::Key_Tab);
        EXPECT_FALSE(edit->hasFocus());
        EXPECT_FALSE(bar->hasFocus());
    }

    outer->hide();
    EXPECT_FALSE(outer->Covering());
    EXPECT_FALSE(IsCovered(edit));
    EXPECT_EQ(edit->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(edit->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(IsCovered(bar)); // the inner panel still lies over it
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);

    inner->hide();
    EXPECT_FALSE(IsCovered(bar));
    EXPECT_EQ(bar->focusPolicy(), Qt::StrongFocus);
    inner->hide(); // hiding twice uncovers nothing twice
    EXPECT_EQ(bar->focusPolicy(), Qt::StrongFocus);
    inner->show();
    EXPECT_TRUE(IsCovered(bar));
}

TEST(Filters, PairsOfDescriptionAndPatternBecomeQtFilters) {
    const std::pair<QString, QString> cases[] = {
        {"text file|*.par", "text file (*.[pP][aA][rR])"},
        {"text file|*.Cli", "text file (*.[cC][lL][iI])"},
        {"*.CRN|*.CRN", "*.CRN (*.[cC][rR][nN])"},
        {"text file *.par|*.par", "text file *.par (*.[pP][aA][rR])"},
        {"data|*.dat;*.txt|all|*", "data (*.[dD][aA][tT] *.[tT][xX][tT]);;all (*)"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ToQtFilter(in), out) << in.toStdString();
}

} // namespace
