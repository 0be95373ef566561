// The chart window: index chart, growth-rate chart, statistics labels.
#include "window/graphform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "window/canvas.h"
#include "window/charts.h"
#include "window/placement.h"
#include "window/toolkit.h"

namespace tolvik {

namespace {

// Design size of the pictures (the pages' client area).
constexpr int kImageWidth = 1145;
constexpr int kImageHeight = 721;

// An image control: shows its picture at its top-left corner, unscaled,
// and keeps it until a chart routine draws over it.
class ImageView : public QWidget {
public:
    explicit ImageView(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture.isNull()) return;
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
};

} // namespace

struct TGraphform::Impl {
    QWidget* Client = nullptr; // holds PageControl1
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    ImageView* Image1 = nullptr;
    ImageView* Image2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    bool frame_fitted = false;

    QLabel* label(int n) const {
        switch (n) {
        case 1: return Label1;
        case 2: return Label2;
        case 3: return Label3;
        default: return nullptr;
        }
    }

    // The size the charts are drawn at: the pages' current client area (all
    // pages share it), or the design size while the window was never laid out.
    QSize PictureSize() const {
        QSize s;
        if (QWidget* page = PageControl1->currentWidget()) s = page->size();
        if (s.width() < 1 || s.height() < 1) s = QSize(kImageWidth, kImageHeight);
        return s;
    }

    // The image's picture, made (white) at the current size when it does not
    // exist yet or the window's size changed since it was made.
    QImage& Prepare(ImageView* view) {
        const QSize s = PictureSize();
        if (view->picture.size() != s || view->picture.format() != QImage::Format_RGB32) {
            view->picture = QImage(s, QImage::Format_RGB32);
            view->picture.setDotsPerMeterX(3780);  // 96 pixels per inch: font sizes in points
            view->picture.setDotsPerMeterY(3780);
            view->picture.fill(Qt::white);
        }
        return view->picture;
    }
};

TGraphform::TGraphform(ModelState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window), impl_(new Impl), state_(state), dialogs_(dialogs) {
    setObjectName("Graphform");
    setWindowTitle("Graphform");
    // Showing the window never takes the focus from the main window, and
    // closing it neither ends the program nor destroys it: it is hidden.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The page control fills the client area, which scrolls on a screen too
    // small for the window (the charts keep their design size there).
    impl_->Client = new QWidget;
    auto* layout = new QVBoxLayout(impl_->Client);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->PageControl1 = new QTabWidget(impl_->Client);
    impl_->PageControl1->setObjectName("PageControl1");
    layout->addWidget(impl_->PageControl1);

    auto make_page = [&](const char* name, const char* image_name, ImageView*& image) {
        auto* page = new QWidget;
        page->setObjectName(name);
        auto* page_layout = new QVBoxLayout(page);
        page_layout->setContentsMargins(0, 0, 0, 0);
        image = new ImageView(page);
        image->setObjectName(image_name);
        image->setMinimumSize(1, 1);
        page_layout->addWidget(image);
        return page;
    };
    impl_->TabSheet1 = make_page("TabSheet1", "Image1", impl_->Image1);
    impl_->TabSheet2 = make_page("TabSheet2", "Image2", impl_->Image2);
    impl_->PageControl1->addTab(impl_->TabSheet1, "Tree-ring growth indices");
    impl_->PageControl1->addTab(impl_->TabSheet2, "Growth rates");
    impl_->PageControl1->setCurrentIndex(0);

    // The statistics labels lie in front of Image1 and size themselves to
    // their captions; the page's layout does not move them.
    auto make_label = [&](const char* name, const char* caption, int left, int top) {
        auto* label = new QLabel(caption, impl_->TabSheet1);
        label->setObjectName(name);
        label->move(left, top);
        label->adjustSize();
        label->raise();
        return label;
    };
    impl_->Label1 = make_label("Label1", "Correlation", 336, 16);
    impl_->Label2 = make_label("Label2", "synchronicity", 480, 16);
    impl_->Label3 = make_label("Label3", "RMSE", 640, 16);

    // Client area 1153 by 749, placed at 470, 502 of the screen, or moved up
    // and left as far as needed to lie wholly on a smaller screen. That area
    // is all the pages need to show both charts whole.
    resize(1153, 749);
    move(470, 502);
    const QSize designed = size();
    tk::FitOnScreenWhenShown(*this,
                             new tk::ScrolledContent(*this, impl_->Client, designed, [designed] { return designed; }));
}

TGraphform::~TGraphform() { delete impl_; }

void TGraphform::ShowChart() {
    show();
    raise();
    // Lay the window out now, so that the chart drawn next takes the pages'
    // real size; only layout requests are delivered here, no input.
    QWidget* client = impl_->Client;
    layout()->activate();
    client->layout()->activate();
    QCoreApplication::sendPostedEvents(this, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(client, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(impl_->PageControl1, QEvent::LayoutRequest);
    if (!impl_->frame_fitted) {
        // The pages are 1145 by 721 in a client area of 1153 by 749: where
        // the style draws a thinner page frame, margins make up the rest, so
        // that the charts are drawn at their design size.
        impl_->frame_fitted = true;
        if (QWidget* page = impl_->PageControl1->currentWidget()) {
            const int spare_w = 1153 - kImageWidth - (client->width() - page->width());
            const int spare_h = 749 - kImageHeight - (client->height() - page->height());
            if (spare_w > 0 || spare_h > 0) {
                const int w = spare_w > 0 ? spare_w : 0;
                const int h = spare_h > 0 ? spare_h : 0;
                client->layout()->setContentsMargins(w / 2, 0, w - w / 2, h);
                client->layout()->activate();
                QCoreApplication::sendPostedEvents(impl_->PageControl1, QEvent::LayoutRequest);
            }
        }
    }
}

void TGraphform::GRAF(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY) {
    // Own copies: the caller's arrays may be the model state's.
    const INTEGER100 year = YEARS;
    const REAL100 model = MODEL_INDEX, chronology = CHRONOLOGY;
    ShowChart();
    N = std::clamp(N, 0, 100);
    Canvas canvas(impl_->Prepare(impl_->Image1));
    charts::DrawIndexChart(canvas, N, year, model, chronology,
                           charts::LargestValue(N, model, chronology, nullptr), 1);
    impl_->Image1->update();
}

void TGraphform::GRAF2(int N, const INTEGER100& YEARS, const REAL100& MODEL_INDEX, const REAL100& CHRONOLOGY) {
    const INTEGER100 year = YEARS;
    const REAL100 model = MODEL_INDEX, chronology = CHRONOLOGY;
    ShowChart();
    N = std::clamp(N, 0, 100);
    // The range takes the previous curve as it stands before the fallback.
    const double max_y = charts::LargestValue(N, model, chronology, &state_.KURS_OLD);
    Canvas canvas(impl_->Prepare(impl_->Image1));
    const charts::Geometry g = charts::DrawIndexChart(canvas, N, year, model, chronology, max_y, 2);
    // Fallback: a new index equal to the previous curve in any year brings
    // back the curve before it.
    for (int k = 1; k <= N; ++k)
        if (model[k] == state_.KURS_OLD[k])
            for (int i = 1; i <= N; ++i) state_.KURS_OLD[i] = state_.KURS_OLDER[i];
    charts::DrawPreviousCurve(canvas, g, N, state_.KURS_OLD);
    impl_->Image1->update();
}

void TGraphform::DELGRAF(int N, const REAL100& MODEL_INDEX) {
    const REAL100 model = MODEL_INDEX;
    N = std::clamp(N, 0, 100);
    for (int k = 1; k <= N; ++k) state_.KURS_OLDER[k] = state_.KURS_OLD[k];
    ShowChart();
    for (int k = 1; k <= N; ++k) state_.KURS_OLD[k] = model[k];
}

void TGraphform::DELGRAF_RATE() { ShowChart(); }

void TGraphform::GRAF_RATE(int N, const ARRAY366& GRW, const ARRAY366& GRT) {
    const ARRAY366 first = GRW, second = GRT;
    ShowChart();
    Canvas canvas(impl_->Prepare(impl_->Image2));
    charts::DrawRateChart(canvas, N, first, second);
    impl_->Image2->update();
}

void TGraphform::SetStatLabel(int label, const std::string& caption, Colour colour) {
    QLabel* l = impl_->label(label);
    if (!l) return;
    l->setText(QString::fromStdString(caption));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, tk::ToQColor(colour));
    l->setPalette(pal);
    l->adjustSize();
}

void TGraphform::MessageBox(const std::string& text, const std::string& caption) {
    // The run that reports is one the user started in another window
    // (CALCULATION, a bar's release): the box opens over that window.
    dialogs_.MessageBox(tk::ActingWindow(), QString::fromStdString(text), QString::fromStdString(caption));
}

QImage TGraphform::Picture(int image) const {
    if (image == 1) return impl_->Image1->picture;
    if (image == 2) return impl_->Image2->picture;
    return QImage();
}

QLabel* TGraphform::StatLabel(int label) const { return impl_->label(label); }

QTabWidget* TGraphform::PageControl() const { return impl_->PageControl1; }

} // namespace tolvik
