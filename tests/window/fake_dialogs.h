// The desktop program's dialogs and message boxes without a person: every
// box, error report and file dialog is recorded as it was asked, and the
// open and save dialogs answer the name set beforehand ("" is Cancel).
#pragma once

#include <QString>

#include <vector>

#include "window/dialogs.h"

namespace tolvik::testing {

class FakeDialogs : public Dialogs {
public:
    struct Box {
        QString text, caption;
        QWidget* parent;
    };
    struct FileDialog {
        QString title, filter, default_ext;
    };

    // What the next open or save dialog answers.
    QString open_answer, save_answer;

    std::vector<Box> boxes;
    std::vector<QString> errors;
    std::vector<QWidget*> error_parents;
    std::vector<FileDialog> open_dialogs, save_dialogs;

    void MessageBox(QWidget* parent, const QString& text, const QString& caption) override {
        boxes.push_back({text, caption, parent});
    }
    void ShowError(QWidget* parent, const QString& message) override {
        errors.push_back(message);
        error_parents.push_back(parent);
    }
    QString OpenFile(QWidget*, const QString& title, const QString& filter, const QString& default_ext,
                     const QString&) override {
        open_dialogs.push_back({title, filter, default_ext});
        return open_answer;
    }
    QString SaveFile(QWidget*, const QString& title, const QString& filter, const QString& default_ext,
                     const QString&) override {
        save_dialogs.push_back({title, filter, default_ext});
        return save_answer;
    }
};

} // namespace tolvik::testing
