/*
 * Runs a program without a real screen, mouse or sound device, on a virtual clock counted in
 * microseconds. The Queue helpers and the script loaders fill one event queue. Button, motion and
 * key reads drain it through Poll, which lets ApplyHead hand an event to the pointer feed, the
 * button hold or the key buffer, or else moves the clock on. QuitRequested judges from the same
 * state whether the input has run dry, and its first true answer starts the time limit that
 * CheckWatchdog enforces.
 */
#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/keycodes.h"
#include "platform/platform.h"
#include "platform/screenshot.h"

namespace platform {

// The failure test comes first, so a refused open leaves the surface, the title and the open flag
// as they were. The pointer takes the largest coordinates, not the sizes: 319 and 199 for a 320 x
// 200 surface.
bool HeadlessBackend::OpenScreen(const Surface& surface, const std::string& title, std::string& error) {
  if (!openFailure_.empty()) {
    error = openFailure_;
    return false;
  }
  surface_ = &surface;
  title_ = title;
  open_ = true;
  pointer_.Recentre(surface.width - 1, surface.height - 1);
  return true;
}

void HeadlessBackend::CloseScreen() { open_ = false; }

void HeadlessBackend::SurfaceChanged() { ++changes_; }

void HeadlessBackend::PresentNow() {
  ++presentsNow_;
  lastPresentNowUs_ = nowUs_;
}

bool HeadlessBackend::MousePresent() { return mousePresent_; }

void HeadlessBackend::MouseReset() {
  const Surface& s = GetSurface();
  pointer_.Reset(s.width - 1, s.height - 1);
}

std::uint16_t HeadlessBackend::MouseButtons() {
  // Polls even when the mouse is absent, so queued events still drain. Passing true counts this
  // read toward a running hold.
  Poll(true);
  return mousePresent_ ? buttons_.State() : 0;
}

void HeadlessBackend::MouseMotion(std::int16_t& dx, std::int16_t& dy) {
  // The poll comes before the read, so motion applied by this very poll is already in the feed
  // when Read runs.
  Poll(false);
  dx = 0;
  dy = 0;
  if (mousePresent_) pointer_.Read(dx, dy);
}

bool HeadlessBackend::KeyWaiting() {
  Poll(false);
  return !keys_.Empty();
}

std::uint16_t HeadlessBackend::PeekKey() {
  Poll(false);
  return keys_.Peek();
}

// A buffered key is returned without a poll, so it costs no time and comes out even after a quit
// request. The polls made while waiting are not button reads: a key queued behind a press that is
// applied here gets through once the hold's 1000 ms have passed, about 10,000 polls of 100 us.
std::uint16_t HeadlessBackend::ReadKey() {
  for (;;) {
    if (!keys_.Empty()) return keys_.Pop();
    // No keystroke can come any more: the quit fallback.
    if (QuitRequested()) return keys::kEsc;
    Poll(false);
  }
}

bool HeadlessBackend::QuitRequested() {
  // Dry: nothing queued, the last button state has been seen, the pointer
  // has arrived, and the last keystroke has been taken (or left untouched
  // for a while: a key that nobody wants must not keep the program alive).
  const bool keysPending = !keys_.Empty() && nowUs_ < lastKeyUs_ + kHoldFallbackMs * 1000ull;
  const bool quit = quit_ || (queue_.empty() && !HoldActive() && !MotionPending() && !keysPending);
  // Only the first sighting sets the time; otherwise each further call would push the watchdog's
  // limit back.
  if (quit && !quitSeen_) {
    quitSeen_ = true;
    quitSeenUs_ = nowUs_;
  }
  return quit;
}

void HeadlessBackend::ToneOn(int hz) {
  ToneOff();
  ToneRecord tone;
  tone.hz = hz;
  tone.startMs = Ticks();
  tone.endMs = tone.startMs;
  tones_.push_back(tone);
}

void HeadlessBackend::ToneOff() {
  // Just the last record can still be running, because ToneOn closes the one before it. The
  // stopped test keeps a second call from moving an end time already set.
  if (tones_.empty() || tones_.back().stopped) return;
  tones_.back().endMs = Ticks();
  tones_.back().stopped = true;
}

void HeadlessBackend::Delay(int ms) {
  delays_.push_back(ms);
  // The list keeps the value as given, but a negative delay must not reach the unsigned cast,
  // which would throw the clock far ahead.
  nowUs_ += static_cast<std::uint64_t>(std::max(ms, 0)) * 1000;
  CheckWatchdog();
}

// Rounds down: 1999 us reads as 1 ms. Asking for the time does not advance it; polls and Delay do.
std::uint32_t HeadlessBackend::Ticks() { return static_cast<std::uint32_t>(nowUs_ / 1000); }

bool HeadlessBackend::LoadScript(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> events;
  if (!ParseScript(text, events, error)) return false;
  // Going through Queue also withdraws an earlier quit request.
  for (const ScriptEvent& e : events) Queue(e);
  return true;
}

bool HeadlessBackend::LoadScriptFile(const std::string& path, std::string& error) {
  // Binary mode hands over the line ends as stored; the parser drops a carriage return itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the script " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!LoadScript(text.str(), error)) {
    error = "script " + path + ": " + error;
    return false;
  }
  return true;
}

bool HeadlessBackend::LoadScriptFromEnvironment(std::string& error) {
  const char* path = std::getenv("LUSTR_SCRIPT");
  if (path == nullptr || *path == '\0') return true;
  if (LoadScriptFile(path, error)) return true;
  std::fprintf(stderr, "LUSTR_SCRIPT: %s\n", error.c_str());
  return false;
}

void HeadlessBackend::Queue(const ScriptEvent& event) {
  queue_.push_back(event);
  // New input is for a new loop: the quit request that ended the last one
  // is withdrawn.
  if (event.op != ScriptOp::kQuit) {
    quit_ = false;
    // The next true answer of QuitRequested then records a new start for the time limit.
    quitSeen_ = false;
  }
}

void HeadlessBackend::QueueMove(int x, int y) {
  ScriptEvent e;
  e.op = ScriptOp::kMove;
  e.x = x;
  e.y = y;
  Queue(e);
}

void HeadlessBackend::QueueMotion(int dx, int dy) {
  ScriptEvent e;
  e.op = ScriptOp::kMotion;
  e.x = dx;
  e.y = dy;
  Queue(e);
}

void HeadlessBackend::QueuePress(std::uint16_t buttons) {
  ScriptEvent e;
  e.op = ScriptOp::kPress;
  e.value = buttons;
  Queue(e);
}

void HeadlessBackend::QueueRelease(std::uint16_t buttons) {
  ScriptEvent e;
  e.op = ScriptOp::kRelease;
  e.value = buttons;
  Queue(e);
}

// Two events, so the hold started by the press runs out before the release is applied.
void HeadlessBackend::QueueClick(std::uint16_t buttons) {
  QueuePress(buttons);
  QueueRelease(buttons);
}

void HeadlessBackend::QueueKey(std::uint16_t code) {
  ScriptEvent e;
  e.op = ScriptOp::kKey;
  e.value = code;
  Queue(e);
}

bool HeadlessBackend::QueueText(const std::string& text) {
  // All characters are converted before the first is queued, so a bad one late in the text leaves
  // the queue untouched.
  std::vector<std::uint16_t> codes;
  for (char c : text) {
    const std::uint16_t code = BiosCodeForChar(c);
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (std::uint16_t code : codes) QueueKey(code);
  return true;
}

void HeadlessBackend::QueueWait(int ms) {
  ScriptEvent e;
  e.op = ScriptOp::kWait;
  // ApplyHead casts the time to unsigned, where a negative wait would become an enormous one.
  e.x = std::max(ms, 0);
  Queue(e);
}

void HeadlessBackend::QueueScreenshot(const std::string& path) {
  ScriptEvent e;
  e.op = ScriptOp::kScreenshot;
  e.path = path;
  Queue(e);
}

void HeadlessBackend::QueueQuit() {
  ScriptEvent e;
  e.op = ScriptOp::kQuit;
  Queue(e);
}

int HeadlessBackend::Pixel(int x, int y) const {
  const Surface& s = GetSurface();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return -1;
  return s.pixels[y * s.width + x];
}

void HeadlessBackend::PaletteEntry(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const {
  const Surface& s = GetSurface();
  // Three bytes per entry, with the index forced into range: 300 reads entry 255, at bytes 765 to
  // 767.
  const int i = std::clamp(index, 0, 255) * 3;
  r = s.palette[i];
  g = s.palette[i + 1];
  b = s.palette[i + 2];
}

bool HeadlessBackend::HoldActive() const { return buttons_.Active(nowUs_); }

bool HeadlessBackend::MotionPending() const {
  // Without a mouse MouseMotion never reads the feed, so a target could not be reached and does
  // not count.
  const bool targetPending =
      pointer_.HasTarget() && mousePresent_ && nowUs_ < targetSinceUs_ + kHoldFallbackMs * 1000ull;
  return targetPending || pointer_.MotionLeft();
}

void HeadlessBackend::Poll(bool buttonRead) {
  CheckWatchdog();
  // During a hold no event is applied, and time passes on each poll, but only button reads count.
  // The read that applied the press is not counted, as no hold was active when it began.
  if (HoldActive()) {
    if (buttonRead) buttons_.CountRead();
    nowUs_ += kPollStepUs;
    return;
  }
  buttons_.Release();
  if (!ApplyHead()) nowUs_ += kPollStepUs;
}

// Returns true once an event was applied, which costs no time, and false when the queue is empty
// or a wait is still running.
bool HeadlessBackend::ApplyHead() {
  while (!queue_.empty()) {
    ScriptEvent& e = queue_.front();
    switch (e.op) {
      case ScriptOp::kWait:
        // The wait is timed from its first poll at the head. With 5 ms begun at 200 us the end is
        // 5200 us: 50 polls of 100 us return false and the 51st goes on to the next event.
        if (!waitStarted_) {
          waitStarted_ = true;
          waitEndUs_ = nowUs_ + static_cast<std::uint64_t>(e.x) * 1000;
        }
        if (nowUs_ < waitEndUs_) return false;
        waitStarted_ = false;
        queue_.pop_front();
        continue;
      case ScriptOp::kScreenshot: {
        std::string error;
        if (WritePng(GetSurface(), e.path, error)) {
          screenshots_.push_back(e.path);
        } else {
          // A failed picture is recorded and the script carries on.
          std::fprintf(stderr, "headless screenshot: %s\n", error.c_str());
          screenshotErrors_.push_back(error);
        }
        queue_.pop_front();
        continue;
      }
      case ScriptOp::kQuit:
        // Clearing destroys the event that e refers to and leaves nothing to pop, so this case
        // returns at once.
        queue_.clear();
        quit_ = true;
        return true;
      case ScriptOp::kMove:
        pointer_.MoveTo(e.x, e.y);
        targetSinceUs_ = nowUs_;
        break;
      case ScriptOp::kMotion:
        pointer_.AddMotion(e.x, e.y);
        break;
      case ScriptOp::kPress:
      case ScriptOp::kRelease: {
        const std::uint16_t old = buttons_.State();
        // Buttons combine: with 01b held, a press of 10b gives 11b, and a release of 01b then
        // leaves 10b.
        const std::uint16_t next = e.op == ScriptOp::kPress ? static_cast<std::uint16_t>(old | e.value)
                                                            : static_cast<std::uint16_t>(old & ~e.value);
        buttons_.Change(next, holdReads_, nowUs_, kHoldFallbackMs * 1000ull);
        break;
      }
      case ScriptOp::kKey:
        lastKeyUs_ = nowUs_;
        keys_.Push(e.value);
        break;
    }
    queue_.pop_front();
    return true;
  }
  return false;
}

void HeadlessBackend::CheckWatchdog() {
  // The limit counts from the first time the program was told to quit, not from the quit event.
  // The clock never runs backward, so the subtraction below cannot wrap.
  if (!quitSeen_ || quitTimeoutMs_ == 0) return;
  if (nowUs_ - quitSeenUs_ <= static_cast<std::uint64_t>(quitTimeoutMs_) * 1000) return;
  std::fprintf(stderr, "headless: the program still runs %u ms after its quit request; stopped\n",
               static_cast<unsigned>(quitTimeoutMs_));
  std::exit(3);
}

}  // namespace platform
