#include "rtl/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "rtl/errors.h"
#include "rtl/files.h"
#include "rtl/textfile.h"

namespace rtl {

namespace {

// Creates (or empties) `name` and writes the lines, each ended with CR LF.
// Returns 0, or the input/output error code of the first failure.
int WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    (void)IOResult();
    int error = 0;
    {
        TextFile f;
        f.set_checked(false);
        f.Assign(name);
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

// Folder part of a name, with its last "/" ("" for a name without one).
std::string FolderOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// Follows the symbolic links from `name` as the system would (a relative
// link from the folder of the link) to the name of the file itself, which
// need not exist: a link to nothing leads to the file it would create.
// `exists` and `st` tell what is there. Returns 0 or the error code.
int FollowLinks(const std::string& name, std::string& final_name, bool& exists, struct stat& st) {
    final_name = name;
    exists = false;
    for (int links = 0;; ++links) {
        if (::lstat(final_name.c_str(), &st) != 0) return errno == ENOENT ? 0 : FileSystemErrorCode(errno);
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            return 0;
        }
        if (links == 40) return FileSystemErrorCode(ELOOP);
        std::error_code ec;
        const std::string to = std::filesystem::read_symlink(final_name, ec).string();
        if (ec) return FileSystemErrorCode(ec.value());
        if (to.empty()) return 3;
        final_name = to.front() == '/' ? to : FolderOf(final_name) + to;
    }
}

} // namespace

int ReplaceTextFile(const std::string& name, const std::vector<std::string>& lines) {
    (void)IOResult();
    if (name.empty() || !ValidFileName(name)) return 3;
    std::string final_name;
    bool exists = false;
    struct stat st {};
    int error = FollowLinks(name, final_name, exists, st);
    if (error != 0) return error;
    // Writing to a FIFO would wait for a reader, and a folder or a device
    // cannot be stood in for by a file.
    if (exists && !S_ISREG(st.st_mode)) return kTargetNotAFile;

    // A short name, whatever the target's length, beside the file it replaces.
    const std::string prefix = FolderOf(final_name) + ".tolvik-" + std::to_string(::getpid()) + "-";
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
    // The writer opens the file by its name, so the rights just given apply:
    // a target this user may not write is not replaced either.
    if (error == 0) error = WriteLines(temp, lines);
    if (error == 0 && ::fsync(fd) != 0) error = FileSystemErrorCode(errno);
    ::close(fd);
    if (error == 0 && ::rename(temp.c_str(), final_name.c_str()) != 0) error = FileSystemErrorCode(errno);
    if (error != 0) ::unlink(temp.c_str());
    return error;
}

std::string ReplaceErrorMessage(int code) {
    return code == kTargetNotAFile ? std::string("Not a file") : io_error_message(code);
}

} // namespace rtl
