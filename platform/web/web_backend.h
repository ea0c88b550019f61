#pragma once
// The browser backend (Emscripten); its Emscripten parts stay inside
// web_backend.cpp.
#include <memory>

#include "platform/platform.h"

namespace platform {

/// A backend showing the surface in the page's canvas (the element with id
/// "canvas"), with the page's mouse and keyboard as the driver and the
/// BIOS keyboard, and the speaker through Web Audio.
std::unique_ptr<Backend> MakeWebBackend();

}  // namespace platform
