#pragma once
// The headless backend's input script: one command per line.
//
//   # a comment (a line whose first non-blank character is #)
//   move X Y           put the pointer on screen pixel (X, Y)
//   motion DX DY       raw mickeys, as a mouse would send them
//   press left|right|middle
//   release left|right|middle
//   click left|right|middle   press, then release
//   key NAME           one keystroke: Enter, Esc, F1..F10, Shift+F1, Left,
//                      Right, Home, End, PgUp, PgDn, Del, Backspace, Tab,
//                      Space, Up, Down, Ins, a character, or a hex code
//                      (0x1C0D or 1C0D)
//   type TEXT          the keystrokes that type TEXT (everything after the
//                      one space that follows "type", spaces included)
//   wait MS            let MS milliseconds of virtual time pass
//   screenshot FILE    write the screen as a PNG file
//   quit               ask the program to end; later lines are dropped
//
// Commands and key names are case-insensitive.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

enum class ScriptOp { kMove, kMotion, kPress, kRelease, kKey, kWait, kScreenshot, kQuit };

struct ScriptEvent {
  ScriptOp op = ScriptOp::kQuit;
  int x = 0;  // move: pixel; motion: mickeys; wait: x = ms
  int y = 0;
  std::uint16_t value = 0;  // press/release: button bits; key: BIOS code
  std::string path;         // screenshot
  int line = 0;             // script line it came from (0: queued by code)
  friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

/// Parses a whole script and appends its events. On a bad line nothing is
/// appended and error says which line and why ("line 3: unknown command
/// \"jump\""). Never throws, whatever the text.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

}  // namespace platform
