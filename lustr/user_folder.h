#pragma once
// The folder of the user's own that LUSTR runs in when started with
// --user-folder (as the desktop entry does), so that the options file and
// the exports land there and not in whatever directory the desktop chose.
#include <string>

#include "common/file_write.h"

namespace lustr {

// $XDG_DATA_HOME/lustr, or $HOME/.local/share/lustr when XDG_DATA_HOME is
// unset, empty or not an absolute path (the XDG rule); empty when neither
// gives a folder. Either argument may be null.
std::string UserFolderFor(const char* xdgDataHome, const char* home);

// UserFolderFor the environment.
std::string UserFolder();

// Makes the user's folder when it is missing (with its parents) and makes
// it the working directory. On failure the message names the folder and the
// cause, and the working directory is unchanged.
common::FileResult EnterUserFolder();

}  // namespace lustr
