// The SDL2 backend: the 8-bit surface shown through the 6-bit palette, with
// the true-colour picture over it, in a window with an integer scale, the
// host mouse turned into the driver's motion counters and buttons, host keys
// turned into BIOS codes, a square wave for the speaker.
//
// The picture is scaled by hand into SDL's window surface, and a present
// converts and sends only the rectangles that changed since the last one
// (ShownSurface). Where the video driver has a framebuffer of its own (X11:
// shared memory images) that is used instead of one drawn through OpenGL,
// which would send the whole window every time: under a software X server
// that alone cost several milliseconds a frame.
//
// Polling stays cheap: host events are pumped at most once a millisecond, a
// changed surface is presented at most 60 times a second (and always before
// the program waits), and once nothing has happened for 20 ms and the
// program has polled kSettlePolls times since the last input (so that a
// loaded machine cannot leave a menu pass half done when the waiting
// starts) each poll waits on the host's event queue until input comes
// (which ends the wait at once) or the next due event: the frame a changed
// surface waits for, or else a quarter of a second. A menu waiting for the
// user then wakes four times a second.
#include "platform/sdl2/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/keycodes.h"
#include "platform/screenshot.h"
#include "platform/sdl2/windowed_backend.h"
#include "platform/shown_surface.h"

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPumpInterval = std::chrono::milliseconds(1);
constexpr auto kFrameInterval = std::chrono::microseconds(16667);
constexpr auto kIdleAfter = std::chrono::milliseconds(20);
constexpr int kIdleWaitMs = 250;
constexpr int kNoWindowWaitMs = 5;
// A button state stays visible for kButtonHoldReads button reads, or this
// long, before the next queued change applies.
constexpr std::uint64_t kButtonHoldUs = 40000;

struct ToneState {
  std::atomic<int> hz{0};  // 0: silent
  double phase = 0.0;      // audio thread only
  int rate = 44100;
};

void FillSquare(void* userdata, Uint8* stream, int len) {
  auto* tone = static_cast<ToneState*>(userdata);
  auto* out = reinterpret_cast<Sint16*>(stream);
  const int n = len / static_cast<int>(sizeof(Sint16));
  const int hz = tone->hz.load();
  for (int i = 0; i < n; ++i) {
    if (hz <= 0) {
      out[i] = 0;
      continue;
    }
    tone->phase += static_cast<double>(hz) / tone->rate;
    if (tone->phase >= 1.0) tone->phase -= 1.0;
    out[i] = static_cast<Sint16>(tone->phase < 0.5 ? 6000 : -6000);
  }
}

// The host's name of a key in the terms of the key translation.
HostKey ToHostKey(SDL_Keycode key) {
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    return static_cast<HostKey>(static_cast<int>(HostKey::kF1) + static_cast<int>(key - SDLK_F1));
  }
  if (key >= SDLK_a && key <= SDLK_z) {
    return static_cast<HostKey>(static_cast<int>(HostKey::kA) + static_cast<int>(key - SDLK_a));
  }
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
    return static_cast<HostKey>(static_cast<int>(HostKey::kKeypad1) + static_cast<int>(key - SDLK_KP_1));
  }
  switch (key) {
    case SDLK_RETURN:
      return HostKey::kEnter;
    case SDLK_KP_ENTER:
      return HostKey::kKeypadEnter;
    case SDLK_ESCAPE:
      return HostKey::kEscape;
    case SDLK_BACKSPACE:
      return HostKey::kBackspace;
    case SDLK_TAB:
      return HostKey::kTab;
    case SDLK_LEFT:
      return HostKey::kLeft;
    case SDLK_RIGHT:
      return HostKey::kRight;
    case SDLK_UP:
      return HostKey::kUp;
    case SDLK_DOWN:
      return HostKey::kDown;
    case SDLK_HOME:
      return HostKey::kHome;
    case SDLK_END:
      return HostKey::kEnd;
    case SDLK_PAGEUP:
      return HostKey::kPageUp;
    case SDLK_PAGEDOWN:
      return HostKey::kPageDown;
    case SDLK_INSERT:
      return HostKey::kInsert;
    case SDLK_DELETE:
      return HostKey::kDelete;
    case SDLK_KP_0:
      return HostKey::kKeypad0;
    case SDLK_KP_PERIOD:
      return HostKey::kKeypadPeriod;
    default:
      return HostKey::kOther;
  }
}

KeyModifiers ToModifiers(Uint16 mod) {
  KeyModifiers m;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.alt = (mod & KMOD_ALT) != 0;
  m.altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  m.logo = (mod & KMOD_GUI) != 0;
  m.numLock = (mod & KMOD_NUM) != 0;
  return m;
}

class SdlBackend : public WindowedBackend {
 public:
  SdlBackend() : WindowedBackend(kButtonHoldUs) {}
  ~SdlBackend() override {
    CloseScreen();
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    if (audioReady_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool OpenScreen(const Surface& surface, const std::string& title, std::string& error) override {
    CloseScreen();
    if (!InitVideo(error)) return false;
    const SDL_Rect desktop = Desktop();
    scale_ = ChooseScale(surface.width, surface.height, desktop);
    const int ww = surface.width * scale_;
    const int wh = surface.height * scale_;
    // Centred where it fits; a window larger than the desktop starts at its
    // top-left corner, so that the screen's top-left part can be reached.
    const int wx = ww <= desktop.w ? desktop.x + (desktop.w - ww) / 2 : desktop.x;
    const int wy = wh <= desktop.h ? desktop.y + (desktop.h - wh) / 2 : desktop.y;
    window_ = SDL_CreateWindow(title.c_str(), wx, wy, ww, wh, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
      error = std::string("no display (cannot open a window: ") + SDL_GetError() + ")";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      return false;
    }
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Repaint();
    lastWindow_ = nullptr;
    if (WindowPixels() == nullptr) {
      error = std::string("cannot draw into the window: ") + SDL_GetError();
      CloseScreen();
      return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_StartTextInput();
    surface_ = &surface;
    Layout();
    PointerScreenOpened(surface.width, surface.height);
    Present();
    return true;
  }

  void CloseScreen() override {
    if (window_ != nullptr) {
      SDL_DestroyWindow(window_);
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    window_ = nullptr;
    surface_ = nullptr;
    scale_ = 0;
  }

  void SurfaceChanged() override {}

  void PresentNow() override { PresentIfChanged(true); }

  void ToneOn(int hz) override {
    if (!OpenAudio()) return;
    tone_.hz.store(hz);
    SDL_PauseAudioDevice(audio_, 0);
  }

  void ToneOff() override {
    tone_.hz.store(0);
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, 1);
  }

  void Delay(int ms) override {
    PresentIfChanged(true);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (now >= end) break;
      std::this_thread::sleep_for(std::min<Clock::duration>(end - now, std::chrono::milliseconds(5)));
      Pump();
      PresentIfChanged(false);  // a window uncovered meanwhile is painted again
    }
  }

  std::uint32_t Ticks() override {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start_).count());
  }

  unsigned long NativeWindowId() override {
    if (window_ == nullptr) return 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) != SDL_TRUE) return 0;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11) return static_cast<unsigned long>(info.info.x11.window);
#endif
    return 0;
  }

  int Scale() override { return scale_; }

  void Origin(int& x, int& y) override {
    x = originX_;
    y = originY_;
  }

  std::uint64_t Presents() override { return presents_; }

  bool ReadWindow(std::vector<std::uint8_t>& rgb, int& width, int& height) override {
    if (window_ == nullptr || surface_ == nullptr) return false;
    PresentIfChanged(true);
    SDL_Surface* shown = WindowPixels();
    if (shown == nullptr) return false;
    const int ww = shown->w;
    const int wh = shown->h;
    std::vector<Uint32> window(static_cast<std::size_t>(ww) * wh);
    if (SDL_LockSurface(shown) != 0) return false;
    const int copied = SDL_ConvertPixels(ww, wh, shown->format->format, shown->pixels, shown->pitch,
                                         SDL_PIXELFORMAT_ARGB8888, window.data(), ww * 4);
    SDL_UnlockSurface(shown);
    if (copied != 0) return false;
    width = surface_->width;
    height = surface_->height;
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const int sx = std::min(originX_ + x * scale_, ww - 1);
        const int sy = std::min(originY_ + y * scale_, wh - 1);
        const Uint32 p = window[static_cast<std::size_t>(sy) * ww + sx];
        std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        out[0] = static_cast<std::uint8_t>(p >> 16);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p);
      }
    }
    return true;
  }

  void PumpEvents() override { Pump(); }

  void HostPointer(int& x, int& y) override {
    x = HostX();
    y = HostY();
  }

 protected:
  bool WaitForInput() override {
    if (window_ == nullptr) return false;
    PresentIfChanged(true);
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, kIdleWaitMs) != 0) Handle(e);
    return true;
  }

  // One poll: pump when due, present when due, wait for input when idle.
  void Service() override {
    const Clock::time_point now = Clock::now();
    if (now - lastPump_ >= kPumpInterval) Pump();
    PresentIfChanged(false);
    if (now - lastActivity_ > kIdleAfter && Settled()) {
      // Idle: wait on the host's event queue, which wakes at once when
      // input arrives, until the next due event.
      SDL_Event e;
      if (window_ != nullptr && SDL_WaitEventTimeout(&e, IdleWaitMs()) != 0) {
        Handle(e);
        Pump();
      } else if (window_ == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kNoWindowWaitMs));
      }
    }
  }

 private:
  // Without a display SDL falls back to drawing off screen, which nobody
  // would see; that is only wanted when SDL_VIDEODRIVER asks for it. A
  // display that is set but refuses the connection now and then (a busy X
  // server) gets a few more tries.
  static bool InitVideo(std::string& error) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool displaySet = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
    for (int attempt = 0;; ++attempt) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display (") + SDL_GetError() + ")";
        return false;
      }
      const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
      if ((driver != "offscreen" && driver != "dummy") || (asked != nullptr && driver == asked)) return true;
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (!displaySet || attempt == 9) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "no display (set DISPLAY, or use LUSTR_BACKEND=headless)";
    return false;
  }

  // The usable part of the first display (an empty rectangle when unknown).
  static SDL_Rect Desktop() {
    SDL_Rect bounds{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) return bounds;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{0, 0, mode.w, mode.h};
  }

  static int ChooseScale(int w, int h, const SDL_Rect& desktop) {
    if (const char* env = std::getenv("LUSTR_SCALE")) {
      char* end = nullptr;
      const long v = std::strtol(env, &end, 10);
      if (end != env && *end == '\0' && v >= 1 && v <= 16) return static_cast<int>(v);
      std::fprintf(stderr, "LUSTR_SCALE must be a whole number from 1 to 16; \"%s\" ignored\n", env);
    }
    return std::clamp(std::min(desktop.w / w, desktop.h / h), 1, 16);
  }

  void Pump() {
    lastPump_ = Clock::now();
    if (window_ == nullptr) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) Handle(e);
  }

  void Handle(const SDL_Event& e) {
    lastActivity_ = Clock::now();
    switch (e.type) {
      case SDL_QUIT:
        Quit();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Quit();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Repaint();
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Layout();
          Repaint();
        }
        break;
      case SDL_MOUSEMOTION:
        SetHost(e.motion.x, e.motion.y);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        SetHost(e.button.x, e.button.y);
        std::uint16_t bit = 0;
        if (e.button.button == SDL_BUTTON_LEFT) bit = buttons::kLeft;
        if (e.button.button == SDL_BUTTON_RIGHT) bit = buttons::kRight;
        if (e.button.button == SDL_BUTTON_MIDDLE) bit = buttons::kMiddle;
        if (bit != 0) Button(bit, e.type == SDL_MOUSEBUTTONDOWN);
        break;
      }
      case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F12) {
          if (e.key.repeat == 0) Screenshot();
          break;
        }
        KeyDown(ToHostKey(e.key.keysym.sym), ToModifiers(e.key.keysym.mod));
        break;
      case SDL_TEXTINPUT:
        Text(e.text.text);
        break;
      default:
        break;
    }
  }

  // A window given another size (by the window manager or the user)
  // shows the screen at the largest whole scale that fits, centred.
  void Layout() {
    int ww = 0;
    int wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    scale_ = std::max(1, std::min(ww / surface_->width, wh / surface_->height));
    originX_ = std::max(0, (ww - surface_->width * scale_) / 2);
    originY_ = std::max(0, (wh - surface_->height * scale_) / 2);
  }

  // Window coordinates to screen pixels; the window may report positions
  // outside itself while a button is held.
  static int ToScreen(int windowPos, int origin, int scale, int size) {
    const int d = windowPos - origin;
    const int pixel = d >= 0 ? d / scale : -((-d + scale - 1) / scale);
    return std::clamp(pixel, 0, size - 1);
  }

  void SetHost(int wx, int wy) {
    if (surface_ == nullptr || scale_ == 0) return;
    PointerAt(ToScreen(wx, originX_, scale_, surface_->width), ToScreen(wy, originY_, scale_, surface_->height));
  }

  void Screenshot() {
    if (surface_ == nullptr) return;
    const std::string name = NextScreenshotName(".");
    std::string error;
    if (name.empty()) {
      std::fprintf(stderr, "screenshot: LUSTR000.PNG to LUSTR999.PNG all exist\n");
    } else if (!WritePng(*surface_, name, error)) {
      std::fprintf(stderr, "screenshot: %s\n", error.c_str());
    }
  }

  // How long an idle poll may wait: until the frame that shows a changed
  // surface is due, or else kIdleWaitMs.
  int IdleWaitMs() const {
    if (surface_ == nullptr || surface_->generation == presented_) return kIdleWaitMs;
    const auto due =
        std::chrono::duration_cast<std::chrono::milliseconds>(lastPresent_ + kFrameInterval - Clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(due.count() + 1, 1, kIdleWaitMs));
  }

  void PresentIfChanged(bool now) {
    if (window_ == nullptr || surface_ == nullptr || surface_->generation == presented_) return;
    if (!now && Clock::now() - lastPresent_ < kFrameInterval) return;
    Present();
  }

  // The whole window is painted at the next present.
  void Repaint() {
    presented_ = 0;
    shownKnown_ = false;
  }

  // The window's pixels; null when SDL has none to give. Where the driver
  // has no framebuffer of its own, SDL's drawn one is taken instead.
  SDL_Surface* WindowPixels() {
    if (window_ == nullptr) return nullptr;
    SDL_Surface* pixels = SDL_GetWindowSurface(window_);
    if (pixels == nullptr) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "1");
      pixels = SDL_GetWindowSurface(window_);
    }
    return pixels;
  }

  // Paints the changed parts of the surface into the window, each screen
  // pixel a scale x scale block, and sends them; the whole window (the
  // border around the screen black) when it was forgotten.
  void Draw() {
    SDL_Surface* window = WindowPixels();
    if (window == nullptr) return;
    const bool whole = !shownKnown_ || window != lastWindow_;
    if (whole) shown_.Forget();
    const std::vector<ScreenRect> changed = shown_.Changes(*surface_);
    shownKnown_ = true;
    lastWindow_ = window;
    if (changed.empty()) return;
    PaletteColours(*surface_, lut_);
    if (SDL_LockSurface(window) != 0) return;
    if (whole) SDL_FillRect(window, nullptr, SDL_MapRGB(window->format, 0, 0, 0));
    const bool sameFormat =
        window->format->format == SDL_PIXELFORMAT_ARGB8888 || window->format->format == SDL_PIXELFORMAT_RGB888;
    std::vector<SDL_Rect> sent;
    for (const ScreenRect& r : changed) {
      // The rectangle in window pixels, cut to the window.
      const int wx1 = std::max(originX_ + r.x * scale_, 0);
      const int wy1 = std::max(originY_ + r.y * scale_, 0);
      const int wx2 = std::min(originX_ + (r.x + r.width) * scale_, window->w);
      const int wy2 = std::min(originY_ + (r.y + r.height) * scale_, window->h);
      if (wx2 <= wx1 || wy2 <= wy1) continue;
      row_.resize(static_cast<std::size_t>(r.width));
      scaledRow_.resize(static_cast<std::size_t>(r.width) * scale_);
      for (int y = r.y; y < r.y + r.height; ++y) {
        ShownColours(*surface_, lut_, r.x, y, r.width, row_.data());
        for (int x = 0; x < r.width; ++x) std::fill_n(scaledRow_.begin() + x * scale_, scale_, row_[x]);
        const Uint32* from = scaledRow_.data() + (wx1 - (originX_ + r.x * scale_));
        for (int k = 0; k < scale_; ++k) {
          const int wy = originY_ + y * scale_ + k;
          if (wy < wy1 || wy >= wy2) continue;
          auto* to = static_cast<std::uint8_t*>(window->pixels) + static_cast<std::ptrdiff_t>(wy) * window->pitch +
                     static_cast<std::ptrdiff_t>(wx1) * window->format->BytesPerPixel;
          if (sameFormat) {
            std::memcpy(to, from, static_cast<std::size_t>(wx2 - wx1) * 4);
          } else {
            SDL_ConvertPixels(wx2 - wx1, 1, SDL_PIXELFORMAT_ARGB8888, from, (wx2 - wx1) * 4, window->format->format, to,
                              window->pitch);
          }
        }
      }
      sent.push_back(SDL_Rect{wx1, wy1, wx2 - wx1, wy2 - wy1});
    }
    SDL_UnlockSurface(window);
    if (whole) {
      SDL_UpdateWindowSurface(window_);
    } else if (!sent.empty()) {
      SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size()));
    }
  }

  void Present() {
    if (window_ == nullptr || surface_ == nullptr) return;
    presented_ = surface_->generation;
    lastPresent_ = Clock::now();
    lastActivity_ = lastPresent_;
    Draw();
    ++presents_;
  }

  bool OpenAudio() {
    if (audio_ != 0) return true;
    if (audioFailed_) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      audioFailed_ = true;  // no sound device: the program runs silent
      return false;
    }
    audioReady_ = true;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = FillSquare;
    want.userdata = &tone_;
    SDL_AudioSpec have{};
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
      audioFailed_ = true;
      return false;
    }
    tone_.rate = have.freq;
    return true;
  }

  SDL_Window* window_ = nullptr;
  const Surface* surface_ = nullptr;
  ShownSurface shown_;                 // what the window shows
  bool shownKnown_ = false;            // false: paint the whole window next
  SDL_Surface* lastWindow_ = nullptr;  // SDL gives a new one after a resize
  Uint32 lut_[256] = {};
  std::vector<Uint32> row_;
  std::vector<Uint32> scaledRow_;
  int scale_ = 0;
  int originX_ = 0;  // where the scaled screen starts in the window
  int originY_ = 0;
  std::uint64_t presents_ = 0;
  std::uint64_t presented_ = 0;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastPump_{};
  Clock::time_point lastPresent_{};
  Clock::time_point lastActivity_ = Clock::now();

  ToneState tone_;
  SDL_AudioDeviceID audio_ = 0;
  bool audioReady_ = false;
  bool audioFailed_ = false;
};

}  // namespace

std::unique_ptr<Backend> MakeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace platform
