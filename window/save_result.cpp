// SAVE RESULT: the parameter file writer and its click handler.
#include "window/save_result.h"

#include "model/parameter_texts.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "rtl/convert.h"
#include "rtl/errors.h"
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

namespace {

// Creates (or empties) `name` and writes the lines, each ended with CR LF.
// Returns 0, or the input/output error code of the first failure.
int WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    (void)rtl::IOResult();
    int error = 0;
    {
        rtl::TextFile f;
        f.set_checked(false);
        f.Assign(name);
        f.Rewrite();
        for (const std::string& line : lines) {
            f.Write(line);
            f.WriteLn();
        }
        // Once an operation has failed the later ones do nothing, so the
        // record holds the first failure.
        error = rtl::IOResult();
        if (error == 0) {
            f.Close();
            error = rtl::IOResult();
        }
    } // a file left open after a failure is closed quietly here
    (void)rtl::IOResult();
    return error;
}

// Run-time code of a failed file-system call on the way to the target.
int FileSystemErrorCode(int err) {
    switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
    case EIO: return 101;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return 3;
    default: return 5;
    }
}

// The replacement of an existing file is prepared in a new file beside it,
// which takes the target's name once every line has reached the disk. The
// new file is made only where it can stand in for the target unchanged:
// `final_name` is the file the name leads to (through symbolic links), and
// an existing file must be a plain file with one name, owned by this user.
// Returns false where the target is to be written directly.
bool CanReplace(const std::string& target, std::string& final_name, bool& exists, struct stat& st) {
    final_name = target;
    struct stat entry {};
    if (::lstat(target.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
        char* resolved = ::realpath(target.c_str(), nullptr);
        if (!resolved) return false; // a link to nothing: written through as before
        final_name = resolved;
        std::free(resolved);
    }
    if (::stat(final_name.c_str(), &st) == 0) {
        exists = true;
        return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == ::geteuid();
    }
    exists = false;
    return errno == ENOENT;
}

} // namespace

int WriteParameterFile(const std::string& name, const std::vector<std::string>& lines) {
    (void)rtl::IOResult();
    std::string final_name;
    bool exists = false;
    struct stat st {};
    if (name.empty() || !CanReplace(name, final_name, exists, st)) return WriteLines(name, lines);

    const std::size_t slash = final_name.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : final_name.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? final_name : final_name.substr(slash + 1);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + base + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".tmp";
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        // No room for a new file: the target is left as it is. Otherwise
        // (a folder this user may not add to, ...) the target is written
        // directly, which reports its own failure.
        const int err = errno;
        if (FileSystemErrorCode(err) == 101) return 101;
        return WriteLines(name, lines);
    }
    if (exists) {
        // The new file takes over the target's group, then its access
        // rights (a change of group may clear some of them).
        struct stat made {};
        bool same = ::fstat(fd, &made) == 0;
        if (same && made.st_gid != st.st_gid) same = ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) == 0;
        if (same) same = ::fchmod(fd, st.st_mode & 07777) == 0;
        if (!same) {
            ::close(fd);
            ::unlink(temp.c_str());
            return WriteLines(name, lines);
        }
    }
    ::close(fd);

    int error = WriteLines(temp, lines);
    if (error == 0) {
        // Opened as the writer opened it, so that the target's rights (which
        // the new file already has) allow it whenever they allowed the writing.
        const int sync_fd = ::open(temp.c_str(), O_WRONLY | O_CLOEXEC);
        if (sync_fd < 0 || ::fsync(sync_fd) != 0) error = FileSystemErrorCode(errno);
        if (sync_fd >= 0) ::close(sync_fd);
    }
    if (error == 0 && ::rename(temp.c_str(), final_name.c_str()) != 0) error = FileSystemErrorCode(errno);
    if (error != 0) ::unlink(temp.c_str());
    return error;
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

    const int error = WriteParameterFile(target, lines);
    if (error != 0) {
        dialogs.ShowError(parent, QString::fromUtf8(kNotSavedText) + chosen + QStringLiteral(": ") +
                                      QString::fromStdString(rtl::io_error_message(error)));
        return;
    }
    dialogs.MessageBox(parent, QString::fromUtf8(kSavedText) + chosen, QString::fromUtf8(kSavedCaption));
}

} // namespace tolvik
