// SAVE RESULT: writes the parameters of the last run as a parameter file.
#pragma once

#include <string>

#include "model/state.h"
#include "window/dialogs.h"

class QWidget;

namespace tolvik {

// The whole handler: asks for the target, writes it, confirms or reports.
// description_source is the parameter file named in the main window's field.
void SaveResult(ModelState& s, Dialogs& dialogs, QWidget* parent, const std::string& description_source);

} // namespace tolvik
