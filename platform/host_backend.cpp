#include "platform/host_backend.h"

#include <chrono>

namespace platform {
namespace {

std::uint64_t SteadyUs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

HostBackend::HostBackend(std::uint64_t buttonHoldUs) : buttons_(buttonHoldUs) {
  // Before a screen opens the host pointer counts as being at (0, 0).
  pointer_.MoveTo(0, 0);
}

std::uint64_t HostBackend::NowUs() const { return SteadyUs(); }

void HostBackend::MouseReset() {
  const Surface& s = GetSurface();
  pointer_.Reset(s.width - 1, s.height - 1);
  // The host pointer did not move: the program's pointer goes back to it.
  pointer_.MoveTo(hostX_, hostY_);
}

std::uint16_t HostBackend::MouseButtons() {
  Service();
  return buttons_.Read(NowUs());
}

void HostBackend::MouseMotion(std::int16_t& dx, std::int16_t& dy) {
  Service();
  pointer_.Read(dx, dy);
}

bool HostBackend::KeyWaiting() {
  Service();
  return !keys_.Empty();
}

std::uint16_t HostBackend::PeekKey() {
  Service();
  return keys_.Peek();
}

std::uint16_t HostBackend::ReadKey() {
  for (;;) {
    Service();
    if (!keys_.Empty()) return keys_.Pop();
    if (quit_ || !WaitForInput()) return keys::kEsc;
  }
}

bool HostBackend::QuitRequested() {
  Service();
  return quit_;
}

void HostBackend::PointerScreenOpened(int width, int height) {
  pointer_.Recentre(width - 1, height - 1);
  hostX_ = pointer_.X();
  hostY_ = pointer_.Y();
  pointer_.MoveTo(hostX_, hostY_);
}

void HostBackend::PointerAt(int x, int y) {
  hostX_ = x;
  hostY_ = y;
  pointer_.MoveTo(x, y);
}

void HostBackend::KeyDown(HostKey key, const KeyModifiers& mods) {
  textAllowed_ = KeyDownTypesText(mods);
  const std::uint16_t code = KeyDownCode(key, mods);
  if (code != 0) keys_.Push(code);
}

void HostBackend::Text(const char* text) {
  // Printable characters arrive here, already shifted; only those the BIOS
  // keyboard can type are kept.
  if (textAllowed_) keys_.PushText(text);
}

}  // namespace platform
