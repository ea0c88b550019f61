#pragma once
// File names on a host whose file system has case, for programs whose
// names come upper-cased the way the old file system took them.
#include <string>

namespace common {

// The file a name stands for: the name itself when it exists, else the
// path whose every part is the entry of its directory that upper-cases to
// the same (the first in sorted order when there are several), else the
// name unchanged. So the upper-cased "/HOME/ME/TRACE.PRE" of a command
// line still finds "/home/me/trace.pre".
std::string ResolveNameCase(const std::string& name);

}  // namespace common
