// The 22 parameter sliders: what a position stands for, where CALCULATION
// puts a bar for a value, the captions, and the change and release handlers.
#include "window/sliders.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "model/growth.h"
#include "rtl/convert.h"
#include "rtl/errors.h"
#include "window/graphform.h"

namespace tolvik {

namespace {

// What a bar carries and how it writes its texts.
struct Bar {
    int bar;
    int min, max;
    double ModelState::*value;
    bool ModelState::*flag;
    double ModelState::*prev;
    const char* prefix;  // caption prefix, ends in one blank
    const char* status;  // Label4 after a release; null: left as it is
};

// In the order in which CALCULATION moves the bars.
constexpr Bar kBars[22] = {
    {1, 1, 35, &ModelState::P1_TB, &ModelState::P1_TB_L, &ModelState::P1_TB_PREV,
     "Min temperature T1 ", "Last changed paramereter is T1"},
    {2, 1, 36, &ModelState::P2_TB, &ModelState::P2_TB_L, &ModelState::P2_TB_PREV,
     "Temperature T2 ", "Last changed paramereter is T2"},
    {3, 1, 37, &ModelState::P3_TB, &ModelState::P3_TB_L, &ModelState::P3_TB_PREV,
     "Temperature T3 ", "Last changed paramereter is T3"},
    {4, 1, 38, &ModelState::P4_TB, &ModelState::P4_TB_L, &ModelState::P4_TB_PREV,
     "Maximum temperature T4 ", "Last changed paramereter is T4"},
    {5, 1, 20, &ModelState::PC1_TB, &ModelState::PC1_TB_L, &ModelState::PC1_TB_PREV,
     "Critical growth rate Vcr ", "Last changed paramereter is Vcr"},
    {6, 1, 161, &ModelState::P22_TB, &ModelState::P22_TB_L, &ModelState::P22_TB_PREV,
     "Temperature sum Tbeg ", "Last changed paramereter is Tbeg"},
    {7, 0, 80, &ModelState::P17_TB, &ModelState::P17_TB_L, &ModelState::P17_TB_PREV,
     "Minimum soil moisture for tree growth, relative to saturated soil W1 ",
     "Last changed paramereter is W1"},
    {8, 4, 40, &ModelState::P18_TB, &ModelState::P18_TB_L, &ModelState::P18_TB_PREV,
     "Soil moisture W2 ", "Last changed paramereter is W2"},
    {9, 1, 37, &ModelState::P19_TB, &ModelState::P19_TB_L, &ModelState::P19_TB_PREV,
     "Soil moisture W3 ", "Last changed paramereter is W3"},
    {10, 1, 37, &ModelState::P5_TB, &ModelState::P5_TB_L, &ModelState::P5_TB_PREV,
     "Soil moisture W4 ", "Last changed paramereter is W4"},
    {11, 0, 10, &ModelState::P21_TB, &ModelState::P21_TB_L, &ModelState::P21_TB_PREV,
     "the rate of drenage water from soil q ", "Last changed paramereter is q"},
    {12, 1, 39, &ModelState::P10_TB, &ModelState::P10_TB_L, &ModelState::P10_TB_PREV,
     "Initial soil moisture W0 ", "Last changed paramereter is W0"},
    {13, 1, 100, &ModelState::P16_TB, &ModelState::P16_TB_L, &ModelState::P16_TB_PREV,
     "Fraction of precip. penetrating soil (not caught by crown) C1 ",
     "Last changed paramereter is C1"},
    {14, 1, 401, &ModelState::P14_TB, &ModelState::P14_TB_L, &ModelState::P14_TB_PREV,
     "First coefficient for calculation of transpiration C2 ", "Last changed paramereter is C2"},
    {15, 0, 200, &ModelState::P15_TB, &ModelState::P15_TB_L, &ModelState::P15_TB_PREV,
     "Second coefficient for calculation of transpiration C3 ", "Last changed paramereter is C3"},
    {16, 1, 10, &ModelState::P7_TB, &ModelState::P7_TB_L, &ModelState::P7_TB_PREV,
     "Sum of temperature for start soil melting Tm ", "Last changed paramereter is Tm"},
    {17, 1, 20, &ModelState::P8_TB, &ModelState::P8_TB_L, &ModelState::P8_TB_PREV,
     "First coefficient of soil melting Sm1 ", "Last changed paramereter is Sm1"},
    {18, 1, 38, &ModelState::P9_TB, &ModelState::P9_TB_L, &ModelState::P9_TB_PREV,
     "Second coefficient of soil melting Sm2 ", "Last changed paramereter is Sm2"},
    {19, 20, 100, &ModelState::P11_TB, &ModelState::P11_TB_L, &ModelState::P11_TB_PREV,
     "Maximum daily precipitation for saturated soil Pmax ", "Last changed paramereter is Pmax"},
    {20, 1, 50, &ModelState::P13_TB, &ModelState::P13_TB_L, &ModelState::P13_TB_PREV,
     "Root depth ", "Last changed paramereter is Root depth"},
    {21, 5, 15, &ModelState::K9_TB, &ModelState::K9_TB_L, &ModelState::K9_TB_PREV,
     "The period of sum temp. to start growth ", "The period of sum temp. to start growth"},
    {25, 0, 40, &ModelState::P31_TB, &ModelState::SOLARMOD_TB_L, &ModelState::P31_TB_PREV,
     "Coefficient for solar modification ", nullptr},
};

const Bar& Find(int bar) {
    for (const Bar& b : kBars)
        if (b.bar == bar) return b;
    throw rtl::Exception("There is no track bar " + rtl::IntToStr(bar));
}

// trunc of a double as a 64-bit integer, saturating outside its range (a
// NaN, which the run time never lets through, counts as 0).
int64_t Trunc64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(x);
}

// A 64-bit integer as a bar position: saturates to the 32-bit range, the
// bar then clamps it to its own.
int Saturate32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int>(v);
}

int TruncPos(double x) { return Saturate32(Trunc64(x)); }

// trunc(x) + 1 as a bar position (the raise of T2 to T4 above the bar below).
int TruncPlusOne(double x) {
    const int64_t t = Trunc64(x);
    return Saturate32(t == std::numeric_limits<int64_t>::max() ? t : t + 1);
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

QString Caption(const ModelState& s, const Bar& b, const std::string& value_text) {
    return Text(b.prefix + value_text + " (" + rtl::FloatToStr(s.*b.prev) + ")");
}

} // namespace

int SliderMin(int bar) { return Find(bar).min; }
int SliderMax(int bar) { return Find(bar).max; }

double SliderValue(int bar, int position) {
    // Parts in integers are computed as integers (64-bit: no position of any
    // bar can overflow them), the rest in doubles, left to right.
    const int64_t p = position;
    switch (bar) {
    case 1: case 2: case 3: case 4: case 17: case 19: case 21:
        return static_cast<double>(p);
    case 5: case 13:
        return static_cast<double>(p) / 100.0;
    case 6:
        return static_cast<double>((p - 1) + 40);
    case 7:
        return static_cast<double>(p) * 0.0025;
    case 8:
        return static_cast<double>(p) * 0.025;
    case 9:
        return static_cast<double>((p - 1) * 25 + 100) / 1000.0;
    case 10:
        return static_cast<double>((p - 1) * 25) / 1000.0 + 0.3;
    case 11:
        return static_cast<double>(p) / 1000.0;
    case 12:
        return static_cast<double>(p + 1) * 0.025;
    case 14:
        return static_cast<double>(p - 1) * 0.0025;
    case 15:
        return static_cast<double>(p) * 0.005;
    case 16:
        return static_cast<double>(p * 10);
    case 18:
        return static_cast<double>(p + 1) * 0.0005;
    case 20:
        return static_cast<double>(p * 50);
    case 25:
        return static_cast<double>(p) * 0.01 + 0.6;
    }
    return static_cast<double>(Find(bar).min); // not reached: Find raises
}

int SyncPosition(int bar, double v) {
    // Each formula in double precision, innermost parentheses first, then
    // left to right, with its small additions; trunc toward zero.
    switch (bar) {
    case 1: case 2: case 3: case 4: case 17: case 19:
        return TruncPos(v);
    case 5:
        return TruncPos((v + 0.001) * 100.0);
    case 6:
        return TruncPos((v - 40.0) + 1.0);
    case 7:
        return TruncPos((v + 0.001) / 0.0025);
    case 8:
        return TruncPos((v + 0.001) / 0.025);
    case 9:
        return TruncPos((((v + 0.001) * 1000.0) - 100.0) / 25.0 + 1.0);
    case 10: {
        return TruncPlusOne(((v + 0.001) - 0.3) * 40.0);
    }
    case 11:
        return TruncPos((v + 0.0001) * 1000.0);
    case 12:
        return TruncPos((v + 0.001) / 0.025 - 1.0);
    case 13:
        return TruncPos((v + 0.001) * 100.0);
    case 14:
        return TruncPos((v + 0.001) / 0.0025 + 1.0);
    case 15:
        return TruncPos((v + 0.001) / 0.005);
    case 16:
        return TruncPos(v / 10.0);
    case 18:
        return TruncPos(v / 0.0005 - 1.0);
    case 20:
        return Saturate32(Trunc64(v) / 50);
    case 21:
        return TruncPos(v + 0.001);
    case 25:
        return TruncPos(((v - 0.6) * 100.0) + 0.001);
    }
    return Find(bar).min; // not reached: Find raises
}

double SliderStateValue(const ModelState& s, int bar) { return s.*Find(bar).value; }
bool SliderFlag(const ModelState& s, int bar) { return s.*Find(bar).flag; }
double SliderPrevValue(const ModelState& s, int bar) { return s.*Find(bar).prev; }

QString SliderStatusText(int bar) {
    const Bar& b = Find(bar);
    return b.status ? Text(b.status) : QString();
}

QString SliderCaption(const ModelState& s, int bar, int position) {
    const Bar& b = Find(bar);
    switch (bar) {
    case 1: case 2: case 3: case 4: case 19:
        return Caption(s, b, rtl::IntToStr(position));
    case 20:
        return Caption(s, b, rtl::IntToStr(static_cast<int64_t>(position) * 50));
    default:
        return Caption(s, b, rtl::FloatToStr(SliderValue(bar, position)));
    }
}

void TrackBarChange(ModelState& s, SliderHost& host, int bar) {
    const Bar& b = Find(bar);
    const int p = host.Position(bar);
    switch (bar) {
    case 1:
        // Raising T1 above T2 moves no other bar; the run orders the values.
        s.P1_TB = p;
        host.SetCaption(1, SliderCaption(s, 1, p));
        s.P1_TB_L = true;
        return;
    case 2:
        host.SetCaption(2, SliderCaption(s, 2, p));
        s.P2_TB_L = true;
        // A raise runs this handler once more inside SetPosition; what it
        // leaves is then overwritten from the position read anew.
        if (host.Position(1) > host.Position(2))
            host.SetPosition(2, TruncPlusOne(s.P1_TB));
        s.P2_TB = host.Position(2);
        return;
    case 3:
        s.P3_TB = p;
        if (host.Position(2) > host.Position(3))
            host.SetPosition(3, TruncPlusOne(s.P2_TB));
        host.SetCaption(3, SliderCaption(s, 3, host.Position(3)));
        s.P3_TB_L = true;
        return;
    case 4:
        if (host.Position(3) > host.Position(4))
            host.SetPosition(4, TruncPlusOne(s.P3_TB));
        host.SetCaption(4, SliderCaption(s, 4, host.Position(4)));
        s.P4_TB_L = true;
        s.P4_TB = host.Position(4);
        return;
    default:
        s.*b.flag = true;
        s.*b.value = SliderValue(bar, p);
        host.SetCaption(bar, SliderCaption(s, bar, p));
        return;
    }
}

void MUP(ModelState& s, TGraphform& graph) {
    graph.DELGRAF();
    graph.DELGRAF_RATE();
    // The texts and switches of the last CALCULATION; the previous
    // statistics stay, so the labels compare this run with the one before.
    // A parameter file that cannot be read has shown its message; the charts
    // are drawn from what the stopped run left.
    GROWTH(s, graph, s.EDIT1TEXT, s.EDIT2TEXT, s.EDIT5TEXT, s.EDIT7TEXT, s.EDIT8TEXT);
    graph.GRAF2(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    graph.GRAF_RATE(366, s.GRW, s.GRT);
}

void TrackBarRelease(ModelState& s, SliderHost& host, TGraphform& graph, int bar, bool /*mouse*/) {
    const Bar& b = Find(bar);
    // An error of the rerun leaves here before the status label is written.
    MUP(s, graph);
    // The solar coefficient's bar reruns on mouse and key alike and leaves
    // the status label as it was.
    if (b.status) host.SetStatus(Text(b.status));
}

} // namespace tolvik
