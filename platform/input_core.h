#pragma once
// The input that every backend keeps the same way, written once: the BIOS
// key buffer, the button state held for a number of reads, and the mickeys
// that bring the program's pointer to where the host (or a script) put it.
// A backend feeds these from its own events; what the programs read comes
// out of them.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/pointer_model.h"

namespace platform {

/// Keystrokes the BIOS keyboard buffer holds; one typed into a full buffer
/// is lost.
constexpr std::size_t kKeyBufferSize = 15;

/// The BIOS keyboard buffer.
class KeyBuffer {
 public:
  /// Adds a keystroke; a full buffer drops it (and counts it) as the BIOS did.
  void Push(std::uint16_t code);
  /// Types the printable ASCII characters of a host text (UTF-8: the bytes
  /// of other characters are dropped), each with the scan code of its key.
  void PushText(const char* text);
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  /// The next keystroke, 0 when none.
  std::uint16_t Peek() const { return keys_.empty() ? 0 : keys_.front(); }
  /// Takes the next keystroke; 0 when none.
  std::uint16_t Pop();
  std::size_t Dropped() const { return dropped_; }

 private:
  std::deque<std::uint16_t> keys_;
  std::size_t dropped_ = 0;
};

/// The button state the driver reports, and how long a change stays
/// visible: for a number of button reads, or until a deadline passes,
/// whichever ends first. Time is in microseconds of the backend's clock.
class ButtonHold {
 public:
  std::uint16_t State() const { return state_; }
  /// Shows a new state, held for reads button reads and at most holdUs.
  void Change(std::uint16_t state, int reads, std::uint64_t nowUs, std::uint64_t holdUs);
  bool Active(std::uint64_t nowUs) const { return readsLeft_ > 0 && nowUs < endUs_; }
  /// One button read while the hold is active.
  void CountRead() { --readsLeft_; }
  /// Ends the hold (a read after it ran out).
  void Release() { readsLeft_ = 0; }

 private:
  std::uint16_t state_ = 0;
  int readsLeft_ = 0;
  std::uint64_t endUs_ = 0;
};

/// Button changes of a host mouse, queued behind the hold: a click shorter
/// than a poll is still seen as a press by every widget of a menu pass.
class ButtonQueue {
 public:
  explicit ButtonQueue(std::uint64_t holdUs) : holdUs_(holdUs) {}
  /// A host button (one of the bits of buttons::) went down or up.
  void Host(std::uint16_t bit, bool down);
  /// One button read: counts against the hold, or applies the next change.
  std::uint16_t Read(std::uint64_t nowUs);
  bool Pending() const { return !queue_.empty(); }

 private:
  ButtonHold hold_;
  std::deque<std::uint16_t> queue_;
  std::uint64_t holdUs_;
};

/// The motion counters a backend hands out: the mickeys that bring the
/// program's pointer (predicted by a PointerModel) onto a target pixel, or
/// raw mickeys as a mouse would send them.
class PointerFeed {
 public:
  /// A new screen: the model centred on it, as the pointer module will be
  /// after its driver reset. Targets and raw motion stay.
  void Recentre(int screenMaxX, int screenMaxY);
  /// The driver reset: recentred, and raw motion not yet read dropped; a
  /// target not reached is still pursued.
  void Reset(int screenMaxX, int screenMaxY);
  /// Heads for pixel (x, y) (taken into the limits); raw motion is dropped.
  void MoveTo(int x, int y);
  /// Raw mickeys, added to those not yet read; a target is given up.
  void AddMotion(int dx, int dy);
  /// One read of the motion counters; the model follows.
  void Read(std::int16_t& dx, std::int16_t& dy);
  /// A target not reached yet.
  bool HasTarget() const { return hasTarget_; }
  /// Raw mickeys not read yet.
  bool MotionLeft() const { return pendingDx_ != 0 || pendingDy_ != 0; }
  /// Where the program's pointer is, as predicted from the mickeys read.
  int X() const { return model_.X(); }
  int Y() const { return model_.Y(); }

 private:
  PointerModel model_;
  bool hasTarget_ = false;
  int targetX_ = 0;
  int targetY_ = 0;
  std::int64_t pendingDx_ = 0;
  std::int64_t pendingDy_ = 0;
};

}  // namespace platform
