#include "window/mainform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QPalette>
#include <QStringList>
#include <QTextDocument>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string>

#include "model/growth.h"
#include "window/placement.h"
#include "window/save_result.h"

namespace tolvik {

namespace {

// Where the page "Model Parametrization" puts a bar and its caption label,
// with the caption the label shows until the bar first changes. The bar's
// range and start position are its row's in the table of the tuned
// parameters.
struct BarLayout {
    int bar;
    int left, top, width;
    int label; // number of the caption label
    const char* caption;
    int label_left, label_top;
};

const BarLayout kBarLayout[22] = {
    {1, 27, 96, 210, 9, "Min temperature T1", 27, 72},
    {2, 24, 160, 210, 10, "Temperature T2", 28, 136},
    {3, 27, 224, 210, 11, "Temperature T3", 28, 200},
    {4, 24, 288, 210, 12, "Maximum temperature T4", 28, 261},
    {5, 24, 352, 210, 13, "Critical growth rate Vcr", 28, 328},
    {6, 28, 416, 436, 14, "Temperature sum Tbeg", 28, 392},
    {7, 252, 96, 330, 15, "Minimum soil moisture for tree growth, relative to saturated soil W1", 248, 72},
    {8, 252, 160, 332, 16, "Soil moisture W2", 252, 136},
    {9, 252, 224, 332, 17, "Soil moisture W3", 252, 200},
    {10, 252, 288, 330, 18, "Soil moisture W4", 252, 261},
    {11, 688, 160, 274, 19, "the rate of drenage water from soil", 688, 136},
    {12, 688, 224, 274, 20, "Initial soil moisture W0", 688, 200},
    // The letter before the digit in the next three captions is the Cyrillic
    // capital Es, as the window has always shown it.
    {13, 472, 352, 548, 21, "Fraction of precip. penetrating soil (not caught by crown) \xD0\xA1" "1", 491, 328},
    {14, 472, 416, 548, 22, "First coefficient for calculation of transpiration \xD0\xA1" "2", 491, 392},
    {15, 472, 472, 548, 23, "Second coefficient for calculation of transpiration \xD0\xA1" "3", 491, 454},
    {16, 28, 624, 210, 24, "Sum of temperature for start soil melting Tm", 28, 600},
    {17, 28, 688, 210, 25, "First coefficient of soil melting Sm1", 28, 664},
    {18, 36, 752, 197, 26, "Second coefficient of soil melting Sm2", 28, 728},
    {19, 688, 96, 274, 27, "Maximum daily precipitation for saturated soil Pmax", 688, 72},
    {20, 688, 288, 274, 28, "Rooth depth", 688, 261},
    {21, 252, 352, 210, 6, "The period of sum temp. to start growth", 252, 326},
    {25, 28, 824, 436, 3, "Coefficient for solar modification", 28, 800},
};

const BarLayout& LayoutOf(int bar) {
    for (const BarLayout& b : kBarLayout)
        if (b.bar == bar) return b;
    throw std::out_of_range("no track bar " + std::to_string(bar));
}

const char* const kNotice[11] = {
    "Tolvik-Brimlet V 1.362: a daily tree-ring growth model.",
    "From the daily temperature and precipitation of a site",
    "it computes the seasonal radial growth of a tree and",
    "a yearly ring-width index, and scores the index against",
    "the site's observed chronology (R, Glk and RMSE).",
    "Choose the files, type the latitude and the last year,",
    "press CALCULATION, then tune the parameters on the",
    "page Model Parametrization: each release reruns it.",
    "When you publish results obtained with this program,",
    "please cite it as: Tolvik-Brimlet, a daily tree-ring",
    "growth model, V 1.362, and give the parameters used.",
};

// The positions of the window's controls leave room for captions in a face
// of Arial's widths at 11 pixels. The tightest is the caption of the bar of
// K[9] with its widest value, which must end before the caption of C1 at
// 491; a wider face is taken smaller until it fits there.
QFont CaptionFont() {
    const QString tightest = QStringLiteral("The period of sum temp. to start growth 15 (15)");
    const int room = 491 - 252 - 4;
    QFont font;
    for (int pixels = 11; pixels >= 8; --pixels) {
        font = tk::NearestFont({"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans Condensed"}, pixels);
        if (QFontMetrics(font).horizontalAdvance(tightest) <= room) break;
    }
    return font;
}

QString Qs(const char* utf8) { return QString::fromUtf8(utf8); }

std::string Std(const QString& text) { return text.toStdString(); }

} // namespace

TMainform::TMainform(ModelState& state, TGraphform& graphform, Dialogs& dialogs, QWidget* parent)
    : tk::TForm(dialogs, parent), state_(state), graphform_(graphform) {
    setWindowTitle(QStringLiteral("Tolvik-Brimlet V 1.362"));
    move(531, 117);
    resize(1082, 719);
    setFont(CaptionFont());

    // The page control fills the window. On a screen too small for the
    // window at its size and for every control of the pages, the window is
    // made smaller and the page control scrolls; it is moved up and left
    // when shown on a screen too small for its place.
    PageControl1 = new tk::TPageControl(this);
    tk::FitOnScreenWhenShown(*this, new tk::ScrolledContent(*this, PageControl1, QSize(1082, 719),
                                                            [this] { return ContentExtent(); }));
    TabSheet1 = PageControl1->AddPage(QStringLiteral("Open Data"));
    TabSheet2 = PageControl1->AddPage(QStringLiteral("Model Parametrization"));
    BuildOpenDataPage();
    BuildParametrizationPage();
    PageControl1->setCurrentWidget(TabSheet1);

    OpenDialog1 = {QString(), QStringLiteral("text file|*.par"), QString(), QString()};
    OpenDialog2 = {QString(), QStringLiteral("text file|*.Cli"), QString(), QString()};
    OpenDialog5 = {QString(), QStringLiteral("*.CRN|*.CRN"), QString(), QString()};
    SaveDialog1 = {QStringLiteral("Save Grrt file as"), QStringLiteral("text file *.par|*.par"),
                   QStringLiteral(".par"), QString()};

    // Typing right after the window opens goes into the first field.
    Edit1->setFocus();
}

TMainform::~TMainform() = default;

void TMainform::BuildOpenDataPage() {
    QWidget* page = TabSheet1;
    Label1 = new tk::TLabel(page, QStringLiteral("File of Paramteres (e.g. grrt50.par)"), 20, 16);
    Edit1 = new tk::TEdit(page);
    tk::Place(Edit1, 20, 40, 181, 23);
    Button1 = new tk::TButton(this, page, QStringLiteral("Browse"));
    tk::Place(Button1, 228, 40, 75, 25);
    Label2 = new tk::TLabel(page, QStringLiteral("File of Climatic Data (e.g. ***.Cli)"), 20, 80);
    Edit2 = new tk::TEdit(page);
    tk::Place(Edit2, 20, 104, 181, 23);
    Button2 = new tk::TButton(this, page, QStringLiteral("Browse"));
    tk::Place(Button2, 228, 104, 75, 25);
    Label5 = new tk::TLabel(page, QStringLiteral("File of Initial Tree Data (e.g. ***.CRN)"), 20, 144);
    Edit5 = new tk::TEdit(page);
    tk::Place(Edit5, 20, 168, 181, 23);
    Button5 = new tk::TButton(this, page, QStringLiteral("Browse"));
    tk::Place(Button5, 228, 166, 75, 25);
    Label7 = new tk::TLabel(page, QStringLiteral("Latitude (**.**)"), 20, 208);
    Edit7 = new tk::TEdit(page);
    tk::Place(Edit7, 20, 240, 124, 23);
    Label8 = new tk::TLabel(page, QStringLiteral("Year of Ending of Calculation"), 20, 280);
    Edit8 = new tk::TEdit(page);
    tk::Place(Edit8, 20, 312, 124, 23);
    CheckBox1 = new tk::TCheckBox(page, QStringLiteral("Soil Melting"));
    tk::Place(CheckBox1, 20, 384, 83, 19);
    CheckBox2 = new tk::TCheckBox(page, QStringLiteral("Mean of total integral growth rates"));
    tk::Place(CheckBox2, 20, 424, 203, 19);
    // The boxes are as wide as their captions need on this platform's fonts.
    for (tk::TCheckBox* box : {CheckBox1, CheckBox2})
        box->resize(std::max(box->width(), box->sizeHint().width()), box->height());
    Button7 = new tk::TButton(this, page, QStringLiteral("CALCULATION"));
    tk::Place(Button7, 493, 48, 155, 77);
    Button8 = new tk::TButton(this, page, QStringLiteral("SAVE RESULT"));
    tk::Place(Button8, 704, 50, 155, 77);
    Button9 = new tk::TButton(this, page, QStringLiteral("CLEAR ALL"));
    tk::Place(Button9, 493, 152, 155, 77);
    Button10 = new tk::TButton(this, page, QStringLiteral("CLOSE"));
    tk::Place(Button10, 704, 152, 155, 77);

    QStringList notice;
    for (const char* line : kNotice) notice << Qs(line);
    Memo1 = new tk::TMemo(page, notice);
    tk::Place(Memo1, 329, 301, 551, 250);
    // Arial, 19 pixels, black, on the colour of inactive window borders;
    // lines as high as Arial's at that size, so that the 11 lines show in
    // full also in a face of Arial's widths but taller lines.
    Memo1->setFont(tk::NearestFont({"Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}, 19));
    Memo1->document()->setDocumentMargin(2);
    Memo1->SetLineHeight(22);
    QPalette pal = Memo1->palette();
    pal.setColor(QPalette::Base, QColor(0xF4, 0xF7, 0xFC));
    pal.setColor(QPalette::Text, Qt::black);
    Memo1->setPalette(pal);

    Button1->OnClick = [this] { Button1Click(); };
    Button2->OnClick = [this] { Button2Click(); };
    Button5->OnClick = [this] { Button5Click(); };
    Button7->OnClick = [this] { Button7Click(); };
    Button8->OnClick = [this] { Button8Click(); };
    Button9->OnClick = [this] { Button9Click(); };
    Button10->OnClick = [this] { Button10Click(); };

    // Tab order of the page.
    QWidget* order[] = {Edit1, Button1, Edit2, Button2, Edit5, Button5, Edit7, Edit8,
                        CheckBox1, Button7, Button8, Button9, Button10, CheckBox2, Memo1};
    for (size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TMainform::BuildParametrizationPage() {
    QWidget* page = TabSheet2;
    tk::TTrackBar** fields[26] = {};
    tk::TTrackBar** tb[] = {nullptr,     &TrackBar1,  &TrackBar2,  &TrackBar3,  &TrackBar4,  &TrackBar5,  &TrackBar6,
                            &TrackBar7,  &TrackBar8,  &TrackBar9,  &TrackBar10, &TrackBar11, &TrackBar12, &TrackBar13,
                            &TrackBar14, &TrackBar15, &TrackBar16, &TrackBar17, &TrackBar18, &TrackBar19, &TrackBar20,
                            &TrackBar21};
    for (int i = 1; i <= 21; ++i) fields[i] = tb[i];
    fields[25] = &TrackBar25;
    tk::TLabel** labels[29] = {nullptr,  nullptr,  nullptr,  &Label3,  &Label4,  nullptr,  &Label6,  nullptr,
                               nullptr,  &Label9,  &Label10, &Label11, &Label12, &Label13, &Label14, &Label15,
                               &Label16, &Label17, &Label18, &Label19, &Label20, &Label21, &Label22, &Label23,
                               &Label24, &Label25, &Label26, &Label27, &Label28};

    for (const TunedParameter& t : kTunedParameters) {
        const BarLayout& b = LayoutOf(t.bar);
        auto* label = new tk::TLabel(page, Qs(b.caption), b.label_left, b.label_top);
        auto* bar = new tk::TTrackBar(this, page, t.min, t.max, t.start);
        tk::Place(bar, b.left, b.top, b.width, 25);
        *labels[b.label] = label;
        *fields[t.bar] = bar;
        bars_[t.bar] = bar;
        captions_[t.bar] = label;
        const int n = t.bar;
        // Connected once the window is built: the start positions run nothing.
        bar->OnChange = [this, n] { TrackBarChange(state_, *this, n); };
        bar->OnKeyUp = [this, n] { TrackBarRelease(state_, *this, graphform_, n); };
        bar->OnMouseUp = [this, n] { TrackBarRelease(state_, *this, graphform_, n); };
    }

    Label4 = new tk::TLabel(page, QStringLiteral("Last changed paramereter is"), 192, 20);
    // Arial Unicode MS, 16 pixels, black.
    Label4->setFont(tk::NearestFont({"Arial Unicode MS", "Arial", "Liberation Sans", "Arimo", "Nimbus Sans", "DejaVu Sans"}, 16));
    Label4->SetFontColour(Qt::black);
    Label4->SetCaption(Label4->Caption()); // size for its own font
    Label4->setMinimumSize(256, 26);

    Panel1 = new tk::TPanel(page, QStringLiteral("Soil Melting"));
    tk::Place(Panel1, 16, 600, 448, 280);
    Panel1->Cover({TrackBar16, TrackBar17, TrackBar18, TrackBar25, Label24, Label25, Label26, Label3});

    Panel2 = new tk::TPanel(page, QStringLiteral("Model Parametrization"));
    Panel2->AlignClient();
    std::vector<QWidget*> all;
    for (QObject* child : page->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && w != Panel2) all.push_back(w);
    }
    Panel2->Cover(all);
}

QSize TMainform::ContentExtent() const {
    // The pages reach as far right and down as their controls; the panel
    // that fills its page takes the page's size and does not count.
    QSize pages;
    for (const QWidget* page : {TabSheet1, TabSheet2})
        for (const QObject* child : page->children())
            if (auto* w = qobject_cast<const QWidget*>(child); w && w != Panel2) {
                const QRect r = w->geometry();
                pages = pages.expandedTo(QSize(r.x() + r.width(), r.y() + r.height()));
            }
    // The page control adds its tabs and frame around the page.
    return pages + (PageControl1->size() - PageControl1->currentWidget()->size());
}

// --- SliderHost -------------------------------------------------------------

tk::TTrackBar* TMainform::Bar(int bar) const { return bar >= 1 && bar <= 25 ? bars_[bar] : nullptr; }

tk::TLabel* TMainform::CaptionLabel(int bar) const { return bar >= 1 && bar <= 25 ? captions_[bar] : nullptr; }

namespace {

template <typename T>
T* Checked(T* p, int bar) {
    if (!p) throw std::out_of_range("no track bar " + std::to_string(bar));
    return p;
}

} // namespace

int TMainform::Position(int bar) const { return Checked(Bar(bar), bar)->Position(); }

void TMainform::SetPosition(int bar, int position) { Checked(Bar(bar), bar)->SetPosition(position); }

void TMainform::SetCaption(int bar, const QString& caption) { Checked(CaptionLabel(bar), bar)->SetCaption(caption); }

void TMainform::SetStatus(const QString& text) { Label4->SetCaption(text); }

// --- Handlers of the page "Open Data" -----------------------------------------

void TMainform::Browse(FileDialogSettings& dialog, tk::TEdit* field) {
    const QString chosen = dialogs().OpenFile(this, dialog.title, dialog.filter, dialog.default_ext, dialog.file_name);
    if (chosen.isEmpty()) return; // cancelled: the field stays as it is
    dialog.file_name = chosen;
    field->SetText(chosen);
}

void TMainform::Button1Click() { Browse(OpenDialog1, Edit1); }
void TMainform::Button2Click() { Browse(OpenDialog2, Edit2); }
void TMainform::Button5Click() { Browse(OpenDialog5, Edit5); }

void TMainform::Button7Click() {
    // The switches of the options, in force for this run and every rerun
    // until the next CALCULATION.
    state_.K1 = 0;
    if (CheckBox1->Checked()) {
        Panel1->hide();
        state_.K1 = 1;
    }
    state_.MEAN_RATES = CheckBox2->Checked() ? 1 : 0;
    // The bars are uncovered whatever the fields hold.
    Panel2->hide();
    // One non-empty field is enough to run.
    if (Edit1->Text().isEmpty() && Edit2->Text().isEmpty() && Edit5->Text().isEmpty() && Edit7->Text().isEmpty() &&
        Edit8->Text().isEmpty())
        return;
    // This run's statistics are coloured against 0.
    state_.OLD_COEF = 0;
    state_.OLD_SYNCH = 0;
    state_.OLD_RMSE = 0;
    // The run. An error it raises ends the handler here, bars unmoved.
    const bool in_force = GROWTH(state_, graphform_, Std(Edit1->Text()), Std(Edit2->Text()), Std(Edit5->Text()),
                                 Std(Edit7->Text()), Std(Edit8->Text()));
    // A run that stopped at an unreadable parameter file put nothing in force:
    // its slider values are not values of a run, so the bars stay.
    if (!in_force) return;
    // Every bar to the position of the value the run used, in order; each
    // bar that moves runs its change handler inside the setting.
    for (const TunedParameter& t : kTunedParameters) SetPosition(t.bar, BarPosition(t, state_.*t.value));
}

void TMainform::Button8Click() { SaveResult(state_, dialogs(), this, Std(Edit1->Text())); }

void TMainform::Button9Click() {
    Edit1->SetText(QString());
    Edit2->SetText(QString());
    Edit5->SetText(QString());
    Edit7->SetText(QString());
    Edit8->SetText(QString());
}

void TMainform::Button10Click() { close(); }

void EndProgramWithMainWindow(TMainform& main, QWidget& chart) {
    chart.setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(&main, &TMainform::Closed, &chart, [&chart] { chart.close(); });
    QObject::connect(&main, &TMainform::Closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainform::closeEvent(QCloseEvent* event) {
    tk::TForm::closeEvent(event);
    if (event->isAccepted()) emit Closed();
}

} // namespace tolvik
