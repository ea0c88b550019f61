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

void HostBackend::Poll() {
  if (pollsSinceInput_ < kSettlePolls) ++pollsSinceInput_;
  Service();
}

std::uint16_t HostBackend::MouseButtons() {
  Poll();
  const std::uint16_t state = buttons_.Read(NowUs());
  // A change the hold let through is new to the widgets after the one
  // reading it now, as much as an event is.
  if (state != lastButtons_) Input();
  lastButtons_ = state;
  return state;
}

void HostBackend::MouseMotion(std::int16_t& dx, std::int16_t& dy) {
  Poll();
  pointer_.Read(dx, dy);
}

bool HostBackend::KeyWaiting() {
  Poll();
  return !keys_.Empty();
}

std::uint16_t HostBackend::PeekKey() {
  Poll();
  return keys_.Peek();
}

std::uint16_t HostBackend::ReadKey() {
  for (;;) {
    Poll();
    if (!keys_.Empty()) return keys_.Pop();
    if (quit_ || !WaitForInput()) return keys::kEsc;
  }
}

bool HostBackend::QuitRequested() {
  Poll();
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
  Input();
}

void HostBackend::KeyDown(HostKey key, const KeyModifiers& mods) {
  Input();
  textAllowed_ = KeyDownTypesText(mods);
  const std::uint16_t code = KeyDownCode(key, mods);
  if (code != 0) keys_.Push(code);
}

void HostBackend::Text(const char* text) {
  // Printable characters arrive here, already shifted; only those the BIOS
  // keyboard can type are kept.
  Input();
  if (textAllowed_) keys_.PushText(text);
}

}  // namespace platform
