/*
 * Buffers keystrokes, mouse button changes and pointer motion between a host that delivers them at
 * its own pace and a program that polls for them. Button changes queue up, each waiting until the
 * hold of the one before it has ended. Pointer motion is worked out only when it is read, against
 * a model that moves along with each read.
 */
#include "platform/input_core.h"

#include <algorithm>

#include "platform/keycodes.h"
#include "platform/platform.h"

namespace platform {

void KeyBuffer::Push(std::uint16_t code) {
  if (keys_.size() < kKeyBufferSize) {
    keys_.push_back(code);
  } else {
    ++dropped_;
  }
}

void KeyBuffer::PushText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c <= 126) Push(BiosCodeForChar(static_cast<char>(c)));
  }
}

std::uint16_t KeyBuffer::Pop() {
  if (keys_.empty()) return 0;
  const std::uint16_t code = keys_.front();
  keys_.pop_front();
  return code;
}

void ButtonHold::Change(std::uint16_t state, int reads, std::uint64_t nowUs, std::uint64_t holdUs) {
  state_ = state;
  readsLeft_ = reads;
  endUs_ = nowUs + holdUs;
}

void ButtonQueue::Host(std::uint16_t bit, bool down) {
  // Builds on the newest queued state, not the visible one: left down and then right down,
  // starting from 0, queue 1 and 3.
  std::uint16_t next = queue_.empty() ? hold_.State() : queue_.back();
  next = static_cast<std::uint16_t>(down ? (next | bit) : (next & ~bit));
  queue_.push_back(next);
}

std::uint16_t ButtonQueue::Read(std::uint64_t nowUs) {
  if (hold_.Active(nowUs)) {
    hold_.CountRead();
  } else if (!queue_.empty()) {
    hold_.Change(queue_.front(), kButtonHoldReads, nowUs, holdUs_);
    queue_.pop_front();
  }
  return hold_.State();
}

void PointerFeed::Recentre(int screenMaxX, int screenMaxY) { model_.Reset(screenMaxX, screenMaxY); }

void PointerFeed::Reset(int screenMaxX, int screenMaxY) {
  Recentre(screenMaxX, screenMaxY);
  pendingDx_ = 0;
  pendingDy_ = 0;
}

void PointerFeed::MoveTo(int x, int y) {
  hasTarget_ = true;
  targetX_ = x;
  targetY_ = y;
  pendingDx_ = 0;
  pendingDy_ = 0;
}

void PointerFeed::AddMotion(int dx, int dy) {
  hasTarget_ = false;
  pendingDx_ += dx;
  pendingDy_ += dy;
}

void PointerFeed::Read(std::int16_t& dx, std::int16_t& dy) {
  if (hasTarget_) {
    model_.MickeysTo(targetX_, targetY_, dx, dy);
    model_.Apply(dx, dy);
    std::int16_t restX = 0;
    std::int16_t restY = 0;
    // Measures again from where the model now stands; while mickeys remain, the target is kept and
    // later reads finish the move.
    model_.MickeysTo(targetX_, targetY_, restX, restY);
    if (restX == 0 && restY == 0) hasTarget_ = false;
    return;
  }
  // What does not fit in 16 bits waits for the next read: 40000 pending gives 32767 now and leaves
  // 7233.
  dx = static_cast<std::int16_t>(std::clamp<std::int64_t>(pendingDx_, -32768, 32767));
  dy = static_cast<std::int16_t>(std::clamp<std::int64_t>(pendingDy_, -32768, 32767));
  pendingDx_ -= dx;
  pendingDy_ -= dy;
  model_.Apply(dx, dy);
}

}  // namespace platform
