#pragma once
// A small modal notice in the middle of the screen, for failures the user
// must see (an export that could not be written).
#include <string>

namespace lustr {

// Shows the message (split into two lines after its last ": ") until a
// mouse click or a key; the screen under it comes back afterwards. Without
// memory for the box the message goes to standard output instead.
// True when the box could not save the screen under it (its pixels stay).
bool ShowMessageBox(const std::string& message);

// The two lines ShowMessageBox shows.
void SplitMessage(const std::string& message, std::string& first, std::string& second);

}  // namespace lustr
