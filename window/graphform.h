// The chart window: index chart, growth-rate chart, statistics labels.
#pragma once

#include <QWidget>

#include "model/display.h"
#include "model/state.h"
#include "window/dialogs.h"

namespace tolvik {

class TGraphform : public QWidget, public Display {
    Q_OBJECT
public:
    TGraphform(ModelState& state, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TGraphform() override;

    // Display: called by the model run.
    void GRAF(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY) override;
    void GRAF_RATE(int N, const ARRAY366& GRW, const ARRAY366& GRT) override;
    void SetStatLabel(int label, const QString& caption, Colour colour);
    void SetStatLabel(int label, const std::string& caption, Colour colour) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

    // Curve history and redraw after a slider release.
    void DELGRAF();
    void DELGRAF_RATE();
    void GRAF2(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY);

private:
    struct Impl;
    Impl* impl_;
    ModelState& state_;
    Dialogs& dialogs_;
};

} // namespace tolvik
