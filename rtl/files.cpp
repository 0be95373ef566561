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

bool IdentifyFile(const std::string& name, FileIdentity& id) {
    require_valid(name);
    struct stat st {};
    if (name.empty() || ::stat(name.c_str(), &st) != 0) return false;
    id.device = static_cast<uint64_t>(st.st_dev);
    id.inode = static_cast<uint64_t>(st.st_ino);
    id.regular = S_ISREG(st.st_mode);
    return true;
}

} // namespace rtl
