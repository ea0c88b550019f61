#pragma once
// Replacing a whole file (the scene file, the options file, a screenshot)
// so that a good file is never replaced by a broken one.
#include <string>

#include "common/io_error.h"

namespace common {

// Writes bytes to path: a temporary file beside the target is written,
// synced and closed, then renamed over the target. On failure the temporary
// is removed and an existing target is left untouched. After a power cut
// the target holds the old bytes or the new ones, whole: the rename itself
// is not synced, so the old file may be back.
// - A symbolic link is followed: its target is replaced, beside the target,
//   and the link stays. A loop or a chain of more than 40 links is refused
//   (ELOOP), as is a link the kernel's protected-symlinks rule would not
//   follow (see FollowLinks); the links are left as they are.
// - An existing regular file keeps its mode (and, where allowed, its owner);
//   a new file gets 0666 less the umask. All twelve mode bits are kept
//   (set-user-id, set-group-id and sticky included) where the owner may set
//   them. A name that is a directory or no regular file (a FIFO, a device)
//   is refused.
// - When the directory takes no new file, or refuses the rename over the
//   file (a sticky directory and a file of another user), but the file
//   itself is writable, the file is written in place; a failure is reported
//   all the same.
// - Temporaries are named ".lustr-NS-BOOT-PID-N.tmp" (NS the inode of the
//   PID namespace, BOOT the boot id's hexadecimal digits), short whatever
//   the target's name. The next save in the directory removes those of this
//   namespace and this boot whose process is gone; it leaves every other
//   name, since a process of a container sharing the directory, or of
//   another machine, cannot be told dead from here.
FileResult WriteFileAtomically(const std::string& path, const std::string& bytes);

// Where a write to path lands, in target: the end of the chain of symbolic
// links that path may be (relative links are read from their own
// directory), or path itself. A link to a missing file gives the missing
// file. Returns 0, ELOOP for a loop or more than 40 links, or EACCES for a
// link in a sticky directory that everyone may write whose owner is neither
// the directory's owner nor the user who runs the program (the kernel's
// protected-symlinks rule, applied whatever the system's setting).
int FollowLinks(const std::string& path, std::string& target);

// The directory part of a path ("" for a bare name; "/" for "/x").
std::string DirectoryOf(const std::string& path);

// The refusal a save of path would meet before anything is written, for a
// program that can tell the user before a long computation: a missing
// directory, a directory or a special file under the name. ok otherwise.
FileResult CheckWritableName(const std::string& path);

}  // namespace common
