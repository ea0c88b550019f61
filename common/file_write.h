#pragma once
// Replacing a whole file (the scene file, the options file, a screenshot)
// so that a good file is never replaced by a broken one.
#include <string>

#include "common/io_error.h"

namespace common {

// Writes bytes to path: a temporary file beside the target is written,
// synced and closed, then renamed over the target. On failure the temporary
// is removed and an existing target is left untouched.
// - A symbolic link is followed: its target is replaced, beside the target,
//   and the link stays.
// - An existing regular file keeps its mode (and, where allowed, its owner);
//   a new file gets 0666 less the umask. A name that is a directory or no
//   regular file (a FIFO, a device) is refused.
// - When the directory takes no new file but the file itself is writable,
//   the file is written in place; a failure is reported all the same.
// - Temporaries are named ".lustr-PID-N.tmp", short whatever the target's
//   name; those of processes that are gone are removed by the next save in
//   the directory, as are "NAME.tmpPID" leftovers of earlier versions.
FileResult WriteFileAtomically(const std::string& path, const std::string& bytes);

// Where a write to path lands: the target of the chain of symbolic links
// that path may be (relative links are read from their own directory), or
// path itself. A link to a missing file gives the missing file.
std::string FollowLinks(const std::string& path);

// The directory part of a path ("" for a bare name; "/" for "/x").
std::string DirectoryOf(const std::string& path);

// The refusal a save of path would meet before anything is written, for a
// program that can tell the user before a long computation: a missing
// directory, a directory or a special file under the name. ok otherwise.
FileResult CheckWritableName(const std::string& path);

}  // namespace common
