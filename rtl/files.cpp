#include "rtl/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "rtl/errors.h"

namespace rtl {

namespace {

void require_valid(const std::string& name) {
    if (!ValidFileName(name)) throw EInOutError(3);
}

} // namespace

bool ValidFileName(const std::string& name) { return name.find('\0') == std::string::npos; }

std::string ShownName(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(name.size());
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 32 || c == 127) {
            shown += "\\x";
            shown += hex[c >> 4];
            shown += hex[c & 0xF];
        } else {
            shown += ch;
        }
    }
    return shown;
}

void ForceDirectories(const std::string& path) {
    require_valid(path);
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (p.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(p), ec);
}

int OpenRegularInput(const std::string& name, bool& not_regular) {
    not_regular = false;
    // Only a regular file is opened: opening a FIFO would wait for a
    // writer, and a device may never end. The check of the open descriptor
    // covers a name that changed in between; the open itself never waits.
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        not_regular = true;
        return -1;
    }
    int fd;
    do {
        fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        not_regular = true;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool FileReadable(const std::string& name) {
    require_valid(name);
    if (name.empty()) return false;
    bool not_regular = false;
    const int fd = OpenRegularInput(name, not_regular);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }

namespace {

FileIdentity identity_of(const struct stat& st) {
    FileIdentity id;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.regular = S_ISREG(st.st_mode);
    id.folder = S_ISDIR(st.st_mode);
    return id;
}

// True when the folder that holds the last part of a name (any "/" after
// that part left out) is there.
bool folder_is_there(std::string name) {
    while (name.size() > 1 && name.back() == '/') name.pop_back();
    return FolderError(FolderPart(name)) == 0;
}

// The link's text, or false (errno set) when it cannot be read.
bool read_link(const std::string& name, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(name.c_str(), buffer.data(), buffer.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (buffer.size() >= 65536) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string FolderPart(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

int FolderError(const std::string& folder, FileIdentity* id) {
    struct stat st {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if (id) *id = identity_of(st);
    return 0;
}

bool IdentifyFile(const std::string& name, FileIdentity& id) {
    require_valid(name);
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
    id = identity_of(st);
    return true;
}

bool IdentifyOpenFile(int fd, FileIdentity& id) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    id = identity_of(st);
    return true;
}

FilePlace LocateFile(const std::string& name) {
    require_valid(name);
    FilePlace place;
    const auto nowhere = [&place](int error) {
        place.error = error;
        return place;
    };
    if (name.empty()) return nowhere(ENOENT);
    // As many links as the system follows in one name before it gives up.
    constexpr int kMaxLinks = 40;
    std::string path = name;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        const std::string folder = FolderPart(path);
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                place.kind = FilePlace::Kind::existing;
                place.file = identity_of(st);
                place.path = path;
                place.entry = path.substr(folder.size());
                return place;
            }
            std::string target;
            if (!read_link(path, target)) return nowhere(errno);
            if (target.empty()) return nowhere(ENOENT);
            path = target.front() == '/' ? target : folder + target;
            continue;
        }
        const int missing = errno;
        // A name ending in "/" whose last part is a file: as for a name that
        // ends in a folder (below), writing makes no file of it.
        if (missing == ENOTDIR && path.back() == '/' && folder_is_there(path)) return nowhere(EISDIR);
        if (missing != ENOENT) return nowhere(missing);
        // Nothing there: writing would create the last entry of the name
        // in its folder, if that folder is there.
        const std::string entry = path.substr(folder.size());
        if (entry.empty() || entry == "." || entry == "..") return nowhere(EISDIR);
        if (const int error = FolderError(folder, &place.file)) return nowhere(error);
        place.kind = FilePlace::Kind::to_make;
        place.path = path;
        place.entry = entry;
        return place;
    }
    return nowhere(ELOOP);
}

bool SamePlace(const FilePlace& a, const FilePlace& b) {
    if (a.kind != b.kind || a.kind == FilePlace::Kind::nowhere) return false;
    return SameFile(a.file, b.file) && (a.kind == FilePlace::Kind::existing || a.entry == b.entry);
}

} // namespace rtl
