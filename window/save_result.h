// SAVE RESULT: writes the parameters of the last run as a parameter file.
//
// The saved file has the 110-line layout that a run reads: the effective
// values of the last run (P_RES and its sisters, with the end snowpack in
// P[23] and, when the mean box was clear, the run's mean in P[24]), line 3
// of the last run's file (FILT), built-in descriptions on the P and K lines
// and, on the KC, PC, PS and KS lines, the descriptions found in the current
// parameter file (the one the main window's field names at the click).
//
// Outcomes of the handler:
// - no completed run yet: a box says there is nothing to save; no dialog,
//   nothing read or written;
// - dialog cancelled: nothing read or written, no box;
// - current file unreadable for descriptions (no name, missing, too short,
//   something other than a number where a value is due): the file is still
//   saved, with empty KC, PC, PS and KS descriptions;
// - target not replaced (not a regular file, a folder that may not be
//   changed, a full disk, a name that is too long, ...): the error report
//   (Dialogs::ShowError) names the file and the reason; no confirmation, and
//   the file of that name stays as it was;
// - otherwise the confirmation "Changing in parameters is saved in<name>",
//   caption "Attention".
// The handler leaves no input/output error recorded, whatever the outcome
// after the dialog was accepted.
//
// The file's layout and the reading of the descriptions are the parameter
// file's (model/parameter_file.h); the replacement of the target is
// rtl::ReplaceTextFile's.
#pragma once

#include <string>

#include "model/state.h"
#include "window/dialogs.h"

class QWidget;

namespace tolvik {

// The whole handler: asks for the target, writes it, confirms or reports.
// description_source is the parameter file named in the main window's field.
void SaveResult(ModelState& s, Dialogs& dialogs, QWidget* parent, const std::string& description_source);

// Texts of the handler's dialog and boxes.
inline constexpr const char* kSaveDialogTitle = "Save Grrt file as";
inline constexpr const char* kSaveDialogFilter = "text file *.par|*.par";
inline constexpr const char* kSaveDialogExt = ".par";
inline constexpr const char* kSavedText = "Changing in parameters is saved in";
inline constexpr const char* kSavedCaption = "Attention";
inline constexpr const char* kNothingToSaveText =
    "Nothing to save: no calculation has been completed yet. Run CALCULATION first.";
// The error report of a failed save: kNotSavedText + name + ": " + reason.
inline constexpr const char* kNotSavedText = "The parameters were not saved in ";

} // namespace tolvik
