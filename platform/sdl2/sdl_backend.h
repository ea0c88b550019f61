#pragma once
// The SDL2 window backend; its SDL parts stay inside sdl_backend.cpp.
#include <memory>

#include "platform/platform.h"

namespace platform {

/// A backend showing the surface in an SDL2 window (see sdl_backend.cpp).
/// Environment: LUSTR_SCALE (1 to 16) fixes the window's integer scale.
std::unique_ptr<Backend> MakeSdlBackend();

}  // namespace platform
