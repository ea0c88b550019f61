/*
 * Holds the one surface, the one backend and the video state of the process, and passes the free
 * functions on to that backend. The backend is created from the environment at the first call that
 * needs it, unless InstallBackend has put one there. Drawing changes the surface and then calls
 * SurfaceChanged, which counts the generation up and tells the backend only while a screen is
 * open. Mouse, keyboard, sound and time calls work without an open screen.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#ifdef LUSTR_HAVE_SDL2
#include "platform/sdl2/sdl_backend.h"
#endif
#ifdef LUSTR_HAVE_WEB
#include "platform/web/web_backend.h"
#endif

namespace platform {
namespace {

// While videoOpen is true, backend is not null; CloseVideo, SurfaceChanged and PresentNow use the
// pointer unchecked on that ground.
struct PlatformState {
  std::unique_ptr<Backend> backend;
  Surface surface;
  bool videoOpen = false;
  int pendingScan = -1;  // second half of an extended key for ReadKeyChar
};

// Constructed at the first call, so it is ready even for code that runs during static
// initialisation.
PlatformState& State() {
  static PlatformState state;
  return state;
}

// Stands in when no backend could be made, so that CurrentBackend has an object to return and the
// cause is kept until a screen is opened.
std::unique_ptr<Backend> FailingBackend(const std::string& cause) {
  auto backend = std::make_unique<HeadlessBackend>();
  backend->SetOpenFailure(cause);
  return backend;
}

std::unique_ptr<Backend> MakeBackendFromEnvironment() {
  const char* env = std::getenv("LUSTR_BACKEND");
  // A variable that is set but empty counts as not set and gets the default of the build.
  std::string name = env != nullptr ? env : "";
#if defined(LUSTR_HAVE_WEB)
  if (name.empty()) name = "web";
#elif defined(LUSTR_HAVE_SDL2)
  if (name.empty()) name = "sdl";
#else
  if (name.empty()) name = "headless";
#endif
  std::string error;
  std::unique_ptr<Backend> backend = MakeBackend(name, error);
  // The cause comes back from OpenVideo, so the program reports it.
  return backend != nullptr ? std::move(backend) : FailingBackend(error);
}

}  // namespace

std::unique_ptr<Backend> MakeBackend(const std::string& name, std::string& error) {
  if (name == "headless") {
    auto headless = std::make_unique<HeadlessBackend>();
    if (!headless->LoadScriptFromEnvironment(error)) return nullptr;
    return headless;
  }
  if (name == "sdl") {
#ifdef LUSTR_HAVE_SDL2
    return MakeSdlBackend();
#else
    error = "this build has no SDL2 display support (LUSTR_BACKEND=sdl)";
    return nullptr;
#endif
  }
#ifdef LUSTR_HAVE_WEB
  if (name == "web") return MakeWebBackend();
#endif
  error = "unknown LUSTR_BACKEND \"" + name + "\" (use sdl or headless)";
  return nullptr;
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  PlatformState& s = State();
  // The old backend is closed while it still exists, and only if its screen is open, so
  // CloseScreen is not called a second time after CloseVideo.
  if (s.backend != nullptr && s.videoOpen) s.backend->CloseScreen();
  s.videoOpen = false;
  s.pendingScan = -1;
  s.backend = std::move(backend);
}

Backend& CurrentBackend() {
  PlatformState& s = State();
  // Runs again after ResetPlatformState, or after a null backend was installed, and then reads the
  // environment afresh.
  if (s.backend == nullptr) s.backend = MakeBackendFromEnvironment();
  return *s.backend;
}

void ResetPlatformState() {
  PlatformState& s = State();
  if (s.backend != nullptr && s.videoOpen) s.backend->CloseScreen();
  // The backend goes before the surface is cleared, as it may hold a reference to it. The surface
  // is wiped in place, so references from GetSurface stay valid.
  s.backend.reset();
  s.videoOpen = false;
  s.pendingScan = -1;
  s.surface.width = 0;
  s.surface.height = 0;
  std::memset(s.surface.pixels, 0, sizeof s.surface.pixels);
  std::memset(s.surface.palette, 0, sizeof s.surface.palette);
  s.surface.generation = 0;
  s.surface.trueColour = TrueColourArea{};
  ResetGraphicsState();
}

bool OpenVideo(int width, int height, const std::string& title, std::string& error) {
  PlatformState& s = State();
  // Checked before anything is touched, so a refused size leaves an open screen as it was. The
  // upper bounds are those of the pixels array.
  if (width < 1 || height < 1 || width > 800 || height > 600) {
    error = "screen size " + std::to_string(width) + "x" + std::to_string(height) + " not supported";
    return false;
  }
  Backend& backend = CurrentBackend();
  if (s.videoOpen) {
    backend.CloseScreen();
    s.videoOpen = false;
  }
  s.surface.width = width;
  s.surface.height = height;
  std::memset(s.surface.pixels, 0, sizeof s.surface.pixels);
  std::memset(s.surface.palette, 0, sizeof s.surface.palette);
  s.surface.trueColour = TrueColourArea{};
  ++s.surface.generation;
  // Text left in error by the caller would otherwise pass for the backend's cause in the check
  // below.
  error.clear();
  // On failure the surface already has its new size and is blank, but videoOpen stays false, so no
  // later call reaches the screen.
  if (!backend.OpenScreen(s.surface, title, error)) {
    if (error.empty()) error = "the screen cannot be opened";
    return false;
  }
  s.videoOpen = true;
  return true;
}

void CloseVideo() {
  PlatformState& s = State();
  if (!s.videoOpen) return;
  s.backend->CloseScreen();
  s.videoOpen = false;
}

bool VideoOpen() { return State().videoOpen; }

Surface& GetSurface() { return State().surface; }

void SurfaceChanged() {
  PlatformState& s = State();
  ++s.surface.generation;
  if (s.videoOpen) s.backend->SurfaceChanged();
}

void PresentNow() {
  PlatformState& s = State();
  if (s.videoOpen) s.backend->PresentNow();
}

void SetPaletteBlock(int first, int count, const std::uint8_t* rgb6) {
  if (rgb6 == nullptr || count < 1) return;
  Surface& surface = GetSurface();
  for (int i = 0; i < count; ++i) {
    const long entry = static_cast<long>(first) + i;
    // Entries below 0 are skipped but still use up their source bytes: first = -2 with count = 4
    // sets entries 0 and 1 from the third and fourth triples. Past 255 nothing more can fit, so
    // the loop ends.
    if (entry < 0) continue;
    if (entry > 255) break;
    for (int c = 0; c < 3; ++c) {
      // The VGA DAC keeps 6 bits per component.
      surface.palette[entry * 3 + c] = static_cast<std::uint8_t>(rgb6[i * 3 + c] & 0x3F);
    }
  }
  SurfaceChanged();
}

void SetTrueColourArea(int x, int y, int width, int height, std::uint8_t key, const std::uint8_t* rgb) {
  Surface& surface = GetSurface();
  TrueColourArea& t = surface.trueColour;
  // The part on the screen, as a window into the given picture.
  const long x1 = std::max<long>(x, 0);
  const long y1 = std::max<long>(y, 0);
  const long x2 = std::min<long>(static_cast<long>(x) + width, surface.width);
  const long y2 = std::min<long>(static_cast<long>(y) + height, surface.height);
  // Also true when the picture lies wholly off the screen or the surface has no size yet; the
  // previous picture is then removed.
  if (rgb == nullptr || width < 1 || height < 1 || x2 <= x1 || y2 <= y1) {
    ClearTrueColourArea();
    return;
  }
  t.x = static_cast<int>(x1);
  t.y = static_cast<int>(y1);
  t.width = static_cast<int>(x2 - x1);
  t.height = static_cast<int>(y2 - y1);
  t.key = key;
  t.rgb.resize(static_cast<std::size_t>(t.width) * t.height * 3);
  for (int row = 0; row < t.height; ++row) {
    // Skips the rows and columns cut off at the top and left. A picture 10 wide at x = -3 has x1 =
    // 0 and width 7, so each row starts 9 bytes in; the step between source rows remains the full
    // width of 10.
    const std::uint8_t* from = rgb + ((static_cast<std::size_t>(y1 - y) + row) * width + (x1 - x)) * 3;
    std::memcpy(t.rgb.data() + static_cast<std::size_t>(row) * t.width * 3, from,
                static_cast<std::size_t>(t.width) * 3);
  }
  SurfaceChanged();
}

void ClearTrueColourArea() {
  TrueColourArea& t = GetSurface().trueColour;
  // Without a picture nothing changes on the screen, so the generation is not counted up.
  if (t.width == 0) return;
  t = TrueColourArea{};
  SurfaceChanged();
}

bool MousePresent() { return CurrentBackend().MousePresent(); }
void MouseReset() { CurrentBackend().MouseReset(); }
std::uint16_t MouseButtons() { return CurrentBackend().MouseButtons(); }
void MouseMotion(std::int16_t& dx, std::int16_t& dy) {
  // A backend that leaves the values alone thus reports no motion.
  dx = 0;
  dy = 0;
  CurrentBackend().MouseMotion(dx, dy);
}

bool KeyWaiting() {
  // The scan half still owed to ReadKeyChar counts as waiting input, and the backend is not polled
  // for it.
  if (State().pendingScan >= 0) return true;
  return CurrentBackend().KeyWaiting();
}

std::uint16_t PeekKey() {
  // The half-read extended key is not a keystroke of its own any more;
  // the peek shows what the keyboard holds next.
  return CurrentBackend().PeekKey();
}

std::uint16_t ReadKeyCode() { return CurrentBackend().ReadKey(); }

char ReadKeyChar() {
  PlatformState& s = State();
  if (s.pendingScan >= 0) {
    const char scan = static_cast<char>(s.pendingScan);
    s.pendingScan = -1;
    return scan;
  }
  const std::uint16_t code = CurrentBackend().ReadKey();
  const std::uint8_t ch = static_cast<std::uint8_t>(code & 0xFF);
  // A zero character marks an extended key: Left, 4B00h, returns 0 now and 4Bh on the next call.
  // Enter, 1C0Dh, returns 0Dh and its scan code is dropped.
  if (ch == 0) s.pendingScan = code >> 8;
  return static_cast<char>(ch);
}

bool QuitRequested() { return CurrentBackend().QuitRequested(); }

void ToneOn(int hz) { CurrentBackend().ToneOn(std::clamp(hz, 20, 20000)); }
void ToneOff() { CurrentBackend().ToneOff(); }
void Delay(int ms) { CurrentBackend().Delay(std::clamp(ms, 0, 60000)); }
std::uint32_t Ticks() { return CurrentBackend().Ticks(); }

}  // namespace platform
