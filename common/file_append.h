#pragma once
// Appending a block of text to a file that other processes may append to
// at the same time (an export file), so that a block lands whole or not at
// all.
#include <string>
#include <string_view>

#include "common/io_error.h"

namespace common {

// Appends text at the end of path, creating it (0666 less the umask) when
// missing; only a regular file is taken. When a write fails (a full disk)
// the file is cut back to its size before this append. An exclusive lock
// (flock) held from the size check to the cut keeps every other appender
// of ours out meanwhile, so the cut never takes another process's block nor
// lengthens a file that another cut has shortened.
FileResult AppendToFile(const std::string& path, std::string_view text);

}  // namespace common
