#pragma once
// File names on a host whose file system has case, for programs whose
// names come upper-cased the way the old file system took them.
#include <string>

namespace common {

// The file a name stands for: the name itself when it exists, else the
// path whose every part is the entry of its directory that upper-cases to
// the same (the first in sorted order when there are several). From the
// first part found in neither way on, the parts are kept as given, so a new
// file is made in the directory found. So the upper-cased
// "/HOME/ME/TRACE.PRE" of a command line still finds "/home/me/trace.pre",
// and "SCENES/GLASS.PRE" is written into "scenes" as "scenes/GLASS.PRE".
std::string ResolveNameCase(const std::string& name);

// Whether a command-line argument that begins with "/" is a host path rather
// than a DOS-style switch: it names an existing file or directory, or its
// directory part (below the root) exists, whatever the case of its names.
// "/textures/x.pre" in an existing /textures is a path; "/cmenu" is not.
bool IsHostPath(const std::string& argument);

}  // namespace common
