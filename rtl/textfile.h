// Text files as the model reads and writes them.
//
// Lines are written with CR LF; a line read ends at LF, CR or CR LF, and a
// character 26 ends the file. Numbers are read and written with "." whatever
// the process's decimal separator; only blanks, tabs and line ends separate
// numbers read.
//
// Only a regular file is opened for reading (Reset): a folder, FIFO, device
// or socket is refused with error 5, never waited on. A name holding a NUL
// byte is refused with error 3 by every open.
//
// Each file is in checked mode (the default) or unchecked mode. In checked
// mode a failing operation raises EInOutError at once. In unchecked mode it
// records its error code process-wide; until the record is taken with
// IOResult(), every later text-file operation on any file (standard output
// included) does nothing: numbers read 0, texts read empty, Eof is true. A
// checked operation reached while an error is recorded raises that error
// (and takes the record).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace rtl {

// True for the characters that separate numbers in a text file: blank, tab,
// carriage return and line feed. Every other character belongs to a number's
// text, so a control character or a NUL makes it malformed.
inline bool IsNumberSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The input/output error code of an open of the name that the system
// refused with errno err, as Reset, Rewrite and Append report it.
int OpenErrorCode(int err, const std::string& name);

// Takes and clears the recorded input/output error; 0 when none.
int IOResult();
// True while an input/output error is recorded (does not take it).
bool io_error_pending();

class TextFile {
public:
    TextFile();
    ~TextFile();                       // closes quietly, never raises
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void Assign(const std::string& name);
    // Assigns a file that its holder keeps open for writing on `fd` (a
    // negative fd: as Assign). Rewrite then empties, and Append extends,
    // that very file through a descriptor of its own, whatever the name
    // leads to meanwhile; Close closes that descriptor, never the holder's.
    // Reset still opens the name. The name is kept for the error codes.
    void AssignHeld(const std::string& name, int fd);
    void set_checked(bool checked) { checked_ = checked; }
    bool is_open() const;

    void Reset();                      // open for reading
    void Rewrite();                    // create or empty, open for writing
    void Append();                     // open for writing after the content
    void Close();

    int32_t ReadInt();                 // Read(f, integer)
    double ReadReal();                 // Read(f, real)
    std::string ReadStr(std::size_t max_len = 255); // rest of the line, at most max_len characters
    void ReadLn();                     // skip past the next line end
    bool Eof();

    void Write(std::string_view text);
    void WriteLn();                    // CR LF

    // Standard output as a text file (written with CR LF line ends).
    static TextFile& StdOut();

    struct Impl; // the open file and its buffer (textfile.cpp)

private:
    Impl* impl_;
    std::string name_;
    int held_fd_ = -1; // the holder's descriptor of the file, or -1
    bool checked_ = true;
};

} // namespace rtl
