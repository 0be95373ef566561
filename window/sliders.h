// The 22 parameter sliders of the main window: the change and release
// handlers, the captions and the rerun, by bar number. What each bar carries
// (its parameter, range, mappings and texts) is its row in the table of the
// tuned parameters (model/parameter_table.h).
//
// The handlers work on the model state and reach the window through
// SliderHost, which the main window implements (and tests fake).
#pragma once

#include <QString>

#include <array>
#include <cstddef>

#include "model/parameter_table.h"
#include "model/state.h"

namespace tolvik {

class TGraphform;

// Bar numbers as the window names them (1 to 21 and 25), in the order in
// which CALCULATION moves the bars.
inline constexpr std::array<int, std::size(kTunedParameters)> kSliderBars = [] {
    std::array<int, std::size(kTunedParameters)> bars{};
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i] = kTunedParameters[i].bar;
    return bars;
}();

class SliderHost {
public:
    virtual ~SliderHost() = default;
    virtual int Position(int bar) const = 0;
    // Clamps to the bar's range; when the position changes, stores it and runs
    // the bar's change handler before returning.
    virtual void SetPosition(int bar, int position) = 0;
    virtual void SetCaption(int bar, const QString& caption) = 0; // the bar's caption label
    virtual void SetStatus(const QString& text) = 0;               // Label4
};

// Range of a bar's positions.
int SliderMin(int bar);
int SliderMax(int bar);
// The value a position stands for (what the change handler stores).
double SliderValue(int bar, int position);
// The position CALCULATION moves a bar to for the value in force (before the
// bar clamps it; values outside the 32-bit range saturate).
int SyncPosition(int bar, double value);
// The value in force for a bar, as the run left it in the slider values.
double SliderStateValue(const ModelState& s, int bar);
// The bar's flag and the value the previous completed run used.
bool SliderFlag(const ModelState& s, int bar);
double SliderPrevValue(const ModelState& s, int bar);
// The caption the change handler writes for a position: prefix, value text,
// " (", the previous value, ")".
QString SliderCaption(const ModelState& s, int bar, int position);
// The status label's text after a release of the bar (empty for bar 25,
// which leaves the status label as it is).
QString SliderStatusText(int bar);
// An unknown bar number raises rtl::Exception in every function above.

// Change handler of a bar (sets flag and slider value, writes the caption).
void TrackBarChange(ModelState& s, SliderHost& host, int bar);
// Release handler, the same for a mouse and a key release: reruns, then
// writes the status label (bar 25 leaves it). An error of the rerun
// propagates to the caller before the status label is written.
void TrackBarRelease(ModelState& s, SliderHost& host, TGraphform& graph, int bar);
// The rerun on release.
void MUP(ModelState& s, TGraphform& graph);

} // namespace tolvik
