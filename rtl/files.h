// Folders and file names.
//
// The folder separator here is "/". Splitting a name accepts both "/" and "\"
// as separators; names the system builds use "/".
#pragma once

#include <string>

namespace rtl {

// Creates the folder with its missing parents; the outcome is not reported.
void ForceDirectories(const std::string& path);
// Folder part of a name, up to and including the last "/" or "\"; "" if none.
std::string ExtractFilePath(const std::string& name);
// File part of a name, after the last "/" or "\".
std::string ExtractFileName(const std::string& name);
// True when the file exists and can be opened for reading.
bool FileReadable(const std::string& name);

} // namespace rtl
