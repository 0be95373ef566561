// SAVE RESULT: the click handler's dialog flow.
#include "window/save_result.h"

#include <QString>

#include <vector>

#include "model/parameter_file.h"
#include "rtl/replace_file.h"

namespace tolvik {

void SaveResult(ModelState& s, Dialogs& dialogs, QWidget* parent, const std::string& description_source) {
    if (s.completed_runs == 0) {
        dialogs.MessageBox(parent, QString::fromUtf8(kNothingToSaveText), QString::fromUtf8(kSavedCaption));
        return;
    }
    const QString chosen = dialogs.SaveFile(parent, QString::fromUtf8(kSaveDialogTitle),
                                            QString::fromUtf8(kSaveDialogFilter),
                                            QString::fromUtf8(kSaveDialogExt), QString());
    if (chosen.isEmpty()) return;
    const std::string target = chosen.toStdString();

    // The current file is read completely and closed before the target is
    // created, so the target may be that very file.
    ParameterDescriptions descriptions;
    (void)ReadParameterDescriptions(description_source, descriptions);
    const std::vector<std::string> lines = SavedParameterFileLines(s, descriptions);

    const int error = rtl::ReplaceTextFile(target, lines);
    if (error != 0) {
        dialogs.ShowError(parent, QString::fromUtf8(kNotSavedText) + chosen + QStringLiteral(": ") +
                                      QString::fromStdString(rtl::ReplaceErrorMessage(error)));
        return;
    }
    dialogs.MessageBox(parent, QString::fromUtf8(kSavedText) + chosen, QString::fromUtf8(kSavedCaption));
}

} // namespace tolvik
