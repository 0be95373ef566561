// Every modal dialog and message box of the desktop program goes through
// this interface, so that tests can answer them without a person.
#pragma once

#include <QString>

class QWidget;

namespace tolvik {

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // A message box with OK and Cancel; the answer is not used.
    virtual void MessageBox(QWidget* parent, const QString& text, const QString& caption) = 0;
    // The toolkit's default error report: an error raised inside a handler is
    // shown in a box and the program goes on.
    virtual void ShowError(QWidget* parent, const QString& message) = 0;
    // Open and save dialogs. filter is "description|pattern|description|pattern...";
    // default_ext like ".par". Return the chosen file name, or "" when cancelled.
    virtual QString OpenFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& default_ext, const QString& initial_name) = 0;
    virtual QString SaveFile(QWidget* parent, const QString& title, const QString& filter,
                             const QString& default_ext, const QString& initial_name) = 0;
};

} // namespace tolvik
