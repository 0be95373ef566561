/*
 * Turns the program's "description|pattern" filters into Qt name filters and runs one non-native
 * QFileDialog for opening and for saving alike. Run takes its file mode and fallback title from
 * the accept mode, applies the converted filter and the default suffix, and returns the first
 * chosen path, or an empty string when the dialog is cancelled. The message boxes are modal and
 * return nothing to the caller.
 */
#include "window/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace tolvik {

namespace {

// "*.Cli" -> "*.[cC][lL][iI]"
QString AnyCase(const QString& pattern) {
    QString out;
    for (QChar c : pattern) {
        const QChar lo = c.toLower(), up = c.toUpper();
        // Only letters that have two distinct cases are bracketed; digits, dots, wildcards and
        // caseless letters pass through unchanged.
        if (c.isLetter() && lo != up) {
            out += QLatin1Char('[');
            out += lo;
            out += up;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    return out;
}

QString Run(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title, const QString& filter,
            const QString& default_ext, const QString& initial_name) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setWindowTitle(!title.isEmpty() ? title
                                           : (mode == QFileDialog::AcceptOpen ? QStringLiteral("Open")
                                                                              : QStringLiteral("Save As")));
    // The same dialog on every desktop; its patterns are shown by description.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // A save dialog writes over a chosen existing file without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    const QString qt_filter = ToQtFilter(filter);
    if (!qt_filter.isEmpty()) dialog.setNameFilters(qt_filter.split(QStringLiteral(";;")));
    QString ext = default_ext;
    // Qt's default suffix takes no dot, so ".par" becomes "par"; a name typed without an extension
    // then gets ".par" appended.
    if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
    if (!ext.isEmpty()) dialog.setDefaultSuffix(ext);
    if (!initial_name.isEmpty()) dialog.selectFile(initial_name);
    // A cancelled dialog gives an empty string, which SaveResult takes as nothing chosen.
    if (dialog.exec() != QDialog::Accepted) return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QString ToQtFilter(const QString& filter) {
    if (filter.isEmpty()) return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Parts are taken in pairs; a trailing description without a pattern serves as its own
    // pattern. For example, "text file *.par|*.par" becomes "text file *.par (*.[pP][aA][rR])".
    for (int i = 0; i < parts.size(); i += 2) {
        const QString desc = parts[i];
        const QString pattern = i + 1 < parts.size() ? parts[i + 1] : desc;
        QStringList patterns;
        // Empty entries, as in "a;;b", are dropped, and each pattern is trimmed before its letters
        // are bracketed.
        for (const QString& p : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) patterns << AnyCase(p.trimmed());
        out << desc + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out.join(QStringLiteral(";;"));
}

void QtDialogs::MessageBox(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.exec();
}

void QtDialogs::ShowError(QWidget* parent, const QString& message) {
    // The error box is captioned with the application's name rather than a caption of the caller.
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), message, QMessageBox::Ok, parent);
    box.exec();
}

QString QtDialogs::OpenFile(QWidget* parent, const QString& title, const QString& filter, const QString& default_ext,
                            const QString& initial_name) {
    return Run(parent, QFileDialog::AcceptOpen, title, filter, default_ext, initial_name);
}

QString QtDialogs::SaveFile(QWidget* parent, const QString& title, const QString& filter, const QString& default_ext,
                            const QString& initial_name) {
    return Run(parent, QFileDialog::AcceptSave, title, filter, default_ext, initial_name);
}

} // namespace tolvik
