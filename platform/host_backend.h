#pragma once
// The input side of a backend fed by a host's events (a window system, a
// browser): the driver's buttons, motion counters and BIOS keyboard built
// from the input core. The backend proper opens and presents the screen,
// makes sound and time, and turns its host's events into the calls of the
// protected part below.
#include <cstdint>

#include "platform/input_core.h"
#include "platform/keycodes.h"
#include "platform/platform.h"

namespace platform {

/// Polls a backend makes at full speed after host input or a button change
/// before it may wait on the host: a menu pass of 128 widgets polls about
/// five times in each, so every widget sees the change however long the
/// machine keeps the program from running, even when a poll that waits
/// waits long.
constexpr int kSettlePolls = 4 * kButtonHoldReads;

class HostBackend : public Backend {
 public:
  bool MousePresent() override { return true; }
  void MouseReset() override;
  std::uint16_t MouseButtons() override;
  void MouseMotion(std::int16_t& dx, std::int16_t& dy) override;
  bool KeyWaiting() override;
  std::uint16_t PeekKey() override;
  std::uint16_t ReadKey() override;
  bool QuitRequested() override;

 protected:
  /// A button change stays visible for kButtonHoldReads reads or holdUs
  /// microseconds.
  explicit HostBackend(std::uint64_t buttonHoldUs);

  // ---- What the backend provides ------------------------------------------
  /// One poll: take the host's events when due, present when due, and wait
  /// briefly when the user has been idle.
  virtual void Service() = 0;
  /// ReadKey found no keystroke: present, and wait a little for host
  /// events. False when no screen is open (ReadKey then gives Esc).
  virtual bool WaitForInput() = 0;

  // ---- The layer's events, for the backend to call ------------------------
  /// A screen of this size opened: the program's pointer and the host's are
  /// in its middle.
  void PointerScreenOpened(int width, int height);
  /// The host pointer is over screen pixel (x, y).
  void PointerAt(int x, int y);
  /// A host button (one of the bits of buttons::) went down or up.
  void Button(std::uint16_t bit, bool down) {
    buttons_.Host(bit, down);
    Input();
  }
  /// A key went down; a key that gives no text is typed here.
  void KeyDown(HostKey key, const KeyModifiers& mods);
  /// Text the host typed after the last key went down.
  void Text(const char* text);
  /// The user asked to end the program.
  void Quit() {
    quit_ = true;
    Input();
  }

  bool QuitAsked() const { return quit_; }
  /// Button changes wait to be read (the backend must not idle then).
  bool ButtonsPending() const { return buttons_.Pending(); }
  /// The program has polled kSettlePolls times since the last host input
  /// or button change, and no change waits: a poll may wait on the host.
  bool Settled() const { return pollsSinceInput_ >= kSettlePolls && !ButtonsPending(); }
  int HostX() const { return hostX_; }
  int HostY() const { return hostY_; }

 private:
  std::uint64_t NowUs() const;
  /// One poll of the program, counted towards settling, then Service().
  void Poll();
  void Input() { pollsSinceInput_ = 0; }

  ButtonQueue buttons_;
  PointerFeed pointer_;
  KeyBuffer keys_;
  int hostX_ = 0;
  int hostY_ = 0;
  bool textAllowed_ = true;  // the last key went down without Ctrl, Alt or the logo key
  bool quit_ = false;
  int pollsSinceInput_ = 0;
  std::uint16_t lastButtons_ = 0;  // as the last button read gave them
};

}  // namespace platform
