// The main window: its controls, Browse, CLEAR ALL, CLOSE, SAVE RESULT and
// CALCULATION with the real model on generated files, and the bars moved
// after the run.
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <QCheckBox>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "rtl/output_lock.h"
#include "tests/model/run_fixture.h"
#include "window/graphform.h"
#include "window/mainform.h"
#include "window/sliders.h"
#include "fake_dialogs.h"

using namespace tolvik;
namespace tf = tolvik::testing;

namespace {

using tf::FakeDialogs;

struct BarStart {
    int bar, min, max, start, label;
    const char* caption;
};
const BarStart kStarts[22] = {
    {1, 1, 35, 1, 9, "Min temperature T1"},
    {2, 1, 36, 1, 10, "Temperature T2"},
    {3, 1, 37, 1, 11, "Temperature T3"},
    {4, 1, 38, 1, 12, "Maximum temperature T4"},
    {5, 1, 20, 1, 13, "Critical growth rate Vcr"},
    {6, 1, 161, 1, 14, "Temperature sum Tbeg"},
    {7, 0, 80, 1, 15, "Minimum soil moisture for tree growth, relative to saturated soil W1"},
    {8, 4, 40, 4, 16, "Soil moisture W2"},
    {9, 1, 37, 1, 17, "Soil moisture W3"},
    {10, 1, 37, 1, 18, "Soil moisture W4"},
    {11, 0, 10, 1, 19, "the rate of drenage water from soil"},
    {12, 1, 39, 1, 20, "Initial soil moisture W0"},
    {13, 1, 100, 1, 21, "Fraction of precip. penetrating soil (not caught by crown) \xD0\xA1" "1"},
    {14, 1, 401, 1, 22, "First coefficient for calculation of transpiration \xD0\xA1" "2"},
    {15, 0, 200, 1, 23, "Second coefficient for calculation of transpiration \xD0\xA1" "3"},
    {16, 1, 10, 1, 24, "Sum of temperature for start soil melting Tm"},
    {17, 1, 20, 1, 25, "First coefficient of soil melting Sm1"},
    {18, 1, 38, 1, 26, "Second coefficient of soil melting Sm2"},
    {19, 20, 100, 20, 27, "Maximum daily precipitation for saturated soil Pmax"},
    {20, 1, 50, 1, 28, "Rooth depth"},
    {21, 5, 15, 5, 6, "The period of sum temp. to start growth"},
    {25, 0, 40, 40, 3, "Coefficient for solar modification"},
};

bool AnyFlag(const ModelState& s) {
    for (const TunedParameter& t : kTunedParameters)
        if (s.*t.flag) return true;
    return false;
}

std::vector<int> Positions(const TMainform& w) {
    std::vector<int> out;
    for (const TunedParameter& t : kTunedParameters) out.push_back(w.Position(t.bar));
    return out;
}

QColor Colour(QLabel* label) { return label->palette().color(QPalette::WindowText); }

// A window on a fresh state, with the files of a three-year site in a fresh
// temporary folder.
struct MainformTest : ::testing::Test {
    tf::TempFolder dir;
    tf::WorkingFolder cwd{dir.path()};
    tf::SeparatorGuard separator;
    ModelState state;
    FakeDialogs dialogs;
    TGraphform graph{state, dialogs};
    TMainform form{state, graph, dialogs};

    std::string par, cli, crn;

    void SetUp() override { WriteSite(tf::Parameters()); }

    void WriteSite(const tf::Parameters& p, const std::string& name = "site.par") {
        par = dir.str() + name;
        cli = dir.str() + "clim/birch1990.cli";
        crn = dir.str() + "birch.crn";
        tf::write_file(par, tf::parameter_text(p));
        tf::write_climate(dir.path() / "clim", "birch", 1990, 1992);
        tf::write_file(crn, tf::chronology_text(1985, 1995));
    }

    void Fill(const std::string& p, const std::string& c, const std::string& r, const char* lat, const char* last) {
        form.Edit1->SetText(QString::fromStdString(p));
        form.Edit2->SetText(QString::fromStdString(c));
        form.Edit5->SetText(QString::fromStdString(r));
        form.Edit7->SetText(lat);
        form.Edit8->SetText(last);
    }
    void FillSite() { Fill(par, cli, crn, "60.5", "1992"); }
};

TEST_F(MainformTest, WindowAsBuilt) {
    EXPECT_EQ(form.windowTitle(), "Tolvik-Brimlet V 1.362");
    EXPECT_EQ(form.size(), QSize(1082, 719));
    EXPECT_EQ(form.PageControl1->count(), 2);
    EXPECT_EQ(form.PageControl1->tabText(0), "Open Data");
    EXPECT_EQ(form.PageControl1->tabText(1), "Model Parametrization");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);

    // Fields empty, boxes clear, the open-data controls where the user expects them.
    for (tk::TEdit* e : {form.Edit1, form.Edit2, form.Edit5, form.Edit7, form.Edit8}) EXPECT_TRUE(e->Text().isEmpty());
    EXPECT_FALSE(form.CheckBox1->Checked());
    EXPECT_FALSE(form.CheckBox2->Checked());
    EXPECT_EQ(form.Button7->text(), "CALCULATION");
    EXPECT_EQ(form.Button7->geometry(), QRect(493, 48, 155, 77));
    EXPECT_EQ(form.Edit1->geometry(), QRect(20, 40, 181, 23));
    EXPECT_EQ(form.Memo1->geometry(), QRect(329, 301, 551, 250));
    EXPECT_EQ(form.Memo1->toPlainText().split('\n').size(), 11);
    EXPECT_EQ(form.Label1->Caption(), "File of Paramteres (e.g. grrt50.par)");

    // Tab order of the page "Open Data".
    std::vector<QWidget*> order = {form.Edit1,   form.Button1, form.Edit2,  form.Button2,   form.Edit5,
                                   form.Button5, form.Edit7,   form.Edit8,  form.CheckBox1, form.Button7,
                                   form.Button8, form.Button9, form.Button10, form.CheckBox2, form.Memo1};
    for (size_t i = 1; i < order.size(); ++i) {
        QWidget* next = order[i - 1]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus || next->parentWidget() != form.TabSheet1) next = next->nextInFocusChain();
        EXPECT_EQ(next, order[i]) << "after tab stop " << i - 1;
    }

    // The bars: range, start position, caption label; nothing ran while building.
    for (const BarStart& b : kStarts) {
        tk::TTrackBar* bar = form.Bar(b.bar);
        ASSERT_NE(bar, nullptr) << b.bar;
        EXPECT_EQ(bar->minimum(), b.min) << b.bar;
        EXPECT_EQ(bar->maximum(), b.max) << b.bar;
        EXPECT_EQ(bar->Position(), b.start) << b.bar;
        EXPECT_EQ(bar->height(), 25);
        EXPECT_EQ(form.CaptionLabel(b.bar)->Caption(), QString::fromUtf8(b.caption)) << b.bar;
        EXPECT_EQ(form.CaptionLabel(b.bar)->objectName(), QString()); // plain label, no decoration
        EXPECT_TRUE(tk::IsCovered(bar)) << b.bar;
    }
    EXPECT_EQ(form.CaptionLabel(10), form.Label18);
    EXPECT_EQ(form.CaptionLabel(21), form.Label6);
    EXPECT_EQ(form.CaptionLabel(25), form.Label3);
    EXPECT_EQ(form.Bar(22), nullptr);
    EXPECT_FALSE(AnyFlag(state));
    EXPECT_EQ(form.Label4->Caption(), "Last changed paramereter is");

    // Both panels cover the page at start; the first shows its caption only.
    EXPECT_TRUE(form.Panel1->Covering());
    EXPECT_TRUE(form.Panel2->Covering());
    EXPECT_EQ(form.Panel2->Caption(), "Model Parametrization");
    EXPECT_EQ(form.Panel1->geometry(), QRect(16, 600, 448, 280));

    EXPECT_EQ(form.OpenDialog1.filter, "text file|*.par");
    EXPECT_EQ(form.OpenDialog2.filter, "text file|*.Cli");
    EXPECT_EQ(form.OpenDialog5.filter, "*.CRN|*.CRN");
    EXPECT_EQ(form.SaveDialog1.title, "Save Grrt file as");
    EXPECT_EQ(form.SaveDialog1.default_ext, ".par");
    EXPECT_EQ(form.SaveDialog1.filter, "text file *.par|*.par");
}

// Every control of both pages where the window description puts it.
TEST_F(MainformTest, EveryControlAtItsPlace) {
    struct Place { QWidget* w; QRect rect; };
    const Place placed[] = {
        {form.Edit1, {20, 40, 181, 23}},     {form.Button1, {228, 40, 75, 25}},   {form.Edit2, {20, 104, 181, 23}},
        {form.Button2, {228, 104, 75, 25}},  {form.Edit5, {20, 168, 181, 23}},    {form.Button5, {228, 166, 75, 25}},
        {form.Edit7, {20, 240, 124, 23}},    {form.Edit8, {20, 312, 124, 23}},    {form.Button7, {493, 48, 155, 77}},
        {form.Button8, {704, 50, 155, 77}},  {form.Button9, {493, 152, 155, 77}}, {form.Button10, {704, 152, 155, 77}},
        {form.Memo1, {329, 301, 551, 250}},  {form.Panel1, {16, 600, 448, 280}},
    };
    for (const Place& p : placed) EXPECT_EQ(p.w->geometry(), p.rect) << p.w->metaObject()->className();
    // Labels and check boxes size themselves to their captions: their corner.
    struct Corner { QWidget* w; QPoint at; const char* caption; };
    const Corner corners[] = {
        {form.Label1, {20, 16}, "File of Paramteres (e.g. grrt50.par)"},
        {form.Label2, {20, 80}, "File of Climatic Data (e.g. ***.Cli)"},
        {form.Label5, {20, 144}, "File of Initial Tree Data (e.g. ***.CRN)"},
        {form.Label7, {20, 208}, "Latitude (**.**)"},
        {form.Label8, {20, 280}, "Year of Ending of Calculation"},
        {form.CheckBox1, {20, 384}, "Soil Melting"},
        {form.CheckBox2, {20, 424}, "Mean of total integral growth rates"},
        {form.Label4, {192, 20}, "Last changed paramereter is"},
    };
    for (const Corner& c : corners) {
        EXPECT_EQ(c.w->pos(), c.at) << c.caption;
        auto* label = qobject_cast<QLabel*>(c.w);
        auto* box = qobject_cast<QCheckBox*>(c.w);
        EXPECT_EQ(label ? label->text() : box->text(), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(form.Button1->text(), "Browse");
    EXPECT_EQ(form.Button8->text(), "SAVE RESULT");
    EXPECT_EQ(form.Button9->text(), "CLEAR ALL");
    EXPECT_EQ(form.Button10->text(), "CLOSE");
    EXPECT_EQ(form.Panel1->Caption(), "Soil Melting");
    EXPECT_EQ(form.pos(), QPoint(531, 117));

    struct BarPlace { int bar; QRect rect; QPoint label; };
    const BarPlace bars[] = {
        {1, {27, 96, 210, 25}, {27, 72}},     {2, {24, 160, 210, 25}, {28, 136}},   {3, {27, 224, 210, 25}, {28, 200}},
        {4, {24, 288, 210, 25}, {28, 261}},   {5, {24, 352, 210, 25}, {28, 328}},   {6, {28, 416, 436, 25}, {28, 392}},
        {7, {252, 96, 330, 25}, {248, 72}},   {8, {252, 160, 332, 25}, {252, 136}}, {9, {252, 224, 332, 25}, {252, 200}},
        {10, {252, 288, 330, 25}, {252, 261}}, {11, {688, 160, 274, 25}, {688, 136}}, {12, {688, 224, 274, 25}, {688, 200}},
        {13, {472, 352, 548, 25}, {491, 328}}, {14, {472, 416, 548, 25}, {491, 392}}, {15, {472, 472, 548, 25}, {491, 454}},
        {16, {28, 624, 210, 25}, {28, 600}},  {17, {28, 688, 210, 25}, {28, 664}},  {18, {36, 752, 197, 25}, {28, 728}},
        {19, {688, 96, 274, 25}, {688, 72}},  {20, {688, 288, 274, 25}, {688, 261}}, {21, {252, 352, 210, 25}, {252, 326}},
        {25, {28, 824, 436, 25}, {28, 800}},
    };
    for (const BarPlace& b : bars) {
        EXPECT_EQ(form.Bar(b.bar)->geometry(), b.rect) << "bar " << b.bar;
        EXPECT_EQ(form.Bar(b.bar)->orientation(), Qt::Horizontal) << "bar " << b.bar;
        EXPECT_EQ(form.CaptionLabel(b.bar)->pos(), b.label) << "bar " << b.bar;
    }
}

// What the user reads: no caption runs into a neighbouring control, even
// with the longest value texts the bars write, and the notice shows its 11
// lines in full.
TEST_F(MainformTest, CaptionsStayClearOfTheirNeighboursAndTheNoticeShowsInFull) {
    Fill(par, cli, crn, "60.5", "1992");
    form.Button7Click(); // uncovers the page
    for (const TunedParameter& t : kTunedParameters) {
        QString longest;
        int widest = -1;
        for (int p = t.min; p <= t.max; ++p) {
            // The caption with the position's value also in the parentheses.
            ModelState probe;
            probe.*t.previous = BarValue(t, p);
            const QString caption = SliderCaption(probe, t.bar, p);
            const int w = form.CaptionLabel(t.bar)->fontMetrics().horizontalAdvance(caption);
            if (w > widest) widest = w, longest = caption;
        }
        form.SetCaption(t.bar, longest);
    }
    form.SetStatus(QString::fromUtf8(TunedParameterOfBar(20).status));
    std::vector<QWidget*> page2;
    for (const TunedParameter& t : kTunedParameters)
        page2.push_back(form.Bar(t.bar)), page2.push_back(form.CaptionLabel(t.bar));
    page2.push_back(form.Label4);
    std::vector<QWidget*> page1 = {form.Label1, form.Label2, form.Label5, form.Label7, form.Label8,
                                   form.Edit1,  form.Edit2,  form.Edit5,  form.Edit7,  form.Edit8,
                                   form.Button1, form.Button2, form.Button5, form.Button7, form.Button8,
                                   form.Button9, form.Button10, form.CheckBox1, form.CheckBox2, form.Memo1};
    for (const auto* page : {&page1, &page2})
        for (size_t i = 0; i < page->size(); ++i)
            for (size_t j = i + 1; j < page->size(); ++j) {
                QWidget* a = (*page)[i];
                QWidget* b = (*page)[j];
                EXPECT_FALSE(a->geometry().intersects(b->geometry()))
                    << a->metaObject()->className() << " " << a->property("text").toString().toStdString() << " and "
                    << b->metaObject()->className() << " " << b->property("text").toString().toStdString();
            }
    // Every caption of the second page stays inside the page's width.
    for (const TunedParameter& t : kTunedParameters)
        EXPECT_LE(form.CaptionLabel(t.bar)->geometry().right(), 1074) << "bar " << t.bar;

    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.Memo1->document()->blockCount(), 11);
    for (QTextBlock b = form.Memo1->document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
    EXPECT_EQ(form.Memo1->verticalScrollBar()->maximum(), 0);
}

TEST_F(MainformTest, TypingRightAfterStartUpGoesIntoTheFirstField) {
    // Shown as the program shows it at start; no click before the keys.
    form.show();
    QApplication::processEvents();
    ASSERT_TRUE(form.isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), form.Edit1);
    for (char c : std::string("site.par")) QTest::keyClick(form.windowHandle(), c);
    EXPECT_EQ(form.Edit1->Text(), "site.par");
    // Tab goes on in the page's order: Browse, then the climate field.
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
    QTest::keyClick(form.windowHandle(), 'x');
    EXPECT_EQ(form.Edit2->Text(), "x");
    EXPECT_EQ(form.Edit1->Text(), "site.par");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
}

TEST_F(MainformTest, EveryBoxOpensOverTheMainWindow) {
    // Every action starts in the main window (its buttons, its bars), so every
    // box opens over it, wherever the chart window is.
    form.show();
    struct Case {
        const char* action;
        std::function<void()> act;
        bool error_report;
    };
    const Case cases[] = {
        {"SAVE RESULT before a run", [&] { form.Button8->Click(); }, false},
        {"unreadable parameter file, chart window hidden",
         [&] {
             Fill(dir.str() + "missing.par", cli, crn, "60.5", "1992");
             form.Button7->Click();
         },
         false},
        {"latitude that is not a number",
         [&] {
             Fill(par, cli, crn, "north", "1992");
             form.Button7->Click();
         },
         true},
        {"unreadable parameter file, chart window shown",
         [&] {
             FillSite();
             form.Button7->Click();
             ASSERT_TRUE(graph.isVisible());
             Fill(dir.str() + "missing.par", cli, crn, "60.5", "1992");
             form.Button7->Click();
         },
         false},
        {"release of a bar rerunning an unreadable parameter file",
         [&] { QTest::keyClick(form.TrackBar10, Qt::Key_Shift); }, false},
    };
    for (const Case& c : cases) {
        const size_t boxes = dialogs.boxes.size(), errors = dialogs.errors.size();
        c.act();
        if (c.error_report) {
            ASSERT_EQ(dialogs.errors.size(), errors + 1) << c.action;
            EXPECT_EQ(dialogs.error_parents.back(), &form) << c.action;
        } else {
            ASSERT_EQ(dialogs.boxes.size(), boxes + 1) << c.action;
            EXPECT_EQ(dialogs.boxes.back().parent, &form) << c.action;
        }
    }
    EXPECT_EQ(dialogs.errors.size(), 1u);
}

TEST_F(MainformTest, BrowseFillsItsFieldOnlyWhenAFileIsChosen) {
    struct Case {
        tk::TButton* button;
        tk::TEdit* field;
        const char* filter;
    };
    const Case cases[] = {{form.Button1, form.Edit1, "text file|*.par"},
                          {form.Button2, form.Edit2, "text file|*.Cli"},
                          {form.Button5, form.Edit5, "*.CRN|*.CRN"}};
    for (const Case& c : cases) {
        c.field->SetText("typed");
        dialogs.open_answer = "";
        c.button->Click();
        EXPECT_EQ(c.field->Text(), "typed");
        dialogs.open_answer = "/data/sites/birch1990.cli";
        c.button->Click();
        EXPECT_EQ(c.field->Text(), "/data/sites/birch1990.cli");
        ASSERT_EQ(dialogs.open_dialogs.size(), 2u);
        EXPECT_EQ(dialogs.open_dialogs[0].filter, c.filter);
        dialogs.open_dialogs.clear();
    }
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MainformTest, AllFieldsEmptyRunsNothingButUncoversThePage) {
    for (bool soil : {false, true}) {
        ModelState fresh;
        state = fresh;
        state.OLD_COEF = 0.5;
        state.OLD_SYNCH = 60;
        state.OLD_RMSE = 0.2;
        form.CheckBox1->setChecked(soil);
        form.CheckBox2->setChecked(true);
        const std::vector<int> before = Positions(form);
        form.Button7->Click();
        EXPECT_EQ(state.K1, soil ? 1 : 0);
        EXPECT_EQ(state.MEAN_RATES, 1);
        EXPECT_FALSE(form.Panel2->Covering());
        EXPECT_EQ(form.Panel1->Covering(), !soil);
        EXPECT_FALSE(tk::IsCovered(form.TrackBar10));
        EXPECT_EQ(tk::IsCovered(form.TrackBar16), !soil);
        // Nothing ran: previous statistics, stored texts, bars as they were.
        EXPECT_EQ(state.OLD_COEF, 0.5);
        EXPECT_EQ(state.OLD_SYNCH, 60);
        EXPECT_EQ(state.OLD_RMSE, 0.2);
        EXPECT_EQ(state.completed_runs, 0);
        EXPECT_EQ(Positions(form), before);
        EXPECT_FALSE(AnyFlag(state));
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_TRUE(dialogs.boxes.empty());
    }
    // Clearing the box later sets K1 to 0 but covers nothing again.
    form.CheckBox1->setChecked(false);
    form.Button7->Click();
    EXPECT_EQ(state.K1, 0);
    EXPECT_FALSE(form.Panel1->Covering());
}

TEST_F(MainformTest, OneBlankFieldIsEnoughToRunAndItsErrorIsReported) {
    // A latitude of one blank: the run starts, stores the texts, then fails at
    // the latitude. The error is shown, the window goes on, no bar moves.
    state.OLD_COEF = 0.5;
    form.Edit7->SetText(" ");
    const std::vector<int> before = Positions(form);
    form.Button7->Click();
    EXPECT_EQ(state.EDIT7TEXT, " ");
    EXPECT_EQ(state.OLD_COEF, 0);
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(dialogs.errors[0], "\" \" is an invalid float");
    EXPECT_EQ(Positions(form), before);
    EXPECT_FALSE(AnyFlag(state));
    EXPECT_FALSE(form.Panel2->Covering());
}

TEST_F(MainformTest, ErrorAfterTheParametersWereInForceLeavesTheBarsUnmoved) {
    // The result folder cannot be made (a file stands in its place), so the
    // run fails at the daily table of its first year, after it has written
    // the values in force into the slider values.
    tf::Parameters p;
    p.P[22] = 100;
    WriteSite(p);
    tf::write_file(dir.path() / "site result", "not a folder");
    FillSite();
    form.Button7->Click();
    ASSERT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(state.P22_TB, 100); // the file's Tg, written back by the run
    EXPECT_EQ(form.TrackBar6->Position(), 1);
    for (const BarStart& b : kStarts) EXPECT_EQ(form.Position(b.bar), b.start) << b.bar;
    EXPECT_FALSE(AnyFlag(state));
    EXPECT_EQ(form.Label14->Caption(), "Temperature sum Tbeg");

    // The window is still usable: the same files run once the folder can be made.
    std::filesystem::remove(dir.path() / "site result");
    form.Button7->Click();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(form.TrackBar6->Position(), 61);
}

// Inputs a mistaken or hostile user may give: CALCULATION shows one box,
// writes over no input and leaves no yearly table; the window then runs
// sound files as before.
TEST_F(MainformTest, UnsafeInputsShowOneBoxAndTheWindowGoesOn) {
    alarm(120); // a FIFO that is waited on ends this program instead of hanging the suite
    const std::string yearly = dir.str() + "site result/birch 1990 - 1992.dat";
    const auto to_fifo = [](const std::string& file) {
        std::filesystem::remove(file);
        ASSERT_EQ(mkfifo(file.c_str(), 0644), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> prepare; // after the fields are filled with the site's files
        QString shown;                 // the error box's message, or the model's message box
        bool message_box = false;
    };
    const std::vector<Case> cases = {
        {"the chronology under the yearly table's name",
         [&] {
             std::filesystem::create_directories(dir.path() / "site result");
             std::filesystem::rename(crn, yearly);
             form.Edit5->SetText(QString::fromStdString(yearly));
         },
         QString::fromStdString("The yearly table \"" + yearly + "\" is the same file as the chronology file \"" + yearly +
                                "\" of this run: the run stops without writing over it")},
        {"a NUL byte in the chronology's name",
         [&] { form.Edit5->SetText(QString::fromStdString(crn + std::string(1, '\0') + "junk")); }, "Invalid filename"},
        {"the chronology saved as UTF-16",
         [&] {
             std::string utf16 = "\xff\xfe";
             for (char c : tf::read_file(crn)) utf16 += std::string{c, '\0'};
             tf::write_file(crn, utf16);
         },
         "Invalid input"},
        {"the chronology a FIFO", [&] { to_fifo(crn); }, "Access denied"},
        {"the parameter file a FIFO", [&] { to_fifo(par); },
         QString::fromStdString("Error reading! File of Parametres" + par + " check file please"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir.path() / "site result");
        std::filesystem::remove(par);
        std::filesystem::remove(crn);
        WriteSite(tf::Parameters());
        FillSite();
        c.prepare();
        std::vector<std::pair<std::string, std::string>> inputs;
        for (const std::string& name : {par, crn, yearly, cli, dir.str() + "clim/birch1992.cli"})
            if (std::filesystem::is_regular_file(name)) inputs.emplace_back(name, tf::read_file(name));
        dialogs.errors.clear();
        dialogs.boxes.clear();
        const int runs = state.completed_runs;

        form.Button7->Click();
        if (c.message_box) {
            EXPECT_TRUE(dialogs.errors.empty());
            ASSERT_EQ(dialogs.boxes.size(), 1u);
            EXPECT_EQ(dialogs.boxes[0].text, c.shown);
        } else {
            EXPECT_TRUE(dialogs.boxes.empty());
            ASSERT_EQ(dialogs.errors.size(), 1u);
            EXPECT_EQ(dialogs.errors[0], c.shown);
        }
        EXPECT_EQ(state.completed_runs, runs);
        bool yearly_is_input = false;
        for (const auto& [name, text] : inputs) {
            EXPECT_EQ(tf::read_file(name), text) << name;
            yearly_is_input = yearly_is_input || name == yearly;
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "site result/birch rate 1990 - 1992.dat"));
        if (!yearly_is_input) {
            EXPECT_FALSE(std::filesystem::exists(yearly));
        }

        // The window goes on: sound files run.
        std::filesystem::remove(par);
        std::filesystem::remove(crn);
        WriteSite(tf::Parameters());
        FillSite();
        dialogs.errors.clear();
        dialogs.boxes.clear();
        form.Button7->Click();
        EXPECT_TRUE(dialogs.errors.empty());
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(state.completed_runs, runs + 1);
    }
    alarm(0);
}

// Another run writing the same tables (here the test holds them as a run
// does): CALCULATION shows one box naming the table, writes nothing, and
// the window runs again once the other run is over.
TEST_F(MainformTest, TablesHeldByAnotherRunShowOneBoxAndTheWindowGoesOn) {
    const std::string result = dir.str() + "site result/";
    const std::string daily = result + "birch rate 1990 - 1992.dat", yearly = result + "birch 1990 - 1992.dat";
    FillSite();
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    const std::string daily_text = tf::read_file(daily), yearly_text = tf::read_file(yearly);
    const int runs = state.completed_runs;
    {
        const rtl::OutputLock other({daily, yearly});
        ASSERT_EQ(other.outcome(), rtl::OutputLock::Outcome::held);
        form.Button7->Click();
        ASSERT_EQ(dialogs.errors.size(), 1u);
        EXPECT_EQ(dialogs.errors[0], QString::fromStdString("Another run is writing the daily table \"" + daily +
                                                            "\" now: this run stops without writing to it"));
        EXPECT_TRUE(dialogs.boxes.empty());
        EXPECT_EQ(state.completed_runs, runs);
        EXPECT_TRUE(tf::read_file(daily) == daily_text);
        EXPECT_EQ(tf::read_file(yearly), yearly_text);
    }
    std::filesystem::remove(daily); // made again by the next run
    form.Button7->Click();
    EXPECT_EQ(dialogs.errors.size(), 1u);
    EXPECT_EQ(state.completed_runs, runs + 1);
    EXPECT_TRUE(tf::read_file(daily) == daily_text);
}

TEST_F(MainformTest, UnreadableParameterFileLeavesTheBarsAndFlagsAlone) {
    // The run shows its message and puts nothing in force; moving the bars
    // from the untouched slider values (all 0) would put W1 = 0 and a solar
    // coefficient of 0.6 in force for every later run.
    Fill(dir.str() + "missing.par", cli, crn, "60.5", "1992");
    form.Button7->Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QString::fromStdString("Error reading! File of Parametres" + dir.str() + "missing.par check file please"));
    EXPECT_EQ(dialogs.boxes[0].caption, QString::fromUtf8("\xD0\x92\xD0\xBD\xD0\xB8\xD0\xBC\xD0\xB0\xD0\xBD\xD0\xB8\xD0\xB5"));
    EXPECT_TRUE(dialogs.errors.empty());
    for (const BarStart& b : kStarts) EXPECT_EQ(form.Position(b.bar), b.start) << b.bar;
    EXPECT_FALSE(AnyFlag(state));
    EXPECT_FALSE(state.SOLARMOD_TB_L);
    EXPECT_FALSE(state.P17_TB_L);
}

struct SyncCase {
    const char* name;
    // parameter cells to change: P index and value
    std::vector<std::pair<int, double>> cells;
    // expected bar positions and flags after CALCULATION
    std::vector<std::pair<int, int>> positions;
    std::vector<int> flagged, clear;
};

TEST_F(MainformTest, CalculationMovesEveryBarToTheValueInForce) {
    const SyncCase cases[] = {
        {"examples",
         {{1, 5.5}, {2, 12}, {3, 22}, {4, 30}, {16, 0.29}, {17, 0.0333}, {22, 100}, {5, 0.55}, {13, 1020},
          {31, 1.0}, {18, 0.1}, {11, 60}},
         {{1, 5}, {2, 12}, {3, 22}, {4, 30}, {13, 29}, {7, 13}, {6, 61}, {10, 11}, {20, 20}, {25, 40}, {8, 4},
          {19, 60}},
         {1, 2, 3, 4, 13, 7, 6, 10, 20, 19},
         {25, 8}},
        // T2 to T4 below T1: each bar is raised one above its lower neighbour
        // by its own change handler, nested in the setting.
        {"temperatures out of order",
         {{1, 10}, {2, 5}, {3, 5}, {4, 5}, {22, 40}, {31, 0.6}},
         {{1, 10}, {2, 11}, {3, 12}, {4, 13}, {6, 1}, {25, 0}},
         {1, 2, 3, 4, 25},
         {6}},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelState fresh;
        FakeDialogs quiet;
        TGraphform g(fresh, quiet);
        TMainform w(fresh, g, quiet);
        tf::Parameters p;
        for (auto [cell, value] : c.cells) p.P[cell] = value;
        WriteSite(p, std::string(c.name) + ".par");
        w.Edit1->SetText(QString::fromStdString(par));
        w.Edit2->SetText(QString::fromStdString(cli));
        w.Edit5->SetText(QString::fromStdString(crn));
        w.Edit7->SetText("60.5");
        w.Edit8->SetText("1992");
        w.Button7->Click();
        ASSERT_TRUE(quiet.errors.empty()) << quiet.errors[0].toStdString();
        EXPECT_EQ(fresh.completed_runs, 1);
        for (auto [bar, pos] : c.positions) EXPECT_EQ(w.Position(bar), pos) << "bar " << bar;
        for (int bar : c.flagged) EXPECT_TRUE(fresh.*TunedParameterOfBar(bar).flag) << "bar " << bar;
        for (int bar : c.clear) EXPECT_FALSE(fresh.*TunedParameterOfBar(bar).flag) << "bar " << bar;
        // Every bar stands where its value in force puts it (clamped).
        for (const TunedParameter& t : kTunedParameters) {
            const int expected = std::clamp(BarPosition(t, fresh.*t.value), t.min, t.max);
            if (t.bar >= 2 && t.bar <= 4) continue; // raised above their neighbours
            EXPECT_EQ(w.Position(t.bar), expected) << "bar " << t.bar;
        }
    }
}

TEST_F(MainformTest, MovedBarsCarryTheirCaptionAndTheNextRunUsesTheirValues) {
    tf::Parameters p;
    p.P[5] = 0.55; // W4
    p.P[1] = 5.5;  // T1: the bar can only stand at 5
    p.P[2] = 12;
    WriteSite(p);
    FillSite();
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(form.Label18->Caption(), "Soil moisture W4 0.55 (0.55)");
    EXPECT_EQ(form.Label9->Caption(), "Min temperature T1 5 (5.5)");
    EXPECT_EQ(state.P1_TB, 5);
    EXPECT_TRUE(state.P1_TB_L);

    // A second CALCULATION runs with the bars' values in force.
    form.Button7->Click();
    EXPECT_EQ(state.P_RES[1], 5);
    EXPECT_EQ(state.P1_TB_PREV, 5);
    EXPECT_EQ(form.TrackBar1->Position(), 5);
}

TEST_F(MainformTest, SecondCalculationColoursTheStatisticsAgainstZero) {
    FillSite();
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    ASSERT_GT(state.SYNCH, 0);
    ASSERT_GT(state.RMSE_COEF, 0);
    // The same run again: against the first run's values all three labels
    // would be black; against 0, Glk is better (green) and RMSE worse (red).
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(Colour(graph.StatLabel(2)), QColor(0, 128, 0));
    EXPECT_EQ(Colour(graph.StatLabel(3)), QColor(255, 0, 0));
    EXPECT_EQ(state.OLD_SYNCH, state.SYNCH);
}

TEST_F(MainformTest, ClearAllEmptiesTheFieldsOnly) {
    FillSite();
    form.CheckBox1->setChecked(true);
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    const std::vector<int> positions = Positions(form);
    form.Button9->Click();
    for (tk::TEdit* e : {form.Edit1, form.Edit2, form.Edit5, form.Edit7, form.Edit8}) EXPECT_TRUE(e->Text().isEmpty());
    EXPECT_TRUE(form.CheckBox1->Checked());
    EXPECT_EQ(Positions(form), positions);
    EXPECT_EQ(state.EDIT1TEXT, par);
    EXPECT_EQ(state.EDIT2TEXT, cli);
    EXPECT_EQ(state.EDIT5TEXT, crn);
    EXPECT_EQ(state.EDIT7TEXT, "60.5");
    EXPECT_EQ(state.EDIT8TEXT, "1992");

    // A release reruns the stored texts.
    const int runs = state.completed_runs;
    QTest::mouseClick(form.TrackBar10, Qt::LeftButton, Qt::NoModifier,
                      QPoint(form.TrackBar10->width() - 2, form.TrackBar10->height() / 2));
    EXPECT_TRUE(dialogs.errors.empty());
    EXPECT_EQ(state.completed_runs, runs + 1);
}

TEST_F(MainformTest, BarEventsReachTheSliderHandlers) {
    FillSite();
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    form.show();
    const int runs = state.completed_runs;
    // A key that moves the bar: the caption follows at once, the rerun comes
    // with the release and names the parameter.
    const int w4 = form.TrackBar10->Position();
    form.TrackBar10->setFocus();
    QTest::keyClick(form.TrackBar10, Qt::Key_Right);
    EXPECT_EQ(form.TrackBar10->Position(), w4 + 1);
    EXPECT_TRUE(form.Label18->Caption().startsWith("Soil moisture W4 "));
    EXPECT_EQ(state.completed_runs, runs + 1);
    EXPECT_EQ(form.Label4->Caption(), "Last changed paramereter is W4");
    // A bar set from code to the position it has runs nothing.
    const QString caption = form.Label18->Caption();
    const bool flag = state.P5_TB_L;
    form.SetPosition(10, form.TrackBar10->Position());
    EXPECT_EQ(form.Label18->Caption(), caption);
    EXPECT_EQ(state.P5_TB_L, flag);
    // A release of the period bar writes its own status text.
    form.TrackBar21->setFocus();
    QTest::keyClick(form.TrackBar21, Qt::Key_Shift);
    EXPECT_EQ(state.completed_runs, runs + 2);
    EXPECT_EQ(form.Label4->Caption(), "The period of sum temp. to start growth");
    EXPECT_TRUE(dialogs.errors.empty());
}

TEST_F(MainformTest, SaveResultAsksForTheTargetAndCloseEndsTheWindow) {
    FillSite();
    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty());
    form.Button8->Click();
    ASSERT_EQ(dialogs.save_dialogs.size(), 1u);
    EXPECT_EQ(dialogs.save_dialogs[0].title, "Save Grrt file as");

    // CLOSE ends the message loop although the chart window is open.
    EXPECT_TRUE(graph.isVisible()); // shown by the run's charts
    form.show();
    EndProgramWithMainWindow(form, graph);
    QSignalSpy closed(&form, &TMainform::Closed);
    bool timed_out = false;
    QTimer::singleShot(0, &form, [this] { form.Button10->Click(); });
    QTimer::singleShot(5000, qApp, [&] {
        timed_out = true;
        QApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(graph.isVisible());
}

TEST_F(MainformTest, TheCloseBoxEndsTheProgramToo) {
    form.show();
    graph.show();
    EndProgramWithMainWindow(form, graph);
    bool timed_out = false;
    QTimer::singleShot(0, &form, [this] { form.close(); });
    QTimer::singleShot(5000, qApp, [&] {
        timed_out = true;
        QApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timed_out);
}

// The README's walk-through of a first CALCULATION on the shipped example
// (section "Desktop program", between its two markers): what to give under
// which caption, the three labels, where the tables land and the yearly
// table as the README shows them.
struct ReadmeExample {
    bool complete = false;
    std::vector<std::pair<std::string, std::string>> rows; // caption, what to give; backticks taken off
    std::string prose;                                     // the rest of the text, lines joined by blanks
    std::vector<std::string> table;                        // the lines of the code block

    // The text in backticks right after `word` and a blank, as in "R `0.621`".
    std::string After(const std::string& word) const {
        const std::string key = " " + word + " `";
        const std::size_t at = prose.find(key);
        if (at == std::string::npos) return "(no \"" + word + " `...`\" in the walk-through)";
        const std::size_t start = at + key.size();
        return prose.substr(start, prose.find('`', start) - start);
    }
};

std::string Unquoted(std::string cell) {
    while (!cell.empty() && cell.front() == ' ') cell.erase(0, 1);
    while (!cell.empty() && cell.back() == ' ') cell.pop_back();
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') cell = cell.substr(1, cell.size() - 2);
    return cell;
}

ReadmeExample ReadReadmeExample() {
    ReadmeExample ex;
    std::string text = tf::read_file(std::filesystem::path(TOLVIK_SOURCE_DIR) / "README.md");
    enum { Before, Marker, Inside, Code } where = Before;
    std::size_t start = 0;
    while (start < text.size() && !ex.complete) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        switch (where) {
        case Before:
            if (line.rfind("<!-- Example run:", 0) == 0) where = Marker;
            break;
        case Marker: // the rest of the opening comment
            if (line.size() >= 3 && line.compare(line.size() - 3, 3, "-->") == 0) where = Inside;
            break;
        case Inside:
            if (line.rfind("<!-- End of the example run.", 0) == 0) {
                ex.complete = true;
            } else if (line == "```") {
                where = Code;
            } else if (line.rfind("| `", 0) == 0) {
                const std::size_t bar = line.find(" | ", 1);
                ex.rows.emplace_back(Unquoted(line.substr(1, bar - 1)),
                                     Unquoted(line.substr(bar + 3, line.rfind('|') - bar - 3)));
            } else {
                ex.prose += " " + line;
            }
            break;
        case Code:
            if (line == "```")
                where = Inside;
            else
                ex.table.push_back(line);
            break;
        }
    }
    return ex;
}

// A new user's first run: the shipped example opened from the repository
// root exactly as the README says, in the real main window. The labels and
// the yearly table are what the README shows, the tables land where it says,
// and the numbers are the console's on the same case.
TEST_F(MainformTest, TheReadmesExampleRunShowsWhatTheReadmeSays) {
    namespace fs = std::filesystem;
    const ReadmeExample ex = ReadReadmeExample();
    ASSERT_TRUE(ex.complete) << "README.md lacks the marked example run";

    // The working folder stands for the repository root: examples/site as
    // shipped, without the tables of an earlier run.
    const fs::path source = fs::path(TOLVIK_SOURCE_DIR);
    fs::create_directories(dir.path() / "examples");
    fs::copy(source / "examples" / "site", dir.path() / "examples" / "site", fs::copy_options::recursive);
    fs::remove_all(dir.path() / "examples" / "site" / "spruce result");
    fs::remove_all(dir.path() / "examples" / "site" / "parameters new result");

    // Every field and box the README names, found by its caption in the window.
    EXPECT_EQ(ex.rows.size(), 7u);
    auto given = [&ex](const QString& caption) -> std::string {
        for (const auto& [c, value] : ex.rows)
            if (c == caption.toStdString()) return value;
        ADD_FAILURE() << "the walk-through gives nothing for " << caption.toStdString();
        return {};
    };
    const std::pair<tk::TLabel*, tk::TEdit*> fields[] = {
        {form.Label1, form.Edit1}, {form.Label2, form.Edit2}, {form.Label5, form.Edit5},
        {form.Label7, form.Edit7}, {form.Label8, form.Edit8}};
    for (const auto& [label, field] : fields) field->SetText(QString::fromStdString(given(label->Caption())));
    for (tk::TCheckBox* box : {form.CheckBox1, form.CheckBox2}) {
        const std::string state_given = given(box->text());
        ASSERT_TRUE(state_given == "clear" || state_given == "ticked") << state_given;
        box->setChecked(state_given == "ticked");
    }
    EXPECT_EQ(form.Edit7->Text(), "62.5");
    EXPECT_EQ(form.Edit8->Text(), "1996");

    form.Button7->Click();
    ASSERT_TRUE(dialogs.errors.empty()) << dialogs.errors[0].toStdString();
    ASSERT_TRUE(dialogs.boxes.empty()) << dialogs.boxes[0].text.toStdString();
    EXPECT_EQ(state.completed_runs, 1);

    // The chart window with both charts and the three labels, coloured
    // against 0: R and Glk better (green), RMSE worse (red).
    EXPECT_TRUE(graph.isVisible());
    EXPECT_FALSE(graph.Picture(1).isNull());
    EXPECT_FALSE(graph.Picture(2).isNull());
    const char* words[] = {"R", "Glk", "RMSE"};
    const QColor colours[] = {QColor(0, 128, 0), QColor(0, 128, 0), QColor(255, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(graph.StatLabel(i + 1)->text().toStdString(), ex.After(words[i])) << words[i];
        EXPECT_EQ(Colour(graph.StatLabel(i + 1)), colours[i]) << words[i];
    }

    // The bars stand at the values the run used. Two did not move: Pmax,
    // whose 12 lies below the bar's range, so the bar stays at 20 with its
    // caption, and the solar coefficient, whose 1.0 is where its bar starts.
    // Their flags stay clear, so a later CALCULATION reads them from its
    // file; every other bar's flag is set.
    EXPECT_NE(ex.prose.find("Pmax of 12 lies below its bar's range (20 to 100)"), std::string::npos);
    EXPECT_NE(ex.prose.find("the bar of the solar coefficient starts at the example's 1.0"), std::string::npos);
    for (const TunedParameter& t : kTunedParameters) {
        const int expected = t.bar == 19 ? 20 : BarPosition(t, state.*t.previous);
        EXPECT_EQ(form.Bar(t.bar)->Position(), expected) << "TrackBar" << t.bar;
        const bool unmoved = t.bar == 19 || t.bar == 25;
        EXPECT_EQ(state.*t.flag, !unmoved) << "TrackBar" << t.bar;
        if (unmoved) {
            EXPECT_EQ(form.Bar(t.bar)->Position(), t.start) << "TrackBar" << t.bar;
        }
    }
    EXPECT_EQ(state.P11_TB_PREV, 12);
    EXPECT_FALSE(state.P11_TB_L);
    EXPECT_FALSE(state.SOLARMOD_TB_L);
    EXPECT_EQ(form.CaptionLabel(19)->Caption(), "Maximum daily precipitation for saturated soil Pmax");

    // The tables where the README says, the yearly one as it shows it.
    const fs::path folder = ex.After("land in");
    const std::string daily = tf::read_file(folder / ex.After("daily table"));
    EXPECT_EQ(tf::lines_of(daily).size(), 1u + 4 * 365 + 2 * 366) << folder / ex.After("daily table");
    const std::vector<std::string> yearly = tf::lines_of(tf::read_file(folder / ex.After("yearly table")));
    ASSERT_EQ(ex.table.size(), 13u) << "the README's yearly table";
    EXPECT_EQ(yearly, ex.table);

    // The console's table of the same case: the same lines but for the
    // labels of the three statistic lines.
    const std::vector<std::string> console = tf::lines_of(
        tf::read_file(source / "tests" / "console" / "expected" / "example" / "spruce 1991 - 1996.dat"));
    ASSERT_EQ(console.size(), yearly.size());
    for (std::size_t i = 0; i < yearly.size(); ++i) {
        if (i >= 2 && i <= 4)
            EXPECT_EQ(tf::fields_of(yearly[i].substr(yearly[i].find('=') + 1)),
                      tf::fields_of(console[i].substr(console[i].find('=') + 1)))
                << yearly[i];
        else
            EXPECT_EQ(yearly[i], console[i]);
    }
}

} // namespace
