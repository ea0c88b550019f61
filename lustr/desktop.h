#pragma once
// The main screen's desktop: the raised frame round the screen and the
// sunken frame round the preview.
namespace lustr {

void DrawDesktop();

}  // namespace lustr
