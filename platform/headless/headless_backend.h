#pragma once
// The headless backend: the screen is the in-memory surface, the input
// comes from a script or from events a test queues, and time is virtual.
//
// Polls. Every read of the buttons, the motion counters, the key-waiting
// test, the key peek and the key read is one poll. A poll applies at most
// one input event from the head of the queue (a move, motion, press,
// release or keystroke), after passing over finished waits and taking due
// screenshots. A poll that applies nothing advances the virtual clock by
// kPollStepUs; Delay advances it by its milliseconds. A "wait" at the head
// starts when the head reaches it and ends when the clock has advanced by
// its time.
//
// Button hold. A press or release takes effect at one button read, and the
// next event waits until the program has read the buttons
// ButtonHoldReads() more times (or, for a program that stops reading the
// buttons, until kHoldFallbackMs of virtual time passed). So a program that
// reads the buttons in each of its widgets sees every button state in many
// consecutive reads, and a press followed by a release is never merged.
// With the default hold of kButtonHoldReads a pass over a menu of up to
// 128 widgets (two reads each) sees the press in every widget.
//
// Moves. "move X Y" makes the next motion reads hand out exactly the
// mickeys that bring the pointer module's position (16.16 fixed point,
// speed shift from the limits (1, 1, maxX - 1, maxY - 1), centred by the
// driver reset) onto (X, Y), taken into those limits.
//
// End. When the queue is empty, the last hold has run out, the pointer has
// arrived and the last keystroke has been taken (or lain untouched for
// kHoldFallbackMs), the backend requests a quit, so every modal loop ends; ReadKey then returns Esc
// instead of waiting. A program that still polls kQuitTimeoutMs of virtual
// time after the quit request is ended with exit code 3 and a message (a
// hung end-to-end run fails instead of hanging); SetQuitTimeout changes it.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/input_core.h"
#include "platform/platform.h"

namespace platform {

struct ToneRecord {
  int hz = 0;
  std::uint32_t startMs = 0;
  std::uint32_t endMs = 0;  // equal to startMs until the tone stops
  bool stopped = false;
};

class HeadlessBackend : public Backend {
 public:
  static constexpr std::uint64_t kPollStepUs = 100;
  static constexpr std::uint32_t kHoldFallbackMs = 1000;
  static constexpr std::uint32_t kQuitTimeoutMs = 60000;

  bool OpenScreen(const Surface& surface, const std::string& title, std::string& error) override;
  void CloseScreen() override;
  void SurfaceChanged() override;
  void PresentNow() override;
  bool MousePresent() override;
  void MouseReset() override;
  std::uint16_t MouseButtons() override;
  void MouseMotion(std::int16_t& dx, std::int16_t& dy) override;
  bool KeyWaiting() override;
  std::uint16_t PeekKey() override;
  std::uint16_t ReadKey() override;
  bool QuitRequested() override;
  void ToneOn(int hz) override;
  void ToneOff() override;
  void Delay(int ms) override;
  std::uint32_t Ticks() override;

  // ---- Input ---------------------------------------------------------------
  /// Parses a script (see script.h) and queues its events; on an error
  /// nothing is queued and error names the line.
  bool LoadScript(const std::string& text, std::string& error);
  /// The same from a file; the error names the file and the line.
  bool LoadScriptFile(const std::string& path, std::string& error);
  /// Loads the file LUSTR_SCRIPT names; true without one (empty script).
  bool LoadScriptFromEnvironment(std::string& error);
  void Queue(const ScriptEvent& event);
  void QueueMove(int x, int y);
  void QueueMotion(int dx, int dy);
  void QueuePress(std::uint16_t buttons);
  void QueueRelease(std::uint16_t buttons);
  void QueueClick(std::uint16_t buttons);
  void QueueKey(std::uint16_t code);
  /// One keystroke per character, with its scan code; false (nothing
  /// queued) when a character has no key.
  bool QueueText(const std::string& text);
  void QueueWait(int ms);
  void QueueScreenshot(const std::string& path);
  void QueueQuit();
  std::size_t PendingEvents() const { return queue_.size(); }

  // ---- Settings -------------------------------------------------------------
  /// OpenScreen fails with this cause (an unset cause lets it succeed).
  void SetOpenFailure(const std::string& cause) { openFailure_ = cause; }
  void SetMousePresent(bool present) { mousePresent_ = present; }
  void SetButtonHoldReads(int reads) { holdReads_ = reads < 0 ? 0 : reads; }
  int ButtonHoldReads() const { return holdReads_; }
  /// Virtual milliseconds a program may go on after the quit request; 0
  /// disables the stop.
  void SetQuitTimeout(std::uint32_t ms) { quitTimeoutMs_ = ms; }

  // ---- Observation ----------------------------------------------------------
  bool ScreenOpen() const { return open_; }
  const std::string& Title() const { return title_; }
  /// The screen's pixel, or -1 off the screen or when none was opened.
  int Pixel(int x, int y) const;
  /// The 6-bit r, g, b of a palette entry.
  void PaletteEntry(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) const;
  std::uint64_t SurfaceChanges() const { return changes_; }
  /// Pictures the program asked to show at once, and the virtual time of
  /// the last one (microseconds).
  std::uint64_t PresentsNow() const { return presentsNow_; }
  std::uint64_t LastPresentNowUs() const { return lastPresentNowUs_; }
  const std::vector<ToneRecord>& Tones() const { return tones_; }
  const std::vector<int>& Delays() const { return delays_; }
  std::uint64_t NowUs() const { return nowUs_; }
  /// Where the program's pointer is, as predicted from the mickeys handed out.
  int PointerX() const { return pointer_.X(); }
  int PointerY() const { return pointer_.Y(); }
  std::uint16_t Buttons() const { return buttons_.State(); }
  std::size_t KeysBuffered() const { return keys_.Size(); }
  std::size_t DroppedKeys() const { return keys_.Dropped(); }
  /// Files written by screenshot events, and the messages of failed ones.
  const std::vector<std::string>& Screenshots() const { return screenshots_; }
  const std::vector<std::string>& ScreenshotErrors() const { return screenshotErrors_; }

 private:
  void Poll(bool buttonRead);
  bool ApplyHead();
  bool HoldActive() const;
  bool MotionPending() const;
  void CheckWatchdog();

  const Surface* surface_ = nullptr;
  bool open_ = false;
  std::string title_;
  std::string openFailure_;
  bool mousePresent_ = true;
  int holdReads_ = kButtonHoldReads;
  std::uint32_t quitTimeoutMs_ = kQuitTimeoutMs;

  std::deque<ScriptEvent> queue_;
  bool waitStarted_ = false;
  std::uint64_t waitEndUs_ = 0;
  bool quit_ = false;
  bool quitSeen_ = false;
  std::uint64_t quitSeenUs_ = 0;

  PointerFeed pointer_;
  std::uint64_t targetSinceUs_ = 0;
  ButtonHold buttons_;
  KeyBuffer keys_;
  std::uint64_t lastKeyUs_ = 0;

  std::uint64_t nowUs_ = 0;
  std::uint64_t changes_ = 0;
  std::uint64_t presentsNow_ = 0;
  std::uint64_t lastPresentNowUs_ = 0;
  std::vector<ToneRecord> tones_;
  std::vector<int> delays_;
  std::vector<std::string> screenshots_;
  std::vector<std::string> screenshotErrors_;
};

}  // namespace platform
