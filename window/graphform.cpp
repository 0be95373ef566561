// The chart window: index chart, growth-rate chart, statistics labels.
#include "window/graphform.h"

namespace tolvik {

struct TGraphform::Impl {};

TGraphform::TGraphform(ModelState& state, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), impl_(new Impl), state_(state), dialogs_(dialogs) {
    setWindowTitle("Graphform");
    resize(1153, 749);
}

TGraphform::~TGraphform() { delete impl_; }

void TGraphform::GRAF(int, const INTEGER100&, const REAL100&, const REAL100&) {}
void TGraphform::GRAF_RATE(int, const ARRAY366&, const ARRAY366&) {}
void TGraphform::SetStatLabel(int, const QString&, Colour) {}
void TGraphform::SetStatLabel(int label, const std::string& caption, Colour colour) {
    SetStatLabel(label, QString::fromStdString(caption), colour);
}
void TGraphform::MessageBox(const std::string& text, const std::string& caption) {
    dialogs_.MessageBox(this, QString::fromStdString(text), QString::fromStdString(caption));
}
void TGraphform::DELGRAF() {}
void TGraphform::DELGRAF_RATE() {}
void TGraphform::GRAF2(int, const INTEGER100&, const REAL100&, const REAL100&) {}

} // namespace tolvik
