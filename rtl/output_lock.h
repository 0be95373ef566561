// A writer's hold on the files it writes and on their folder, against other
// writers.
//
// Two processes that write the same files at once mix what they write. A
// writer holds its files with advisory locks (flock): they bind only other
// holders, never stop a reader or a writer that takes none, and go with the
// process that holds them, however it ends. No file is made for them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace rtl {

class OutputLock {
public:
    enum class Outcome {
        held,        // this object holds the folder and the files until it is destroyed
        unlocked,    // they cannot be locked here (see below): nothing is held
        folder_busy, // another holder has the folder: nothing is held
        file_busy,   // another holder has files[busy_file()]: nothing is held
    };

    // Takes the folder and the files in it (different files, in the order
    // given; they need not exist yet) for this object, without waiting. A
    // folder that cannot be opened, a file that is not a regular one (a
    // folder, FIFO, device or socket) or a file system without locks gives
    // `unlocked`. Raises EInOutError(3) for a name holding a NUL byte.
    OutputLock(const std::string& folder, const std::vector<std::string>& files);
    ~OutputLock();
    OutputLock(OutputLock&& other) noexcept;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    OutputLock& operator=(OutputLock&&) = delete;

    Outcome outcome() const { return outcome_; }
    std::size_t busy_file() const { return busy_file_; }

private:
    void Release();

    std::vector<int> descriptors_; // open while held
    Outcome outcome_ = Outcome::unlocked;
    std::size_t busy_file_ = 0;
};

} // namespace rtl
