#pragma once
// What a windowed backend offers beyond the Backend interface, for tests
// and tools that drive a real window. Free of any SDL header.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host_backend.h"

namespace platform {

class WindowedBackend : public HostBackend {
 public:
  /// The native (X11) window id, 0 when there is none or it is not X11.
  virtual unsigned long NativeWindowId() = 0;
  /// The integer scale factor of the open window (0 when closed): the
  /// largest that fits the window's current size, at least 1.
  virtual int Scale() = 0;
  /// Where the scaled screen's top-left corner lies in the window (it is
  /// centred in a window larger than it).
  virtual void Origin(int& x, int& y) = 0;
  /// How many times the window has been painted.
  virtual std::uint64_t Presents() = 0;
  /// Presents the surface now and reads the window's pixels back, one RGB
  /// triple per screen pixel (the top-left window pixel of each scaled
  /// block); false when nothing can be read.
  virtual bool ReadWindow(std::vector<std::uint8_t>& rgb, int& width, int& height) = 0;
  /// Handles the host events waiting now.
  virtual void PumpEvents() = 0;
  /// Where the host pointer is, in screen pixels, as last reported.
  virtual void HostPointer(int& x, int& y) = 0;

 protected:
  using HostBackend::HostBackend;
};

}  // namespace platform
