#include "rtl/textfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "rtl/files.h"

namespace rtl {

namespace {

// The one input/output error recorded by an unchecked operation.
int g_io_error = 0;

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kEndOfFile = 26;

// Run-time code of a failed open().
int open_error_code(int err, const std::string& name) {
    switch (err) {
    case ENOENT: return FolderError(FolderPart(name)) == 0 ? 2 : 3;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return 3;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return 101;
    case EMFILE:
    case ENFILE: return 4;
    default: return 5; // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ...
    }
}

// Run-time code of a failed write() or close() of written data.
int write_error_code(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return 5;
    case EBADF: return 103;
    default: return 101; // ENOSPC, EDQUOT, EFBIG, EIO: the data did not reach the disk
    }
}

} // namespace

int OpenErrorCode(int err, const std::string& name) { return open_error_code(err, name); }

int IOResult() {
    int code = g_io_error;
    g_io_error = 0;
    return code;
}

bool io_error_pending() { return g_io_error != 0; }

struct TextFile::Impl {
    enum class Mode { Closed, Input, Output };
    int fd = -1;
    Mode mode = Mode::Closed;
    bool is_stdout = false;
    std::string buf;         // output: pending bytes; input: bytes read ahead
    std::size_t pos = 0;     // input: next byte in buf
    bool source_done = false; // input: read() reported the end
    int read_error = 0;       // input: code of a failed read(), reported once

    // Writes the pending bytes; returns 0 or the run-time error code.
    int flush() {
        std::size_t done = 0;
        int code = 0;
        while (done < buf.size()) {
            ssize_t n = ::write(fd, buf.data() + done, buf.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                code = write_error_code(errno);
                break;
            }
            if (n == 0) { code = 101; break; }
            done += static_cast<std::size_t>(n);
        }
        buf.clear();
        return code;
    }

    bool refill() {
        if (source_done) return false;
        buf.resize(kBufferSize);
        pos = 0;
        for (;;) {
            ssize_t n = ::read(fd, buf.data(), kBufferSize);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) read_error = 100;
                source_done = true;
                buf.clear();
                return false;
            }
            buf.resize(static_cast<std::size_t>(n));
            return true;
        }
    }

    // Next byte without taking it; -1 at the end of the file or at a
    // character 26.
    int peek() {
        if (pos >= buf.size() && !refill()) return -1;
        char c = buf[pos];
        return c == kEndOfFile ? -1 : static_cast<unsigned char>(c);
    }
    void advance() { ++pos; }

    // Closes the descriptor; returns 0 or the code of a write failure.
    int close_fd() {
        int code = 0;
        if (mode == Mode::Output) code = flush();
        if (!is_stdout && fd >= 0) {
            if (::close(fd) != 0 && code == 0 && mode == Mode::Output && errno != EINTR)
                code = write_error_code(errno);
        }
        if (!is_stdout) {
            fd = -1;
            mode = Mode::Closed;
        }
        buf.clear();
        buf.shrink_to_fit();
        pos = 0;
        source_done = false;
        read_error = 0;
        return code;
    }
};

namespace {

// Start of every operation. While an error is recorded, an unchecked
// operation does nothing (false) and a checked one raises that error.
bool enter(bool checked) {
    if (g_io_error == 0) return true;
    if (checked) throw EInOutError(IOResult());
    return false;
}

void fail(bool checked, int code) {
    if (checked) throw EInOutError(code);
    g_io_error = code;
}

} // namespace

TextFile::TextFile() : impl_(new Impl) {}

TextFile::~TextFile() {
    if (impl_->mode != Impl::Mode::Closed) impl_->close_fd();
    delete impl_;
}

void TextFile::Assign(const std::string& name) {
    name_ = name;
    held_fd_ = -1;
}

void TextFile::AssignHeld(const std::string& name, int fd) {
    name_ = name;
    held_fd_ = fd;
}

bool TextFile::is_open() const { return impl_->mode != Impl::Mode::Closed; }

namespace {

int open_file(const std::string& name, int flags) {
    for (;;) {
        int fd = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

} // namespace

void TextFile::Reset() {
    if (!enter(checked_)) return;
    if (impl_->is_stdout) { fail(checked_, 104); return; }
    if (impl_->mode != Impl::Mode::Closed) {
        // Reopening closes first; a write that fails on the way out is
        // this operation's error.
        int code = impl_->close_fd();
        if (code != 0) { fail(checked_, code); return; }
    }
    if (name_.empty()) { fail(checked_, 2); return; }
    if (!ValidFileName(name_)) { fail(checked_, 3); return; }
    // Only a regular file is read: a folder, FIFO, device or socket is
    // refused at once, as a folder always was.
    bool not_regular = false;
    const int fd = OpenRegularInput(name_, not_regular);
    if (fd < 0) { fail(checked_, not_regular ? 5 : open_error_code(errno, name_)); return; }
    impl_->fd = fd;
    impl_->mode = Impl::Mode::Input;
    impl_->buf.clear();
    impl_->pos = 0;
    impl_->source_done = false;
    impl_->read_error = 0;
}

namespace {

// Opens the file for writing: by its name with `flags`, or, where its
// holder keeps it open (held_fd), a descriptor of that very file, emptied
// for Rewrite (`flags` with O_TRUNC) or placed at its end for Append.
void open_for_output(TextFile::Impl& impl, const std::string& name, bool checked, int flags, int held_fd) {
    if (impl.mode != TextFile::Impl::Mode::Closed) {
        int code = impl.close_fd();
        if (code != 0) { fail(checked, code); return; }
    }
    if (name.empty() || !ValidFileName(name)) { fail(checked, 3); return; }
    int fd;
    if (held_fd >= 0) {
        fd = ::fcntl(held_fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) { fail(checked, open_error_code(errno, name)); return; }
        const bool placed = (flags & O_TRUNC) ? ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0
                                              : ::lseek(fd, 0, SEEK_END) >= 0;
        if (!placed) {
            const int code = write_error_code(errno);
            ::close(fd);
            fail(checked, code);
            return;
        }
    } else {
        fd = open_file(name, flags);
        if (fd < 0) { fail(checked, open_error_code(errno, name)); return; }
    }
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        fail(checked, 5);
        return;
    }
    impl.fd = fd;
    impl.mode = TextFile::Impl::Mode::Output;
    impl.buf.clear();
    impl.buf.reserve(kBufferSize);
}

} // namespace

void TextFile::Rewrite() {
    if (!enter(checked_)) return;
    if (impl_->is_stdout) return;
    open_for_output(*impl_, name_, checked_, O_WRONLY | O_CREAT | O_TRUNC, held_fd_);
}

void TextFile::Append() {
    if (!enter(checked_)) return;
    if (impl_->is_stdout) return;
    if (name_.empty()) { fail(checked_, 2); return; }
    open_for_output(*impl_, name_, checked_, O_WRONLY | O_APPEND, held_fd_);
}

void TextFile::Close() {
    if (!enter(checked_)) return;
    if (impl_->mode == Impl::Mode::Closed) { fail(checked_, 103); return; }
    int code = impl_->close_fd();
    if (code != 0) fail(checked_, code);
}

namespace {

// Checks that the file is open for input; false when the operation must do
// nothing.
bool can_read(TextFile::Impl& impl, bool checked) {
    if (!enter(checked)) return false;
    if (impl.mode == TextFile::Impl::Mode::Closed) { fail(checked, 103); return false; }
    if (impl.mode == TextFile::Impl::Mode::Output) { fail(checked, 104); return false; }
    return true;
}

// Reports a failed read() once.
void report_read_error(TextFile::Impl& impl, bool checked) {
    if (impl.read_error != 0) {
        int code = impl.read_error;
        impl.read_error = 0;
        fail(checked, code);
    }
}

// Skips blanks, tabs and line ends, then takes the number's text up to the
// next of them, a character 26 or the end. Any other character, a control
// character or a NUL included, belongs to the text. Returns false when the
// end of the file came first; `skipped` tells whether anything was passed
// over.
bool number_text(TextFile::Impl& impl, std::string& text, bool& skipped) {
    skipped = false;
    int c;
    while ((c = impl.peek()) != -1 && IsNumberSeparator(static_cast<char>(c))) {
        impl.advance();
        skipped = true;
    }
    if (c == -1) return false;
    while ((c = impl.peek()) != -1 && !IsNumberSeparator(static_cast<char>(c))) {
        text.push_back(static_cast<char>(c));
        impl.advance();
    }
    return true;
}

} // namespace

int32_t TextFile::ReadInt() {
    if (!can_read(*impl_, checked_)) return 0;
    std::string text;
    bool skipped = false;
    bool found = number_text(*impl_, text, skipped);
    report_read_error(*impl_, checked_);
    if (!found) return 0;
    int32_t value = 0;
    if (!ParseIntText(text, value)) { fail(checked_, 106); return 0; }
    return value;
}

double TextFile::ReadReal() {
    if (!can_read(*impl_, checked_)) return 0.0;
    std::string text;
    bool skipped = false;
    bool found = number_text(*impl_, text, skipped);
    report_read_error(*impl_, checked_);
    if (!found) {
        // Only blanks and line ends left: 0; nothing left at all: invalid.
        if (!skipped) fail(checked_, 106);
        return 0.0;
    }
    double value = 0.0;
    if (!ParseRealText(text, value)) { fail(checked_, 106); return 0.0; }
    return value;
}

std::string TextFile::ReadStr(std::size_t max_len) {
    if (!can_read(*impl_, checked_)) return std::string();
    std::string text;
    // Take the line's characters from the read-ahead buffer a run at a time.
    for (;;) {
        if (impl_->pos >= impl_->buf.size() && !impl_->refill()) break;
        const char* b = impl_->buf.data() + impl_->pos;
        const char* e = impl_->buf.data() + impl_->buf.size();
        const std::size_t room = max_len - text.size();
        if (static_cast<std::size_t>(e - b) > room) e = b + room;
        const char* q = b;
        while (q < e && *q != '\r' && *q != '\n' && *q != 26) ++q;
        text.append(b, static_cast<std::size_t>(q - b));
        impl_->pos += static_cast<std::size_t>(q - b);
        if (q < e || text.size() >= max_len) break;
    }
    report_read_error(*impl_, checked_);
    return text;
}

void TextFile::ReadLn() {
    if (!can_read(*impl_, checked_)) return;
    int c;
    while ((c = impl_->peek()) != -1) {
        impl_->advance();
        if (c == '\n') break;
        if (c == '\r') {
            if (impl_->peek() == '\n') impl_->advance();
            break;
        }
    }
    report_read_error(*impl_, checked_);
}

bool TextFile::Eof() {
    if (!enter(checked_)) return true;
    if (impl_->mode == Impl::Mode::Closed) { fail(checked_, 103); return true; }
    if (impl_->mode == Impl::Mode::Output) { fail(checked_, 104); return true; }
    bool at_end = impl_->peek() == -1;
    report_read_error(*impl_, checked_);
    return at_end;
}

namespace {

bool can_write(TextFile::Impl& impl, bool checked) {
    if (!enter(checked)) return false;
    if (impl.mode == TextFile::Impl::Mode::Closed) { fail(checked, 103); return false; }
    if (impl.mode == TextFile::Impl::Mode::Input) { fail(checked, 105); return false; }
    return true;
}

// Passes what was appended to the buffer on when the buffer is full (at
// once for standard output).
void written(TextFile::Impl& impl, bool checked) {
    if (impl.is_stdout || impl.buf.size() >= kBufferSize) {
        int code = impl.flush();
        if (code != 0) fail(checked, code);
    }
}

} // namespace

void TextFile::Write(std::string_view text) {
    if (!can_write(*impl_, checked_)) return;
    impl_->buf.append(text);
    written(*impl_, checked_);
}

void TextFile::WriteLn() {
    if (!can_write(*impl_, checked_)) return;
    impl_->buf.append("\r\n");
    written(*impl_, checked_);
}

TextFile& TextFile::StdOut() {
    static TextFile* out = [] {
        auto* f = new TextFile;
        f->impl_->fd = 1;
        f->impl_->is_stdout = true;
        f->impl_->mode = Impl::Mode::Output;
        return f;
    }();
    return *out;
}

} // namespace rtl
