// The 22 parameter sliders: the captions, and the change and release
// handlers with the rerun.
#include "window/sliders.h"

#include <string>

#include "model/growth.h"
#include "rtl/convert.h"
#include "window/graphform.h"

namespace tolvik {

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

// The four temperature points T1 to T4 (bars 1 to 4). Only the handler of
// the upper bar of a pair acts, and only by raising its own bar one above
// the bar below when that stands higher; the raise runs this handler once
// more inside SetPosition. The order of the statements is each handler's own.
void TemperatureBarChange(ModelState& s, SliderHost& host, int bar) {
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
        // What the nested run leaves is then overwritten from the position
        // read anew.
        if (host.Position(1) > host.Position(2)) host.SetPosition(2, RaisedPosition(s.P1_TB));
        s.P2_TB = host.Position(2);
        return;
    case 3:
        s.P3_TB = p;
        if (host.Position(2) > host.Position(3)) host.SetPosition(3, RaisedPosition(s.P2_TB));
        host.SetCaption(3, SliderCaption(s, 3, host.Position(3)));
        s.P3_TB_L = true;
        return;
    case 4:
        if (host.Position(3) > host.Position(4)) host.SetPosition(4, RaisedPosition(s.P3_TB));
        host.SetCaption(4, SliderCaption(s, 4, host.Position(4)));
        s.P4_TB_L = true;
        s.P4_TB = host.Position(4);
        return;
    }
}

} // namespace

QString SliderCaption(const ModelState& s, int bar, int position) {
    const TunedParameter& t = TunedParameterOfBar(bar);
    return Text(t.caption_prefix + CaptionValueText(t, position) + " (" + rtl::FloatToStr(s.*t.previous) + ")");
}

void TrackBarChange(ModelState& s, SliderHost& host, int bar) {
    const TunedParameter& t = TunedParameterOfBar(bar);
    if (t.change == BarChange::TemperatureOrder) {
        TemperatureBarChange(s, host, bar);
        return;
    }
    const int p = host.Position(bar);
    s.*t.flag = true;
    s.*t.value = BarValue(t, p);
    host.SetCaption(bar, SliderCaption(s, bar, p));
}

void MUP(ModelState& s, TGraphform& graph) {
    graph.DELGRAF(s.NUM, s.ANOTHER_GR_MIDDLE);
    graph.DELGRAF_RATE();
    // The texts and switches of the last CALCULATION; the previous
    // statistics stay, so the labels compare this run with the one before.
    // A parameter file that cannot be read has shown its message; the charts
    // are drawn from what the stopped run left.
    GROWTH(s, graph, s.EDIT1TEXT, s.EDIT2TEXT, s.EDIT5TEXT, s.EDIT7TEXT, s.EDIT8TEXT);
    graph.GRAF2(s.NUM, s.YEARS_ARRAY, s.ANOTHER_GR_MIDDLE, s.GR_INI);
    graph.GRAF_RATE(366, s.GRW, s.GRT);
}

void TrackBarRelease(ModelState& s, SliderHost& host, TGraphform& graph, int bar) {
    const TunedParameter& t = TunedParameterOfBar(bar);
    // An error of the rerun leaves here before the status label is written.
    MUP(s, graph);
    // The solar coefficient's bar reruns on mouse and key alike and leaves
    // the status label as it was.
    if (t.status) host.SetStatus(Text(t.status));
}

} // namespace tolvik
