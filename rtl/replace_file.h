// Writing a text file so that a failure leaves the file it would replace
// whole.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// Creates (or replaces) `name` and writes the lines, each ended with CR LF.
// Returns 0, or the input/output error code of the first failure (101 when
// the disk is full). Drops an input/output error recorded before and leaves
// none recorded.
//
// A new file, or an existing plain file with one name owned by this user
// (also when reached through a symbolic link), is written completely under
// a temporary name in the same folder, flushed to the disk and then renamed
// to the target: a failure leaves the target as it was and no temporary
// file behind; the replaced file keeps its access rights and group, a link
// that led to it still leads to it. Any other target (a device, a file with
// several names or of another owner, a folder the user may not add to) is
// written directly and may then be left incomplete by a failure.
int ReplaceTextFile(const std::string& name, const std::vector<std::string>& lines);

} // namespace rtl
