#pragma once
// What a windowed backend offers beyond the Backend interface, for tests
// and tools that drive a real window. Free of any SDL header.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

class WindowedBackend : public Backend {
 public:
  /// The native (X11) window id, 0 when there is none or it is not X11.
  virtual unsigned long NativeWindowId() = 0;
  /// The integer scale factor of the open window (0 when closed).
  virtual int Scale() = 0;
  /// Presents the surface now and reads the window's pixels back, one RGB
  /// triple per screen pixel (the top-left window pixel of each scaled
  /// block); false when nothing can be read.
  virtual bool ReadWindow(std::vector<std::uint8_t>& rgb, int& width, int& height) = 0;
  /// Handles the host events waiting now.
  virtual void PumpEvents() = 0;
  /// Where the host pointer is, in screen pixels, as last reported.
  virtual void HostPointer(int& x, int& y) = 0;
};

}  // namespace platform
