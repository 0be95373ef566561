#include "rtl/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

int ReplaceTextFile(const std::string& name, const std::vector<std::string>& lines) {
    (void)IOResult();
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

} // namespace rtl
