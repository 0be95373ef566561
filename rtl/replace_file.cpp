#include "rtl/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "rtl/errors.h"
#include "rtl/files.h"
#include "rtl/textfile.h"

namespace rtl {

namespace {

ReplaceMadeCall g_made_call;

// Writes the lines, each ended with CR LF, into the file open on fd (named
// `name`), from its start. Returns 0, or the input/output error code of the
// first failure.
int WriteLines(const std::string& name, int fd, const std::vector<std::string>& lines) {
    (void)IOResult();
    int error = 0;
    {
        TextFile f;
        f.set_checked(false);
        f.AssignHeld(name, fd);
        f.Rewrite();
        for (const std::string& line : lines) {
            f.Write(line);
            f.WriteLn();
        }
        // Once an operation has failed the later ones do nothing, so the
        // record holds the first failure.
        error = IOResult();
        if (error == 0) {
            f.Close();
            error = IOResult();
        }
    } // a file left open after a failure is closed quietly here
    (void)IOResult();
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
    case ENAMETOOLONG:
    case ELOOP: return 3;
    default: return 5;
    }
}

// True when the name itself (not followed, if a link) is the file open on fd.
bool NamesFile(const std::string& name, int fd) {
    struct stat named {}, open {};
    return ::lstat(name.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

} // namespace

int ReplaceTextFile(const std::string& name, const std::vector<std::string>& lines) {
    (void)IOResult();
    if (name.empty() || !ValidFileName(name)) return 3;
    // The file itself, through the links that lead to it; it need not exist.
    const FilePlace place = LocateFile(name);
    if (place.kind == FilePlace::Kind::nowhere) return FileSystemErrorCode(place.error);
    const std::string& final_name = place.path;
    const bool exists = place.kind == FilePlace::Kind::existing;
    // Writing to a FIFO would wait for a reader, and a folder or a device
    // cannot be stood in for by a file.
    if (exists && !place.file.regular) return kTargetNotAFile;
    struct stat st {};
    if (exists && ::stat(final_name.c_str(), &st) != 0) return FileSystemErrorCode(errno);
    // A target this user may not write is not replaced either, though the
    // folder would let its name take another file.
    if (exists && ::faccessat(AT_FDCWD, final_name.c_str(), W_OK, AT_EACCESS) != 0)
        return FileSystemErrorCode(errno);
    int error = 0;

    // A short name, whatever the target's length, beside the file it replaces.
    const std::string prefix = FolderPart(final_name) + ".tolvik-" + std::to_string(::getpid()) + "-";
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + std::to_string(attempt) + ".tmp";
        do {
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return FileSystemErrorCode(errno);

    if (exists) {
        // The new file takes over the target's group, then its access
        // rights (a change of group may clear some of them). A group this
        // user may not give (EPERM) leaves the file in the user's own.
        struct stat made {};
        if (::fstat(fd, &made) != 0) error = FileSystemErrorCode(errno);
        if (error == 0 && made.st_gid != st.st_gid && ::fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 &&
            errno != EPERM)
            error = FileSystemErrorCode(errno);
        if (error == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) error = FileSystemErrorCode(errno);
    }
    // The lines go into the file made here, through its descriptor: whatever
    // the hidden name leads to meanwhile never receives them.
    if (error == 0 && g_made_call) g_made_call(temp);
    if (error == 0) error = WriteLines(temp, fd, lines);
    if (error == 0 && ::fsync(fd) != 0) error = FileSystemErrorCode(errno);
    // Only the file written takes the target's name. Where something else
    // took the hidden name meanwhile, it is reported and left where it is,
    // and so is the target, unless the swap came at the very last moment:
    // the look after the rename still tells that the save failed.
    if (error == 0 && !NamesFile(temp, fd)) {
        error = kReplacedMeanwhile;
    } else if (error == 0) {
        if (::rename(temp.c_str(), final_name.c_str()) != 0)
            error = FileSystemErrorCode(errno);
        else if (!NamesFile(final_name, fd))
            error = kReplacedMeanwhile;
    }
    ::close(fd);
    if (error != 0 && error != kReplacedMeanwhile) ::unlink(temp.c_str());
    return error;
}

std::string ReplaceErrorMessage(int code) {
    if (code == kTargetNotAFile) return "Not a file";
    if (code == kReplacedMeanwhile) return "Another program replaced the new file while it was written";
    return io_error_message(code);
}

void SetReplaceMadeCall(ReplaceMadeCall call) { g_made_call = std::move(call); }

} // namespace rtl
