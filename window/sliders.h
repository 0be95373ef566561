// The 22 parameter sliders of the main window: the change and release
// handlers, the captions and the rerun, by bar number. What each bar carries
// (its parameter, range, mappings and texts) is its row in the table of the
// tuned parameters (model/parameter_table.h).
//
// The handlers work on the model state and reach the window through
// SliderHost, which the main window implements (and tests fake).
#pragma once

#include <QString>

#include "model/parameter_table.h"
#include "model/state.h"

namespace tolvik {

class TGraphform;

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

// The caption the change handler writes for a position: prefix, value text,
// " (", the previous value, ")". An unknown bar number raises rtl::Exception
// here and in the handlers below.
QString SliderCaption(const ModelState& s, int bar, int position);

// Change handler of a bar (sets flag and slider value, writes the caption).
void TrackBarChange(ModelState& s, SliderHost& host, int bar);
// Release handler, the same for a mouse and a key release: reruns, then
// writes the status label (bar 25 leaves it). An error of the rerun
// propagates to the caller before the status label is written.
void TrackBarRelease(ModelState& s, SliderHost& host, TGraphform& graph, int bar);
// The rerun on release.
void MUP(ModelState& s, TGraphform& graph);

} // namespace tolvik
