// The chart window: its controls, showing and hiding, the pictures the chart
// routines draw (probed pixel by pixel), the curve history over releases, the
// statistics labels and the model's message box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <string>
#include <vector>

#include "model/statistics.h"
#include "window/charts.h"
#include "window/graphform.h"
#include "fake_dialogs.h"
#include "pixel_probes.h"

using namespace tolvik;
using namespace tolvik::charts;

namespace {

using tolvik::testing::FakeDialogs;

REAL100 Series(std::initializer_list<double> v) {
    REAL100 a;
    int k = 1;
    for (double x : v) a[k++] = x;
    return a;
}

INTEGER100 Years(int first, int n) {
    INTEGER100 y;
    for (int k = 1; k <= n; ++k) y[k] = first + k - 1;
    return y;
}

class GraphformTest : public ::testing::Test {
protected:
    ModelState state;
    FakeDialogs dialogs;
    TGraphform form{state, dialogs};

    // Geometry of the index chart as drawn now.
    Geometry IndexGeometry(int N, double max_y) const {
        const QImage p = form.Picture(1);
        return MakeGeometry(p.width(), p.height(), N, RangeY(max_y));
    }
};

TEST_F(GraphformTest, WindowControlsAndShowing) {
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Graphform");
    EXPECT_EQ(form.size(), QSize(1153, 749));
    EXPECT_TRUE(form.testAttribute(Qt::WA_ShowWithoutActivating));
    QTabWidget* pages = form.PageControl();
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(0), "Tree-ring growth indices");
    EXPECT_EQ(pages->tabText(1), "Growth rates");
    EXPECT_EQ(pages->currentIndex(), 0);
    // Before the first run: design captions at their places, no pictures.
    const struct { int n; const char* caption; int left; } labels[] = {
        {1, "Correlation", 336}, {2, "synchronicity", 480}, {3, "RMSE", 640}};
    for (const auto& l : labels) {
        QLabel* label = form.StatLabel(l.n);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), l.caption);
        EXPECT_EQ(label->pos(), QPoint(l.left, 16));
        EXPECT_EQ(label->parentWidget(), pages->widget(0));
    }
    EXPECT_TRUE(form.Picture(1).isNull());
    EXPECT_TRUE(form.Picture(2).isNull());

    // A release before any run: only shows the empty window.
    form.DELGRAF(state.NUM, state.ANOTHER_GR_MIDDLE);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Picture(1).isNull());
    EXPECT_EQ(state.KURS_OLD, REAL100{});

    // The close box only hides; the next chart routine shows it again,
    // keeping the page the user chose.
    pages->setCurrentIndex(1);
    form.close();
    EXPECT_FALSE(form.isVisible());
    ARRAY366 w, t;
    form.GRAF_RATE(366, w, t);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(pages->currentIndex(), 1);
    form.close();
    form.DELGRAF_RATE();
    EXPECT_TRUE(form.isVisible());
    // The pictures take the pages' size, 1145 by 721 in the window as built;
    // the labels lie in front of Image1.
    const QImage p = form.Picture(2);
    EXPECT_EQ(p.size(), pages->currentWidget()->size());
    EXPECT_EQ(p.size(), QSize(1145, 721));
    pages->setCurrentIndex(0);
    for (int n = 1; n <= 3; ++n) {
        QLabel* label = form.StatLabel(n);
        EXPECT_EQ(pages->widget(0)->childAt(label->pos() + QPoint(1, 1)), label) << n;
    }
    // After the window is resized, a picture keeps its size until the next
    // chart is drawn, which takes the new size. (The headless screen is
    // smaller than the window, whose pages therefore never get smaller than
    // the design size: the window is made larger.)
    form.resize(1300, 900);
    QApplication::processEvents();
    EXPECT_EQ(form.Picture(2).size(), p.size());
    form.GRAF_RATE(366, w, t);
    EXPECT_EQ(form.Picture(2).size(), pages->currentWidget()->size());
    EXPECT_GT(form.Picture(2).width(), p.width());
    EXPECT_GT(form.Picture(2).height(), p.height());
}

TEST_F(GraphformTest, ShowingLeavesTheFocusWithTheMainWindow) {
    QWidget main;
    auto* layout = new QVBoxLayout(&main);
    auto* edit = new QLineEdit(&main);
    layout->addWidget(edit);
    main.show();
    main.activateWindow();
    edit->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != edit) GTEST_SKIP() << "this platform gives no focus";
    {
        // Some platforms (the headless one) activate every window shown.
        QWidget probe;
        probe.setAttribute(Qt::WA_ShowWithoutActivating);
        probe.show();
        QApplication::processEvents();
        const bool honoured = QApplication::activeWindow() == &main;
        probe.hide();
        main.activateWindow();
        edit->setFocus();
        QApplication::processEvents();
        if (!honoured) GTEST_SKIP() << "this platform activates every window it shows";
    }
    REAL100 m = Series({1.0, 1.2}), c = Series({0.9, 1.1});
    form.GRAF(2, Years(2000, 2), m, c);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(QApplication::activeWindow(), &main);
}

TEST_F(GraphformTest, IndexChartPixels) {
    const int N = 5;
    const REAL100 model = Series({1.2, 1.4, 1.1, 1.3, 1.25});
    const REAL100 chron = Series({0.5, 0.7, 0.4, 0.6, 0.55});
    state.KURS_OLD = Series({0.8, 0.8, 0.8, 0.8, 0.8});  // no green curve from GRAF whatever the history
    form.GRAF(N, Years(1990, N), model, chron);
    const QImage img = form.Picture(1);
    ASSERT_FALSE(img.isNull());
    const Geometry g = IndexGeometry(N, 1.4);
    EXPECT_EQ(g.INT_Y, 200);

    for (int k = 1; k <= N; ++k) {
        const int x = g.X(k), y = g.Y(model[k]);
        // Model marker: hollow navy square around the point (pen width 1).
        EXPECT_EQ(img.pixelColor(x - 2, y - 2), kNavy) << k;
        EXPECT_EQ(img.pixelColor(x + 2, y + 2), kNavy) << k;
        EXPECT_EQ(img.pixelColor(x - 3, y - 3), kWhite) << k;
        // Tick on the baseline.
        EXPECT_EQ(img.pixelColor(x - 2, g.Y1 - 2), kNavy) << k;
        EXPECT_EQ(img.pixelColor(x + 2, g.Y1 + 2), kNavy) << k;
        // Value labels of both curves: black text above the point.
        EXPECT_TRUE(AnyOf(img, kBlack, x, y - 20, x + 45, y - 4)) << k;
        const int yc = g.Y(chron[k]);
        EXPECT_TRUE(AnyOf(img, kBlack, x, yc - 20, x + 45, yc - 4)) << k;
        // Chronology marker in maroon, pen width 2.
        EXPECT_EQ(img.pixelColor(x - 3, yc - 3), kMaroon) << k;
        // Year labels: odd points below the baseline (top at H - 17), even above it (top at H - 35).
        if (k % 2 == 1) {
            EXPECT_TRUE(AnyOf(img, kBlack, x - 13, g.H - 17, x + 20, g.H - 1)) << k;
            EXPECT_FALSE(AnyOf(img, kBlack, x - 13, g.H - 35, x + 20, g.H - 22)) << k;
        } else {
            EXPECT_TRUE(AnyOf(img, kBlack, x - 13, g.H - 35, x + 20, g.H - 22)) << k;
            EXPECT_FALSE(AnyOf(img, kBlack, x - 13, g.H - 17, x + 20, g.H - 1)) << k;
        }
    }
    // Baseline black between the ticks, ending before the last point.
    EXPECT_EQ(img.pixelColor(g.X(1) + g.DX / 2, g.Y1), kBlack);
    EXPECT_EQ(img.pixelColor(g.X(N) + 3, g.Y1), kWhite);
    // Chronology segment in maroon half way between points 1 and 2.
    const int xm = (g.X(1) + g.X(2)) / 2;
    EXPECT_TRUE(AnyOf(img, kMaroon, xm, g.Y(chron[2]) - 1, xm, g.Y(chron[1]) + 1));
    // Model segment in navy half way between points 1 and 2.
    EXPECT_TRUE(AnyOf(img, kNavy, xm, g.Y(model[2]) - 1, xm, g.Y(model[1]) + 1));
    EXPECT_EQ(CountColour(img, kGreen), 0);
    EXPECT_EQ(img.pixelColor(g.W - 1, 0), kWhite);
}

TEST_F(GraphformTest, YearLabelSkippedAfterAnEqualModelValue) {
    const int N = 4;
    // Years 2 and 3 have the same model index: year 3 is unlabelled; the last
    // year is labelled although it equals the one before.
    const REAL100 model = Series({0.6, 0.8, 0.8, 0.8});
    const REAL100 chron = Series({0.3, 0.3, 0.3, 0.3});
    form.GRAF(N, Years(2001, N), model, chron);
    const QImage img = form.Picture(1);
    const Geometry g = IndexGeometry(N, 0.8);
    auto labelled = [&](int k) {
        const int top = (k % 2 == 0) ? g.H - 35 : g.H - 17;
        return AnyOf(img, kBlack, g.X(k) - 13, top, g.X(k) + 25, top + 12);
    };
    EXPECT_TRUE(labelled(1));
    EXPECT_TRUE(labelled(2));
    EXPECT_FALSE(labelled(3));
    EXPECT_TRUE(labelled(4));
}

TEST_F(GraphformTest, NoYearClearsTheChartAndOneYearIsOnePoint) {
    const REAL100 model = Series({1.2, 1.4}), chron = Series({0.5, 0.7});
    form.GRAF(2, Years(1990, 2), model, chron);
    ASSERT_GT(CountColour(form.Picture(1), kNavy), 0);
    // A rerun that computed no year: the chart is cleared, nothing drawn.
    form.GRAF(0, Years(1990, 2), model, chron);
    const QImage empty = form.Picture(1);
    EXPECT_EQ(CountColour(empty, kWhite), empty.width() * empty.height());
    state.KURS_OLD = Series({0.9, 0.9});
    form.GRAF2(0, Years(1990, 2), model, chron);
    EXPECT_EQ(CountColour(form.Picture(1), kWhite), empty.width() * empty.height());
    EXPECT_EQ(state.KURS_OLD, Series({0.9, 0.9}));
    // Counts beyond the arrays are held to them: below 0 as no year, above
    // 100 as the 100 years the arrays hold.
    form.GRAF(-5, Years(1990, 2), model, chron);
    EXPECT_EQ(CountColour(form.Picture(1), kWhite), empty.width() * empty.height());
    REAL100 full_model, full_chron;
    for (int k = 1; k <= 100; ++k) {
        full_model[k] = 1 + 0.01 * (k % 7);
        full_chron[k] = 0.9 + 0.01 * (k % 5);
    }
    form.GRAF(100, Years(1990, 100), full_model, full_chron);
    const QImage hundred = form.Picture(1);
    form.GRAF(1000, Years(1990, 100), full_model, full_chron);
    EXPECT_EQ(form.Picture(1), hundred);
    state.KURS_OLD = Series({0.9, 0.9});
    state.KURS_OLDER = REAL100{};
    form.DELGRAF(1000, full_model);
    EXPECT_EQ(state.KURS_OLD, full_model);
    EXPECT_EQ(state.KURS_OLDER, Series({0.9, 0.9}));
    // The new index equals the previous curve, which gives way to the one
    // before it, over all 100 years.
    const ModelState history = state;
    form.GRAF2(100, Years(1990, 100), full_model, full_chron);
    const QImage hundred2 = form.Picture(1);
    EXPECT_EQ(state.KURS_OLD, Series({0.9, 0.9}));
    state = history;
    form.GRAF2(1000, Years(1990, 100), full_model, full_chron);
    EXPECT_EQ(form.Picture(1), hundred2);
    EXPECT_EQ(state.KURS_OLD, Series({0.9, 0.9}));

    // One year: one point at x = 10 with its marker, tick and year label.
    form.GRAF(1, Years(1990, 1), model, chron);
    const QImage one = form.Picture(1);
    const Geometry g = IndexGeometry(1, 1.2);
    EXPECT_EQ(g.DX, 0);
    EXPECT_EQ(one.pixelColor(8, g.Y(1.2) - 2), kNavy);
    EXPECT_EQ(one.pixelColor(12, g.Y(1.2) + 2), kNavy);
    EXPECT_EQ(one.pixelColor(7, g.Y(0.5) - 3), kMaroon);
    EXPECT_EQ(one.pixelColor(8, g.Y1 - 2), kNavy);
    EXPECT_TRUE(AnyOf(one, kBlack, 0, g.H - 17, 40, g.H - 1));
    EXPECT_FALSE(AnyOf(one, kNavy, 20, 0, one.width() - 1, one.height() - 1));
}

TEST_F(GraphformTest, OutOfRangeValuesAreCutOff) {
    const REAL100 model = Series({1.2, 1e300, -1e300, 1.0});
    const REAL100 chron = Series({-5.0, 0.5, 3e9, 0.5});
    form.GRAF(4, Years(1990, 4), model, chron);
    const QImage img = form.Picture(1);
    const Geometry g = MakeGeometry(img.width(), img.height(), 4, RangeY(3e9));
    // The segment towards the huge value leaves through the top row, the one
    // towards the hugely negative value through the bottom row.
    EXPECT_TRUE(AnyOf(img, kNavy, g.X(1), 0, g.X(1) + 2, 0));
    EXPECT_TRUE(AnyOf(img, kNavy, g.X(2), img.height() - 1, g.X(3), img.height() - 1));
    ARRAY366 w, t;
    for (int d = 1; d <= 366; ++d) { w[d] = (d % 2) ? 1e200 : -1e200; t[d] = 2.0; }
    form.GRAF_RATE(366, w, t);
    EXPECT_GT(CountColour(form.Picture(2), kNavy), 0);
}

TEST_F(GraphformTest, RerunChartWithPreviousCurve) {
    const int N = 3;
    const REAL100 model = Series({1.2, 1.4, 1.1}), chron = Series({0.5, 0.7, 0.4});
    state.KURS_OLD = Series({2.5, 0.9, 0.8});  // the previous curve widens the range
    state.KURS_OLDER = Series({0.1, 0.1, 0.1});
    form.GRAF2(N, Years(1990, N), model, chron);
    const QImage img = form.Picture(1);
    const Geometry g = IndexGeometry(N, 2.5);
    EXPECT_EQ(g.INT_Y, 300);
    for (int k = 1; k <= N; ++k) {
        const int x = g.X(k);
        // Model curve with pen width 2, previous curve in green width 1.
        EXPECT_EQ(img.pixelColor(x - 3, g.Y(model[k]) - 3), kNavy) << k;
        EXPECT_EQ(img.pixelColor(x - 2, g.Y(state.KURS_OLD[k]) - 2), kGreen) << k;
        EXPECT_EQ(img.pixelColor(x - 3, g.Y(state.KURS_OLD[k]) - 3), kWhite) << k;
    }
    EXPECT_EQ(state.KURS_OLD, Series({2.5, 0.9, 0.8}));  // differs everywhere: kept
    const int xm = (g.X(1) + g.X(2)) / 2;
    EXPECT_TRUE(AnyOf(img, kGreen, xm, g.Y(2.5) - 1, xm, g.Y(0.9) + 1));
    EXPECT_TRUE(AnyOf(img, kBlack, g.X(1) + 3, g.Y1, g.X(2) - 3, g.Y1));

    // Equal in one year: the curve before comes back, drawn along the range
    // computed with the curve it replaced.
    state.KURS_OLD = Series({2.5, 1.4, 0.8});
    form.GRAF2(N, Years(1990, N), model, chron);
    EXPECT_EQ(state.KURS_OLD, Series({0.1, 0.1, 0.1}));
    const QImage back = form.Picture(1);
    EXPECT_EQ(back.pixelColor(g.X(2) - 2, g.Y(0.1) - 2), kGreen);
    EXPECT_FALSE(AnyOf(back, kGreen, g.X(1) - 2, g.Y(2.5) - 2, g.X(1) + 2, g.Y(2.5) + 2));
}

// The green curve over three releases after a CALCULATION, as the user sees it.
TEST_F(GraphformTest, CurveHistoryOverReleases) {
    const int N = 4;
    const REAL100 A0 = Series({1.0, 1.1, 0.9, 1.2});
    const REAL100 B1 = Series({1.05, 1.15, 0.95, 1.25});
    const REAL100 B2 = Series({0.95, 1.0, 1.05, 1.1});
    const REAL100 B3 = Series({0.9, 1.2, 0.85, 1.0});
    const REAL100 zero{};
    struct Scenario {
        const char* name;
        REAL100 A1, A2, A3;
        REAL100 green1, green2, green3;
    };
    const Scenario scenarios[] = {
        {"every release changes every year", B1, B2, B3, A0, B1, B2},
        {"release 1 changes, 2 and 3 do not", B1, B1, B1, A0, A0, A0},
        {"release 1 changes nothing, 2 and 3 change every year", A0, B2, B3, zero, A0, B2},
    };
    const REAL100 chron = Series({0.8, 1.3, 0.7, 1.0});
    for (const auto& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        ModelState s;
        FakeDialogs d;
        TGraphform f(s, d);
        s.NUM = N;
        s.YEARS_ARRAY = Years(1981, N);
        s.GR_INI = chron;
        // CALCULATION: draws, touches no history.
        s.ANOTHER_GR_MIDDLE = A0;
        f.GRAF(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
        EXPECT_EQ(s.KURS_OLD, zero);
        const REAL100* indices[] = {&sc.A1, &sc.A2, &sc.A3};
        const REAL100* greens[] = {&sc.green1, &sc.green2, &sc.green3};
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(r + 1);
            f.DELGRAF(s.NUM, s.ANOTHER_GR_MIDDLE);
            f.DELGRAF_RATE();
            s.ANOTHER_GR_MIDDLE = *indices[r];  // the rerun
            f.GRAF(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
            f.GRAF2(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
            EXPECT_EQ(s.KURS_OLD, *greens[r]);
            // The green markers lie where that curve says.
            const QImage img = f.Picture(1);
            const Geometry g = MakeGeometry(img.width(), img.height(), N, RangeY(1.3));
            for (int k = 1; k <= N; ++k)
                EXPECT_EQ(img.pixelColor(g.X(k) - 2, g.Y((*greens[r])[k]) - 2), kGreen) << "year " << k;
        }
    }
}

TEST_F(GraphformTest, NewCalculationKeepsTheHistory) {
    const REAL100 A = Series({1.0, 1.1}), B = Series({1.2, 0.9}), chron = Series({1.0, 1.0});
    form.DELGRAF(2, A);
    form.DELGRAF(2, B);
    EXPECT_EQ(state.KURS_OLDER, A);
    EXPECT_EQ(state.KURS_OLD, B);
    form.GRAF(2, Years(2000, 2), A, chron);
    form.GRAF_RATE(366, ARRAY366{}, ARRAY366{});
    EXPECT_EQ(state.KURS_OLDER, A);
    EXPECT_EQ(state.KURS_OLD, B);
    // A longer rerun: the extra years come from what the history held there.
    state.KURS_OLD[3] = 0.7;
    form.DELGRAF(2, A);
    EXPECT_EQ(state.KURS_OLD[3], 0.7);
    EXPECT_EQ(state.KURS_OLDER[3], 0.0);
}

TEST_F(GraphformTest, GrowthRateChartPixels) {
    ARRAY366 w, t;
    for (int d = 1; d <= 366; ++d) {
        w[d] = 1.0;
        t[d] = 0.5;
    }
    form.GRAF_RATE(366, w, t);
    const QImage img = form.Picture(2);
    ASSERT_FALSE(img.isNull());
    const Geometry g = MakeGeometry(img.width(), img.height(), 366, kRateRange);
    if (img.height() == 721) {
        EXPECT_EQ(g.Y(1.0), 120);
        EXPECT_EQ(g.Y(0.5), 420);
    }
    EXPECT_EQ(g.DX, 3);
    // Navy markers for the first curve, maroon (width 2) for the second.
    EXPECT_EQ(img.pixelColor(8, g.Y(1.0) - 2), kNavy);
    EXPECT_EQ(img.pixelColor(g.X(366) + 2, g.Y(1.0) + 2), kNavy);
    EXPECT_EQ(img.pixelColor(7, g.Y(0.5) - 3), kMaroon);
    EXPECT_EQ(img.pixelColor(g.X(366) + 2, g.Y(0.5) + 2), kMaroon);
    // No labels, ticks or baseline.
    EXPECT_EQ(CountColour(img, kBlack), 0);
    EXPECT_EQ(img.pixelColor(10, g.H - 20), kWhite);
}

TEST_F(GraphformTest, StatisticsLabelsTextAndColour) {
    form.SetStatLabel(1, std::string("0.911"), clGreen);
    form.SetStatLabel(2, std::string("75%"), clRed);
    form.SetStatLabel(3, std::string("1.658"), clBlack);
    form.SetStatLabel(4, std::string("ignored"), clRed);
    const struct { int n; const char* text; Colour colour; } want[] = {
        {1, "0.911", clGreen}, {2, "75%", clRed}, {3, "1.658", clBlack}};
    for (const auto& w : want) {
        QLabel* l = form.StatLabel(w.n);
        EXPECT_EQ(l->text(), w.text);
        const QColor c = l->palette().color(QPalette::WindowText);
        EXPECT_EQ(c, QColor(w.colour.r, w.colour.g, w.colour.b)) << w.n;
        EXPECT_EQ(l->size(), l->sizeHint()) << "sized to its caption";
    }
    EXPECT_EQ(form.StatLabel(4), nullptr);
}

// The model's statistics reach the labels through the window: after a
// CALCULATION (previous values reset to 0) and after a rerun with equal values.
TEST_F(GraphformTest, StatisticsOfARunAndOfAnEqualRerun) {
    const REAL100 model = Series({1, 2, 1, 2}), chron = Series({1, 3, 0, 5});
    state.OLD_COEF = state.OLD_SYNCH = state.OLD_RMSE = 0;
    ShowCorrelation(state, form, CorrelationValues(4, model, chron));
    ShowSynchronicity(state, form, SynchronicityValues(4, model, chron));
    // The texts are the model's; R = 0.9113..., RMSE = 1.6583...
    const CorrelationResult c = CorrelationValues(4, model, chron);
    const std::string glk = StatLabelText(SynchronicityValues(4, model, chron)) + "%";
    EXPECT_EQ(form.StatLabel(1)->text(), "0.911");
    EXPECT_EQ(form.StatLabel(1)->text().toStdString(), StatLabelText(c.r));
    EXPECT_EQ(form.StatLabel(2)->text().toStdString(), glk);
    EXPECT_EQ(form.StatLabel(3)->text(), "1.658");
    auto colour = [&](int n) { return form.StatLabel(n)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(1), kGreen);
    EXPECT_EQ(colour(2), kGreen);
    EXPECT_EQ(colour(3), QColor(255, 0, 0));  // RMSE above 0: worse
    ShowCorrelation(state, form, CorrelationValues(4, model, chron));
    ShowSynchronicity(state, form, SynchronicityValues(4, model, chron));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(colour(n), kBlack) << n;
    EXPECT_EQ(form.StatLabel(1)->text(), "0.911");
    EXPECT_EQ(form.StatLabel(2)->text().toStdString(), glk);
}

TEST_F(GraphformTest, MessageBoxGoesThroughTheDialogs) {
    form.MessageBox("Error reading! File of Parametres /tmp/a.par check file please", "Внимание");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Error reading! File of Parametres /tmp/a.par check file please");
    EXPECT_EQ(dialogs.boxes[0].caption, QString::fromUtf8("Внимание"));
}

} // namespace
