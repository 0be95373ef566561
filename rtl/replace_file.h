// Writing a text file so that a failure leaves the file it would replace
// whole.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace rtl {

// Returned by ReplaceTextFile for a target that exists but is not a regular
// file (a folder, FIFO, device or socket).
inline constexpr int kTargetNotAFile = -1;
// Returned by ReplaceTextFile when another program put something else in
// the new file's place before it took the target's name.
inline constexpr int kReplacedMeanwhile = -2;

// Creates (or replaces) `name` and writes the lines, each ended with CR LF.
// Returns 0, kTargetNotAFile, kReplacedMeanwhile, or the input/output error
// code of the first failure (101 when the disk is full, 3 for a name that is
// too long or leads into a missing folder, 5 where the folder may not be
// changed or the target may not be written). Drops an input/output error
// recorded before and leaves none recorded.
//
// The lines are written completely to a new file with a short name of its
// own in the target's folder (the folder of the file that symbolic links
// lead to), through the descriptor that made it, flushed to the disk and
// then renamed to the target. Whatever fails, the target stays as it was
// and no new file is left behind; a target that is not a regular file, or
// that this user may not write, is not touched at all. (Another program
// that swaps the new file for something else at the very moment of the
// rename gets its thing under the target's name; the save then fails with
// kReplacedMeanwhile all the same.)
//
// A replaced file keeps its access rights and, where this user may give it,
// its group; it belongs to the user who saved it. A link that led to it still
// leads to it. Only the target's name takes the new file: other (hard) names
// of the replaced file keep the old content.
int ReplaceTextFile(const std::string& name, const std::vector<std::string>& lines);

// The reason of a failed ReplaceTextFile: "Not a file" for kTargetNotAFile,
// a sentence for kReplacedMeanwhile, else the input/output error's message.
std::string ReplaceErrorMessage(int code);

// Called, where set, with the hidden name of each new file between its
// making and its writing: the moment at which another program may put
// something else in its place. Empty: nothing is called.
using ReplaceMadeCall = std::function<void(const std::string& made)>;
void SetReplaceMadeCall(ReplaceMadeCall call);

} // namespace rtl
