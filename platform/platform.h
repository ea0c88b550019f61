#pragma once
// The services of the old machine that the programs use, in one narrow
// interface: a 256-colour screen with a 6-bit palette, the mouse driver's
// buttons and motion counters, the BIOS keyboard, the speaker, delays and
// ticks. Everything above platform/ calls these free functions and never
// knows which backend runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

/// A true-colour picture over part of the indexed screen. Inside the
/// rectangle, a pixel that holds the key index shows the picture's colour
/// instead of its palette entry; every other index (the cursor, a pop-up
/// drawn over the picture) shows as usual. Width 0: no picture.
struct TrueColourArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::uint8_t key = 0;
  std::vector<std::uint8_t> rgb;  // 8-bit r, g, b, row after row
};

/// The indexed screen, owned by the core (this layer), shown by a backend.
/// Drawing code writes pixels and palette through the graphics kernel and
/// SetPaletteBlock, which keep `generation` up to date; code that writes
/// the arrays directly must call SurfaceChanged() afterwards.
struct Surface {
  int width = 0;
  int height = 0;
  std::uint8_t pixels[800 * 600] = {};  // row-major, width bytes per line
  std::uint8_t palette[256 * 3] = {};   // 6-bit components r, g, b
  std::uint64_t generation = 0;         // bumped on every change
  TrueColourArea trueColour;            // composed over the pixels when shown
};

/// Calls put(i, r, g, b) for every pixel i (index into pixels) that the
/// surface's true-colour picture shows; what a backend does after copying
/// the pixels through the palette, so that all of them compose alike.
template <class Put>
void ForEachTrueColourPixel(const Surface& surface, Put put) {
  const TrueColourArea& t = surface.trueColour;
  for (int y = 0; y < t.height; ++y) {
    const int row = (t.y + y) * surface.width + t.x;
    const std::uint8_t* rgb = t.rgb.data() + static_cast<std::size_t>(y) * t.width * 3;
    for (int x = 0; x < t.width; ++x, rgb += 3) {
      if (surface.pixels[row + x] == t.key) put(row + x, rgb[0], rgb[1], rgb[2]);
    }
  }
}

/// One backend: SDL2 window, headless, or the browser's canvas (the web
/// build). Only platform/ sees this class.
/// The free functions below check their arguments before they delegate, so
/// a backend sees only sane values.
///
/// A new backend. What every backend shares is written once: the key
/// translation and the key names (keycodes.h), the 15-keystroke key buffer,
/// the button-hold queue and the pointer prediction (input_core.h), what
/// changed on the surface since the last present and the colours it shows
/// (ShownSurface and ShownColours in shown_surface.h), and,
/// for a backend fed by a host's events, all of the mouse and keyboard
/// calls below (HostBackend in host_backend.h). Such a backend derives from
/// HostBackend and writes only what is its own:
///  - OpenScreen, CloseScreen and SurfaceChanged: open a surface of the
///    given size, present the indexed pixels through the 6-bit palette with
///    the true-colour picture over them (ForEachTrueColourPixel), and
///    call PointerScreenOpened once it is open;
///  - Service and WaitForInput: take the host's events when a poll comes
///    and turn each into the layer's events (PointerAt in screen pixels,
///    Button with a bit of buttons::, KeyDown with its HostKey and
///    KeyModifiers, Text with the characters typed, Quit);
///  - ToneOn, ToneOff, Delay (presenting first) and Ticks.
/// MakeBackend in platform.cpp then gives it a LUSTR_BACKEND name.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Opens a screen of the given size (one of the seven modes); false with
  /// a cause in error when it cannot. The surface stays owned by the core
  /// and outlives the screen; the backend may keep a reference until
  /// CloseScreen.
  virtual bool OpenScreen(const Surface& surface, const std::string& title, std::string& error) = 0;
  /// Closes the screen; the input and the clock keep working.
  virtual void CloseScreen() = 0;
  /// Called after the surface changed; the backend presents at its pace.
  virtual void SurfaceChanged() = 0;
  /// Shows a changed surface now, outside the backend's pace (a finished
  /// picture the user waits for). A backend without a pace needs nothing.
  virtual void PresentNow() {}
  /// Whether a mouse (driver) exists.
  virtual bool MousePresent() = 0;
  /// The driver reset: clears the motion counters.
  virtual void MouseReset() = 0;
  /// Button bits as MouseButtons() below; one read is one poll.
  virtual std::uint16_t MouseButtons() = 0;
  /// Mickeys since the last read; one read is one poll.
  virtual void MouseMotion(std::int16_t& dx, std::int16_t& dy) = 0;
  /// Whether a keystroke is waiting; one call is one poll.
  virtual bool KeyWaiting() = 0;
  /// The next keystroke's code without taking it; 0 when none.
  virtual std::uint16_t PeekKey() = 0;
  /// Takes the next keystroke, waiting for one; after a quit request, Esc
  /// (011Bh) instead of waiting for ever.
  virtual std::uint16_t ReadKey() = 0;
  /// The user asked to end the program (window closed, script finished).
  virtual bool QuitRequested() = 0;
  /// Starts a square-wave tone of hz (20 to 20000) until ToneOff.
  virtual void ToneOn(int hz) = 0;
  virtual void ToneOff() = 0;
  /// Waits ms milliseconds (0 to 60000); the screen is up to date first.
  virtual void Delay(int ms) = 0;
  /// Milliseconds since the backend started, wrapping after 49 days.
  virtual std::uint32_t Ticks() = 0;
};

/// Installs a backend (tests install the headless one directly). Takes
/// ownership; the previous backend is closed and destroyed, and the video
/// state of the core is reset (the screen must be opened again).
void InstallBackend(std::unique_ptr<Backend> backend);
/// The installed backend; creates the one that LUSTR_BACKEND names
/// ("web" by default in the web build, "sdl" when built with SDL2, else
/// "headless") on first use.
/// An unknown name, or "sdl" in a build without SDL2, gives a backend whose
/// OpenVideo fails with the cause, so the program reports it and ends.
/// The headless backend reads its script from the file LUSTR_SCRIPT names.
Backend& CurrentBackend();
/// A new backend by name: "sdl", "headless" (with its LUSTR_SCRIPT loaded)
/// or, in the web build, "web". Null with the cause in error for an unknown
/// name, for "sdl" in a build without SDL2, or for a script that does not
/// parse.
std::unique_ptr<Backend> MakeBackend(const std::string& name, std::string& error);
/// Closes the screen, drops the backend, clears the surface and the key
/// reader's pending scan code, and resets the graphics kernel: the state of
/// a fresh process, for tests.
void ResetPlatformState();

// ---- Video --------------------------------------------------------------
/// Opens a width x height 256-colour screen; false with the cause. Sizes
/// from 1 x 1 up to 800 x 600 are accepted (the programs use the seven
/// modes 320 x 200, 640 x 480, 800 x 600, 320 x 400, 320 x 480, 360 x 480
/// and 320 x 240). Opening clears the surface to index 0 and the palette to
/// black. Opening while open closes the old screen first.
bool OpenVideo(int width, int height, const std::string& title, std::string& error);
/// Closes the screen; harmless when not open. The surface keeps its size
/// and pixels (drawing after closing changes only memory).
void CloseVideo();
bool VideoOpen();
/// The one surface; valid for the whole process.
Surface& GetSurface();
/// Marks the surface changed (drawing calls this): bumps the generation and
/// tells the backend when the screen is open.
void SurfaceChanged();
/// Shows the surface at once when it changed since it was last shown; the
/// backend's frame cap holds for everything else. Harmless when not open.
void PresentNow();
/// Sets count palette entries from first, 3 bytes each, 6-bit components
/// (the DAC keeps the low 6 bits of each byte). Entries outside 0..255 are
/// ignored; a null rgb6 or a count below 1 does nothing.
void SetPaletteBlock(int first, int count, const std::uint8_t* rgb6);
/// Shows a width x height true-colour picture (8-bit r, g, b, row after
/// row) with its top-left corner at (x, y), over the pixels of the screen
/// that hold the key index (TrueColourArea). The picture is copied; the
/// part outside the screen is cut off. A new picture replaces the last;
/// null rgb or an empty size removes it, as does opening the screen.
void SetTrueColourArea(int x, int y, int width, int height, std::uint8_t key, const std::uint8_t* rgb);
/// Removes the true-colour picture; the screen shows its palette colours.
void ClearTrueColourArea();

// ---- Mouse (the driver's three requests) --------------------------------
/// Whether a mouse driver is installed (the interrupt vector test).
bool MousePresent();
/// Driver function 00h: reset; clears the motion counters. The pointer
/// module then puts its position in the middle of the screen, and the
/// backends assume it does.
void MouseReset();
/// Bit 0 left, bit 1 right, bit 2 middle.
std::uint16_t MouseButtons();
/// Mickeys since the last read, signed 16-bit. Driver function 0Bh.
/// The backends deliver as many mickeys as bring the pointer module's
/// position (16.16 fixed point, speed shift from the limits (1, 1,
/// maxX - 1, maxY - 1)) onto the host or scripted pointer.
void MouseMotion(std::int16_t& dx, std::int16_t& dy);

// ---- Keyboard (BIOS codes: character low byte, scan code high byte) -----
/// Whether a keystroke is waiting.
bool KeyWaiting();
/// The 16-bit code of the next keystroke without taking it; 0 when none.
std::uint16_t PeekKey();
/// Takes the next keystroke whole; waits for one. After a quit request it
/// returns Esc (011Bh) rather than waiting for ever.
std::uint16_t ReadKeyCode();
/// The console unit's character-wise read: extended keys come as 0 and
/// then the scan code on the next call.
char ReadKeyChar();

/// The user asked to close the window; every modal loop ends as a cancel.
bool QuitRequested();

// ---- Speaker and time -----------------------------------------------------
/// Starts a speaker tone of hz; values are taken into 20..20000 Hz; a tone
/// already sounding changes pitch. Stops with ToneOff.
void ToneOn(int hz);
void ToneOff();
/// Waits ms milliseconds; negative counts as 0, more than 60000 as 60000.
/// The backend presents the surface before it waits.
void Delay(int ms);
/// Milliseconds since the backend started (virtual time when headless).
std::uint32_t Ticks();

// ---- The one spelling of the input codes ----------------------------------
/// BIOS keystroke codes (character low byte, scan code high byte) that the
/// programs, the key translation and the headless script compare against.
namespace keys {
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kTab = 0x0F09;
constexpr std::uint16_t kShiftTab = 0x0F00;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kF10 = 0x4400;
constexpr std::uint16_t kShiftF1 = 0x5400;
constexpr std::uint16_t kShiftF10 = 0x5D00;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kPgUp = 0x4900;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kIns = 0x5200;
constexpr std::uint16_t kDel = 0x5300;
/// Ctrl with a letter: the control character (1 for A .. 26 for Z) with the
/// letter's scan code, as the BIOS gives it.
constexpr std::uint16_t kCtrlY = 0x1519;
constexpr std::uint16_t kCtrlZ = 0x2C1A;
/// F1..F10 (n from 1 to 10): consecutive scan codes from 3Bh.
constexpr std::uint16_t FunctionKey(int n) { return static_cast<std::uint16_t>(kF1 + ((n - 1) << 8)); }
/// Shift+F1..Shift+F10: consecutive scan codes from 54h.
constexpr std::uint16_t ShiftFunctionKey(int n) { return static_cast<std::uint16_t>(kShiftF1 + ((n - 1) << 8)); }
}  // namespace keys

/// Bits of MouseButtons().
namespace buttons {
constexpr std::uint16_t kLeft = 1;
constexpr std::uint16_t kRight = 2;
constexpr std::uint16_t kMiddle = 4;
}  // namespace buttons

/// Button reads a new button state stays visible for before the next
/// change applies (unless the backend's hold time runs out first): a pass
/// over a menu of up to 128 widgets, two reads each, sees a click in every
/// widget.
constexpr int kButtonHoldReads = 256;

}  // namespace platform
