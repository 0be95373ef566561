// Writing a text file so that a failure leaves the file it would replace
// whole.
#pragma once

#include <string>
#include <vector>

namespace rtl {

// Returned by ReplaceTextFile for a target that exists but is not a regular
// file (a folder, FIFO, device or socket).
inline constexpr int kTargetNotAFile = -1;

// Creates (or replaces) `name` and writes the lines, each ended with CR LF.
// Returns 0, kTargetNotAFile, or the input/output error code of the first
// failure (101 when the disk is full, 3 for a name that is too long or leads
// into a missing folder, 5 where the folder may not be changed). Drops an
// input/output error recorded before and leaves none recorded.
//
// The lines are written completely to a new file with a short name of its
// own in the target's folder (the folder of the file that symbolic links
// lead to), flushed to the disk and then renamed to the target. Whatever
// fails, the target stays as it was and no new file is left behind; a target
// that is not a regular file is not touched at all.
//
// A replaced file keeps its access rights and, where this user may give it,
// its group; it belongs to the user who saved it. A link that led to it still
// leads to it. Only the target's name takes the new file: other (hard) names
// of the replaced file keep the old content.
int ReplaceTextFile(const std::string& name, const std::vector<std::string>& lines);

// The reason of a failed ReplaceTextFile: "Not a file" for kTargetNotAFile,
// else the input/output error's message.
std::string ReplaceErrorMessage(int code);

} // namespace rtl
