// SAVE RESULT: the parameter file writer and its click handler.
#include "window/save_result.h"

#include "model/parameter_texts.h"

#include <QString>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/replace_file.h"
#include "rtl/textfile.h"

namespace tolvik {

namespace {

constexpr std::size_t kShortText = 50; // P, K and PC descriptions
constexpr std::size_t kLongText = 62;  // KC, PS and KS descriptions

std::string Cut(std::string text, std::size_t max_len) {
    if (text.size() > max_len) text.resize(max_len);
    return text;
}

// The descriptions as stored and written: each cut to 50 characters.
struct BuiltIn {
    Array1<std::string, 31> P;
    Array1<std::string, 20> K;
    BuiltIn() {
        for (int i = 1; i <= 31; ++i) P[i] = Cut(kPText[i - 1], kShortText);
        for (int i = 1; i <= 20; ++i) K[i] = Cut(kKText[i - 1], kShortText);
    }
};

const BuiltIn& builtin() {
    static const BuiltIn b;
    return b;
}

// One value line of the current file: the number (dropped), then the rest
// of the line as its description, then on to the next line.
template <int N>
void ReadBlock(rtl::TextFile& f, Array1<std::string, N>& texts, std::size_t max_len) {
    for (int i = 1; i <= N; ++i) {
        (void)f.ReadReal();
        texts[i] = f.ReadStr(max_len);
        f.ReadLn();
    }
}

} // namespace

const std::string& BuiltInPDescription(int i) { return builtin().P[i]; }
const std::string& BuiltInKDescription(int i) { return builtin().K[i]; }

bool ReadParameterDescriptions(const std::string& name, ParameterDescriptions& out) {
    out = ParameterDescriptions{};
    (void)rtl::IOResult(); // an error an earlier run left recorded is not this file's
    // An empty name (the field cleared) names no file; it must not be
    // opened as standard input.
    if (name.empty()) return false;

    ParameterDescriptions read;
    rtl::TextFile f;
    f.set_checked(false);
    f.Assign(name);
    f.Reset();
    f.ReadLn();                     // line 1: title
    f.ReadLn();                     // line 2
    (void)f.ReadStr(255);           // line 3: read and not used (the run's FILT is written)
    f.ReadLn();
    f.ReadLn();                     // line 4: header
    Array1<std::string, 31> p_text; // read and replaced by the built-in texts
    ReadBlock(f, p_text, kShortText);
    f.ReadLn();                     // line 36: header
    for (int i = 1; i <= 20; ++i) { // K: integers; texts replaced as well
        (void)f.ReadInt();
        (void)f.ReadStr(kShortText);
        f.ReadLn();
    }
    f.ReadLn();                     // line 57
    ReadBlock(f, read.KC, kLongText);
    f.ReadLn();                     // line 68
    ReadBlock(f, read.PC, kShortText);
    f.ReadLn();                     // line 89: header
    ReadBlock(f, read.PS, kLongText);
    f.ReadLn();                     // line 100: header
    ReadBlock(f, read.KS, kLongText);
    const int read_error = rtl::IOResult();
    f.Close();
    const int close_error = rtl::IOResult();
    if (read_error != 0 || close_error != 0) return false;
    out = read;
    return true;
}

std::vector<std::string> ParameterFileLines(const ModelState& s, const ParameterDescriptions& d) {
    using rtl::FormatInt;
    using rtl::FormatReal;
    std::vector<std::string> lines;
    lines.reserve(110);
    lines.push_back("File of parameters");
    lines.push_back("");
    lines.push_back(s.FILT);
    lines.push_back("PARAMETERS   FORMAT");
    for (int i = 1; i <= 31; ++i)
        lines.push_back(FormatReal(s.P_RES[i], 8, 4) + FormatInt(i, 4) + " " + BuiltInPDescription(i));
    lines.push_back("INTEGER ARRAY K(20)");
    for (int i = 1; i <= 20; ++i)
        lines.push_back(FormatInt(s.K_RES[i], 6) + FormatInt(i, 4) + " " + BuiltInKDescription(i));
    lines.push_back("");
    for (int i = 1; i <= 10; ++i)
        lines.push_back(FormatReal(s.KC_RES[i], 2, 2) + " " + Cut(d.KC[i], kLongText));
    lines.push_back("");
    for (int i = 1; i <= 20; ++i)
        lines.push_back(FormatReal(s.PC_RES[i], 2, 2) + " " + Cut(d.PC[i], kShortText));
    lines.push_back("Real array ps(10)");
    for (int i = 1; i <= 10; ++i)
        lines.push_back(FormatReal(s.PS_RES[i], 2, 2) + Cut(d.PS[i], kLongText));
    lines.push_back("integer arrey ks(10)");
    for (int i = 1; i <= 10; ++i)
        lines.push_back(FormatReal(s.KS_RES[i], 2, 0) + Cut(d.KS[i], kLongText));
    return lines;
}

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
    const std::vector<std::string> lines = ParameterFileLines(s, descriptions);

    const int error = rtl::ReplaceTextFile(target, lines);
    if (error != 0) {
        dialogs.ShowError(parent, QString::fromUtf8(kNotSavedText) + chosen + QStringLiteral(": ") +
                                      QString::fromStdString(rtl::io_error_message(error)));
        return;
    }
    dialogs.MessageBox(parent, QString::fromUtf8(kSavedText) + chosen, QString::fromUtf8(kSavedCaption));
}

} // namespace tolvik
