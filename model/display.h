// How the model reaches the window: the two charts, the three statistics
// labels of the chart window and the model's one message box. The desktop
// program implements it with its chart window; the console gives an empty
// one; tests record the calls.
#pragma once

#include <string>

#include "model/types.h"

namespace tolvik {

class Display {
public:
    virtual ~Display() = default;

    // Index chart: model index and chronology of the N years computed.
    virtual void GRAF(int /*N*/, const INTEGER100& /*YEARS*/, const REAL100& /*MODEL_INDEX*/,
                      const REAL100& /*CHRONOLOGY*/) {}
    // Growth-rate chart: the run's mean daily moisture and temperature rates.
    virtual void GRAF_RATE(int /*N*/, const ARRAY366& /*GRW*/, const ARRAY366& /*GRT*/) {}
    // Statistics labels of the chart window: 1 = R (Label1), 2 = Glk
    // (Label2), 3 = RMSE (Label3).
    virtual void SetStatLabel(int /*label*/, const std::string& /*caption*/, Colour /*colour*/) {}
    // The model's message box (OK and Cancel; the answer is not used).
    virtual void MessageBox(const std::string& /*text*/, const std::string& /*caption*/) {}
};

} // namespace tolvik
