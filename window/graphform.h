// The chart window: index chart, growth-rate chart, statistics labels.
#pragma once

#include <QImage>
#include <QWidget>

#include "model/display.h"
#include "model/state.h"
#include "window/dialogs.h"

class QLabel;
class QTabWidget;

namespace tolvik {

// The window is created hidden; every chart routine shows it and brings it
// to the front without taking the keyboard focus; its close box only hides
// it; each time it appears it is fitted onto its screen (tk::FitOnScreen),
// and on a screen too small for it its pages scroll, the charts drawn at
// their design size (tk::ScrolledContent).
// Page 1 ("Tree-ring growth indices") holds Image1 with the labels
// Label1 (R), Label2 (Glk) and Label3 (RMSE) in front of it; page 2
// ("Growth rates") holds Image2. Each image keeps its picture until a chart
// routine draws over it; a picture is made at the image's size when it is
// first drawn on, and made anew at the image's new size when a routine
// draws on it after the window was resized.
class TGraphform : public QWidget, public Display {
    Q_OBJECT
public:
    TGraphform(ModelState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TGraphform() override;

    // Display: called by the model run.
    void GRAF(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY) override;
    void GRAF_RATE(int N, const ARRAY366& GRW, const ARRAY366& GRT) override;
    void SetStatLabel(int label, const std::string& caption, Colour colour) override;
    // Opens over the window the user acted in (tk::ActingWindow), not over
    // this one: every run is started from the main window.
    void MessageBox(const std::string& text, const std::string& caption) override;

    // Curve history and redraw after a slider release. DELGRAF shifts the
    // history over N years (held to 0..100): the previous curve becomes the
    // one before, MODEL_INDEX (the index about to be replaced) the previous.
    void DELGRAF(int N, const REAL100& MODEL_INDEX);
    void DELGRAF_RATE();
    void GRAF2(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY);

    // What the window shows, for tests and screenshots: picture 1 (index
    // chart) or 2 (growth-rate chart), null before it is first drawn;
    // statistics label 1, 2 or 3; the page control.
    QImage Picture(int image) const;
    QLabel* StatLabel(int label) const;
    QTabWidget* PageControl() const;

private:
    void ShowChart();
    struct Impl;
    Impl* impl_;
    ModelState& state_;
    Dialogs& dialogs_;
};

} // namespace tolvik
