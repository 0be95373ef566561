// Folders and file names.
//
// The folder separator here is "/"; names the system builds use it.
//
// A name that holds a NUL byte names no file: the system would cut it at the
// NUL and reach another file. Every operation here and in rtl/textfile.h
// that opens, creates or examines a file or folder refuses such a name with
// the input/output error 3 ("Invalid filename").
#pragma once

#include <cstdint>
#include <string>

namespace rtl {

// False when the name holds a NUL byte.
bool ValidFileName(const std::string& name);
// A file name as error messages show it: every control character (codes 0
// to 31 and 127) written as \xHH, so a NUL shows as \x00; everything else
// as it is.
std::string ShownName(const std::string& name);

// Creates the folder with its missing parents; the outcome is not reported,
// except that a name holding a NUL byte raises EInOutError(3).
void ForceDirectories(const std::string& path);
// True when the name leads (links followed) to a regular file that can be
// opened for reading; a folder, FIFO, device or socket is not one, and is
// never waited on. Raises EInOutError(3) for a name holding a NUL byte.
bool FileReadable(const std::string& name);

// Opens an input for reading without ever waiting on it. Returns the
// descriptor (in blocking mode) of a regular file; or -1, with `not_regular`
// true when the name leads to a folder, FIFO, device or socket, else with
// errno of the failed open. The name must be valid (ValidFileName).
int OpenRegularInput(const std::string& name, bool& not_regular);

// What a name leads to on disk, links followed: the same device and file
// number is the same file, however the name is spelled or linked.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool regular = false; // a regular file (not a folder, FIFO, device, ...)
    bool folder = false;  // a folder
};
bool SameFile(const FileIdentity& a, const FileIdentity& b);
// True, with `id` filled, when the name leads to an existing file or folder;
// false when it leads nowhere or cannot be examined. Raises EInOutError(3)
// for a name holding a NUL byte.
bool IdentifyFile(const std::string& name, FileIdentity& id);

// True, with `id` filled, for an open descriptor that can be examined.
bool IdentifyOpenFile(int fd, FileIdentity& id);

// The folder part of a name, up to and with its last "/" ("" for a bare
// name, which lies in the working folder).
std::string FolderPart(const std::string& name);
// 0 when `folder` (links followed; "" is the working folder) is a folder
// that is there, with `id` filled where given; else the errno that looking
// at it gives, ENOTDIR where it is something else.
int FolderError(const std::string& folder, FileIdentity* id = nullptr);

// Where writing to a name lands, whether or not the file is there yet.
// Symbolic links are followed as opening the name for writing follows them
// (a relative link from the link's own folder), down to the file they lead
// to or, where nothing is there yet, to the name that writing would create.
struct FilePlace {
    enum class Kind {
        nowhere,  // writing creates nothing: a folder on the way is missing or
                  // cannot be searched, the links loop, the name ends in a folder
        existing, // a file (or folder, FIFO, ...) is there: `file`
        to_make,  // nothing is there yet: writing creates the entry `entry`
                  // of the folder `file`
    };
    Kind kind = Kind::nowhere;
    FileIdentity file;
    std::string path;  // existing, to_make: the name with its links followed
    std::string entry; // existing, to_make: the last part of `path`, its name in its folder
    int error = 0;     // nowhere: the errno of what stopped the way, as opening
                       // the name for writing (creating it) gives it
};
// Raises EInOutError(3) for a name holding a NUL byte.
FilePlace LocateFile(const std::string& name);
// True when two places are one file: the same file there now, or the same
// entry of the same folder still to be made. A place that is nowhere is
// no file.
bool SamePlace(const FilePlace& a, const FilePlace& b);

} // namespace rtl
