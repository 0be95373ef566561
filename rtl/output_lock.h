// A writer's hold on the files it writes, against other writers.
//
// Two processes that write the same files at once mix what they write. A
// writer holds its files with advisory locks (flock): they bind only other
// holders, never stop a reader or a writer that takes none, and go with the
// process that holds them, however it ends. No file is made for them but
// the files themselves.
//
// While it holds them, the writer writes the files through the descriptors
// of the hold (descriptor()), never by their names: a name that is removed,
// renamed or pointed elsewhere meanwhile then leads to another file, which
// the writer's rows never reach. FirstMoved() tells the writer, once it is
// done, whether every name still leads to the file it wrote.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rtl {

class OutputLock {
public:
    enum class Outcome {
        held,         // this object holds the files until it is destroyed
        unlocked,     // they cannot be held here (see below): nothing is held
        busy,         // another holder has files[stopping_file()], or keeps
                      // making and removing it under this one's hands:
                      // nothing is held
        same_file,    // files[stopping_file()] is the same file as
                      // files[same_as()]: nothing is held
        cannot_write, // files[stopping_file()] cannot be opened or made for
                      // writing (a folder among them); error() is the errno
                      // of that: nothing is held
    };

    // Takes the files (in the order given) for this object, without
    // waiting. Each is opened for writing without emptying it; one that is
    // not there yet is made, empty, where writing its name would make it
    // (links followed). A file that another holder makes or removes between
    // the look for it and its opening is looked for again; where that keeps
    // happening the outcome is `busy`, never `unlocked`. The first file
    // that stops the hold (busy, same_file, cannot_write) gives the outcome;
    // where none does, the outcome is `unlocked` when a file is a FIFO,
    // device or socket or lies on a file system without locks, else `held`.
    // A file this object made is removed again when the object lets it go
    // still empty, so a holder that stops, or whose writer never wrote the
    // file, leaves no file that was not there. Raises EInOutError(3) for a
    // name holding a NUL byte; whatever else is raised on the way (by the
    // calls below, or for want of memory) leaves nothing open, held or made.
    explicit OutputLock(const std::vector<std::string>& files);
    ~OutputLock();
    OutputLock(OutputLock&& other) noexcept;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    OutputLock& operator=(OutputLock&&) = delete;

    Outcome outcome() const { return outcome_; }
    // The file that stopped the hold (busy, same_file, cannot_write).
    std::size_t stopping_file() const { return stopping_file_; }
    std::size_t same_as() const { return same_as_; }
    // With cannot_write: the errno that opening files[stopping_file()] for
    // writing (creating it where missing) gives.
    int error() const { return error_; }

    // With held: the descriptor, open for writing, of the file held for
    // files[file], owned by this object; -1 otherwise. The writer writes
    // through it (or through a duplicate of it) and never closes it.
    int descriptor(std::size_t file) const;
    // With held: the first of the files whose name no longer leads to the
    // file held (it was removed, renamed or replaced since), if any.
    std::optional<std::size_t> FirstMoved() const;

    // The lock call of every hold: flock(2), or a call put in its place
    // that takes and returns what flock does (one that keeps the rules of
    // another file system, or that acts at the moment a file is locked);
    // empty restores flock.
    using LockCall = std::function<int(int fd, int operation)>;
    static void SetLockCall(LockCall call);
    // Called, where set, with the name of each file between the look at
    // where it leads and its opening: the moment at which another holder
    // may make or remove it.
    using LookCall = std::function<void(const std::string& name)>;
    static void SetLookCall(LookCall call);

private:
    struct Held {
        int fd = -1;
        std::size_t file = 0;  // its place among the files given
        std::string name;      // as given
        std::string made_path; // where this object made the file; empty when it found it there
        bool busy = false;     // locked by another holder
    };
    void Take(const std::vector<std::string>& files);
    void Release();

    std::vector<Held> files_; // open while held
    Outcome outcome_ = Outcome::unlocked;
    std::size_t stopping_file_ = 0;
    std::size_t same_as_ = 0;
    int error_ = 0;
};

} // namespace rtl
