// A writer's hold on the files it writes, against other writers.
//
// Two processes that write the same files at once mix what they write. A
// writer holds its files with advisory locks (flock): they bind only other
// holders, never stop a reader or a writer that takes none, and go with the
// process that holds them, however it ends. No file is made for them but
// the files themselves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rtl {

class OutputLock {
public:
    enum class Outcome {
        held,      // this object holds the files until it is destroyed
        unlocked,  // they cannot be held here (see below): nothing is held
        busy,      // another holder has files[busy_file()]: nothing is held
        same_file, // files[busy_file()] is the same file as files[same_as()]: nothing is held
    };

    // Takes the files (in the order given) for this object, without
    // waiting. Each is opened for writing without emptying it; one that is
    // not there yet is made, empty, where writing its name would make it
    // (links followed). Gives `unlocked` where a file cannot be opened or
    // made for writing, is not a regular file (a folder, FIFO, device or
    // socket), or lies on a file system without locks. A file this object
    // made is removed again when the object lets it go still empty, so a
    // holder that stops, or whose writer never wrote the file, leaves no
    // file that was not there. Raises EInOutError(3) for a name holding a
    // NUL byte.
    explicit OutputLock(const std::vector<std::string>& files);
    ~OutputLock();
    OutputLock(OutputLock&& other) noexcept;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    OutputLock& operator=(OutputLock&&) = delete;

    Outcome outcome() const { return outcome_; }
    std::size_t busy_file() const { return busy_file_; }
    std::size_t same_as() const { return same_as_; }

    // The lock call of every hold: flock(2), unless another is put in its
    // place (the tests put one that keeps another file system's rules);
    // null restores flock. It takes and returns what flock does.
    using LockCall = int (*)(int fd, int operation);
    static void SetLockCall(LockCall call);

private:
    struct Held {
        int fd = -1;
        std::string name;      // as given
        std::string made_path; // where this object made the file; empty when it found it there
        bool busy = false;     // locked by another holder
    };
    void Take(const std::vector<std::string>& files);
    void Release();

    std::vector<Held> files_; // open while held
    Outcome outcome_ = Outcome::unlocked;
    std::size_t busy_file_ = 0;
    std::size_t same_as_ = 0;
};

} // namespace rtl
