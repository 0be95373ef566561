// The main window: page "Open Data" (files, latitude, last year, options,
// CALCULATION, SAVE RESULT, CLEAR ALL, CLOSE) and page "Model
// Parametrization" (the 22 parameter bars under their two covering panels).
#pragma once

#include <QString>

#include "model/state.h"
#include "window/dialogs.h"
#include "window/graphform.h"
#include "window/sliders.h"
#include "window/toolkit.h"

namespace tolvik {

// An open or save dialog of the window: its settings.
struct FileDialogSettings {
    QString title;
    QString filter;      // "description|pattern"
    QString default_ext; // ".par" or empty
    QString file_name;   // the last name chosen
};

class TMainform : public tk::TForm, public SliderHost {
    Q_OBJECT
public:
    TMainform(ModelState& state, TGraphform& graphform, Dialogs& dialogs, QWidget* parent = nullptr);
    ~TMainform() override;

    // --- SliderHost: the bars 1 to 21 and 25 and their caption labels.
    int Position(int bar) const override;
    void SetPosition(int bar, int position) override;
    void SetCaption(int bar, const QString& caption) override;
    void SetStatus(const QString& text) override;

    tk::TTrackBar* Bar(int bar) const;          // nullptr for numbers without a bar
    tk::TLabel* CaptionLabel(int bar) const;    // the bar's caption label

    // --- Handlers.
    void Button1Click(); // Browse: parameter file
    void Button2Click(); // Browse: first climate file
    void Button5Click(); // Browse: chronology file
    void Button7Click(); // CALCULATION
    void Button8Click(); // SAVE RESULT
    void Button9Click(); // CLEAR ALL
    void Button10Click(); // CLOSE

    // --- Controls.
    tk::TPageControl* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr; // "Open Data"
    QWidget* TabSheet2 = nullptr; // "Model Parametrization"

    tk::TLabel *Label1 = nullptr, *Label2 = nullptr, *Label5 = nullptr, *Label7 = nullptr, *Label8 = nullptr;
    tk::TEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit5 = nullptr, *Edit7 = nullptr, *Edit8 = nullptr;
    tk::TButton *Button1 = nullptr, *Button2 = nullptr, *Button5 = nullptr;
    tk::TButton *Button7 = nullptr, *Button8 = nullptr, *Button9 = nullptr, *Button10 = nullptr;
    tk::TCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr;
    tk::TMemo* Memo1 = nullptr;

    tk::TTrackBar *TrackBar1 = nullptr, *TrackBar2 = nullptr, *TrackBar3 = nullptr, *TrackBar4 = nullptr,
                  *TrackBar5 = nullptr, *TrackBar6 = nullptr, *TrackBar7 = nullptr, *TrackBar8 = nullptr,
                  *TrackBar9 = nullptr, *TrackBar10 = nullptr, *TrackBar11 = nullptr, *TrackBar12 = nullptr,
                  *TrackBar13 = nullptr, *TrackBar14 = nullptr, *TrackBar15 = nullptr, *TrackBar16 = nullptr,
                  *TrackBar17 = nullptr, *TrackBar18 = nullptr, *TrackBar19 = nullptr, *TrackBar20 = nullptr,
                  *TrackBar21 = nullptr, *TrackBar25 = nullptr;
    tk::TLabel *Label3 = nullptr, *Label4 = nullptr, *Label6 = nullptr, *Label9 = nullptr, *Label10 = nullptr,
               *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr,
               *Label16 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr,
               *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr, *Label24 = nullptr, *Label25 = nullptr,
               *Label26 = nullptr, *Label27 = nullptr, *Label28 = nullptr;
    tk::TPanel *Panel1 = nullptr, *Panel2 = nullptr;

    FileDialogSettings OpenDialog1, OpenDialog2, OpenDialog5, SaveDialog1;

signals:
    // The window was closed (CLOSE or its close box): the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildOpenDataPage();
    void BuildParametrizationPage();
    void Browse(FileDialogSettings& dialog, tk::TEdit* field);
    // The page control's size at which every control of both pages shows.
    QSize ContentExtent() const;

    ModelState& state_;
    TGraphform& graphform_;
    tk::TTrackBar* bars_[26] = {};
    tk::TLabel* captions_[26] = {};
};

// Makes main the window whose closing ends the program's message loop, even
// while the chart window is open (which it closes along).
void EndProgramWithMainWindow(TMainform& main, QWidget& chart);

} // namespace tolvik
