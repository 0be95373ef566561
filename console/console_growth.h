// The console's model run: everything from "parameters new.par" in the
// working folder, through the shared yearly driver with the console's
// configuration.
#pragma once

#include "model/state.h"

namespace tolvik {

// Runs the model once. Raises rtl::Error on any failure, including a
// "parameters new.par" that is missing or cannot be read (an rtl::Exception
// with the model's message "Error reading! File of Parametres" + name +
// " check file please").
void GROWTH(ModelState& s);

} // namespace tolvik
