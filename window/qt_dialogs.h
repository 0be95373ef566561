// The desktop program's dialogs and message boxes over Qt.
#pragma once

#include <QString>

#include "window/dialogs.h"

namespace tolvik {

// "description|pattern|description|pattern..." as Qt's file dialogs take it
// ("description (pattern)" joined by ";;"). Several patterns of one pair are
// separated by ";" and become blank-separated. Letters of a pattern match
// either case, as users of the data files expect ("*.Cli" finds "x1950.cli").
QString ToQtFilter(const QString& filter);

class QtDialogs : public Dialogs {
public:
    void MessageBox(QWidget* parent, const QString& text, const QString& caption) override;
    void ShowError(QWidget* parent, const QString& message) override;
    QString OpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& default_ext,
                     const QString& initial_name) override;
    QString SaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& default_ext,
                     const QString& initial_name) override;
};

} // namespace tolvik
