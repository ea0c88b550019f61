#pragma once
// The services of the old machine that the programs use, in one narrow
// interface: a 256-colour screen with a 6-bit palette, the mouse driver's
// buttons and motion counters, the BIOS keyboard, the speaker, delays and
// ticks. Everything above platform/ calls these free functions and never
// knows which backend runs.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

/// The indexed screen, owned by the core (this layer), shown by a backend.
struct Surface {
  int width = 0;
  int height = 0;
  std::uint8_t pixels[800 * 600] = {};  // row-major, width bytes per line
  std::uint8_t palette[256 * 3] = {};   // 6-bit components r, g, b
  std::uint64_t generation = 0;         // bumped on every change
};

/// One backend: SDL2 window or headless. Only platform/ sees this class.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Opens a screen of the given size (one of the seven modes); false with
  /// a cause in error when it cannot.
  virtual bool OpenScreen(const Surface& surface, const std::string& title, std::string& error) = 0;
  virtual void CloseScreen() = 0;
  /// Called after the surface changed; the backend presents at its pace.
  virtual void SurfaceChanged() = 0;
  virtual bool MousePresent() = 0;
  virtual void MouseReset() = 0;
  virtual std::uint16_t MouseButtons() = 0;
  virtual void MouseMotion(std::int16_t& dx, std::int16_t& dy) = 0;
  virtual bool KeyWaiting() = 0;
  virtual std::uint16_t PeekKey() = 0;
  virtual std::uint16_t ReadKey() = 0;
  virtual bool QuitRequested() = 0;
  virtual void ToneOn(int hz) = 0;
  virtual void ToneOff() = 0;
  virtual void Delay(int ms) = 0;
  virtual std::uint32_t Ticks() = 0;
};

/// Installs a backend (tests install the headless one directly).
void InstallBackend(std::unique_ptr<Backend> backend);
/// The installed backend; creates the one that LUSTR_BACKEND names
/// ("sdl" by default when built with SDL2, else "headless") on first use.
Backend& CurrentBackend();

// ---- Video --------------------------------------------------------------
/// Opens a width x height 256-colour screen; false with the cause.
bool OpenVideo(int width, int height, const std::string& title, std::string& error);
void CloseVideo();
bool VideoOpen();
Surface& GetSurface();
/// Marks the surface changed (drawing calls this).
void SurfaceChanged();
/// Sets count palette entries from first, 3 bytes each, 6-bit components.
void SetPaletteBlock(int first, int count, const std::uint8_t* rgb6);

// ---- Mouse (the driver's three requests) --------------------------------
bool MousePresent();
void MouseReset();
/// Bit 0 left, bit 1 right, bit 2 middle.
std::uint16_t MouseButtons();
/// Mickeys since the last read, signed 16-bit.
void MouseMotion(std::int16_t& dx, std::int16_t& dy);

// ---- Keyboard (BIOS codes: character low byte, scan code high byte) -----
bool KeyWaiting();
/// The 16-bit code of the next keystroke without taking it; 0 when none.
std::uint16_t PeekKey();
/// Takes the next keystroke whole; waits for one.
std::uint16_t ReadKeyCode();
/// The console unit's character-wise read: extended keys come as 0 and
/// then the scan code on the next call.
char ReadKeyChar();

/// The user asked to close the window; every modal loop ends as a cancel.
bool QuitRequested();

// ---- Speaker and time -----------------------------------------------------
void ToneOn(int hz);
void ToneOff();
void Delay(int ms);
std::uint32_t Ticks();

// Key codes the programs compare against.
namespace keys {
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kF10 = 0x4400;
constexpr std::uint16_t kShiftF1 = 0x5400;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kHome = 0x4700;
constexpr std::uint16_t kEnd = 0x4F00;
constexpr std::uint16_t kPgUp = 0x4900;
constexpr std::uint16_t kPgDn = 0x5100;
constexpr std::uint16_t kDel = 0x5300;
}  // namespace keys

}  // namespace platform
