// The browser backend: the 8-bit surface drawn through the 6-bit palette
// into the page's canvas, the page's mouse turned into the driver's motion
// counters and buttons, its keys into BIOS codes, the speaker as a square
// wave of Web Audio.
//
// The program's loops poll and never return to the browser, so the program
// is built with Asyncify and a poll yields: a busy program every 10 ms (the
// browser then delivers input and shows the canvas), an idle one (nothing
// happened for 20 ms) for 5 ms at each poll, a delay for its whole time.
// The canvas is drawn at most 60 times a second, and always before a yield.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/host_backend.h"
#include "platform/screenshot.h"
#include "platform/web/dom_keys.h"

// The page's side (index.html) is optional: every hook is looked up on the
// module object and skipped when the page has none.
EM_JS(void, WebCanvasOpen, (int w, int h), {
  const canvas = Module["canvas"] || document.getElementById("canvas");
  canvas.width = w;
  canvas.height = h;
  Module["lustrContext"] = canvas.getContext("2d", {alpha : false});
  if (Module["onScreenOpen"]) Module["onScreenOpen"](w, h);
});

EM_JS(void, WebCanvasClose, (), {
  Module["lustrContext"] = null;
  if (Module["onScreenClose"]) Module["onScreenClose"]();
});

EM_JS(void, WebCanvasPut, (const void* rgba, int w, int h), {
  const ctx = Module["lustrContext"];
  if (!ctx) return;
  const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
  ctx.putImageData(new ImageData(bytes, w, h), 0, 0);
  if (Module["onPresent"]) Module["onPresent"]();
});

// The canvas's box in the page: left, top, width, height in CSS pixels.
EM_JS(void, WebCanvasBox, (double* box), {
  const canvas = Module["canvas"] || document.getElementById("canvas");
  const r = canvas.getBoundingClientRect();
  HEAPF64[box >> 3] = r.left;
  HEAPF64[(box >> 3) + 1] = r.top;
  HEAPF64[(box >> 3) + 2] = r.width;
  HEAPF64[(box >> 3) + 3] = r.height;
});

EM_JS(void, WebIdle, (), {
  if (Module["onIdle"]) Module["onIdle"]();
});

EM_JS(void, WebTone, (int hz), {
  if (Module["onTone"]) Module["onTone"](hz);
});

namespace platform {
namespace {

constexpr double kYieldIntervalMs = 10.0;
constexpr double kFrameIntervalMs = 1000.0 / 60.0;
constexpr double kIdleAfterMs = 20.0;
constexpr int kIdleWaitMs = 5;
// A button state stays visible for kButtonHoldReads button reads, or this
// long, before the next queued change applies.
constexpr std::uint64_t kButtonHoldUs = 40000;

class WebBackend : public HostBackend {
 public:
  WebBackend() : HostBackend(kButtonHoldUs) {}
  ~WebBackend() override { CloseScreen(); }

  bool OpenScreen(const Surface& surface, const std::string&, std::string&) override {
    CloseScreen();
    surface_ = &surface;
    rgba_.assign(static_cast<std::size_t>(surface.width) * surface.height * 4, 255);
    WebCanvasOpen(surface.width, surface.height);
    emscripten_set_mousedown_callback("#canvas", this, true, OnMouse);
    // Moves and releases outside the canvas count while a button is held.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnKey);
    PointerScreenOpened(surface.width, surface.height);
    Present();
    return true;
  }

  void CloseScreen() override {
    if (surface_ == nullptr) return;
    emscripten_html5_remove_all_event_listeners();
    WebCanvasClose();
    ToneOff();
    surface_ = nullptr;
  }

  void SurfaceChanged() override {}

  void ToneOn(int hz) override { WebTone(hz); }
  void ToneOff() override { WebTone(0); }

  void Delay(int ms) override { Yield(ms); }

  std::uint32_t Ticks() override { return static_cast<std::uint32_t>(std::llround(emscripten_get_now() - start_)); }

 protected:
  // One poll: draw when due, and give the browser its turn when due.
  void Service() override {
    const double now = emscripten_get_now();
    if (Changed() && now - lastPresent_ >= kFrameIntervalMs) Present();
    if (now - lastActivity_ > kIdleAfterMs && Settled()) {
      if (!idle_) {
        // The page learns when the program first waits with all drawn.
        if (Changed()) Present();
        WebIdle();
        idle_ = true;
      }
      Yield(kIdleWaitMs);
    } else if (now - lastYield_ >= kYieldIntervalMs) {
      Yield(0);
    }
  }

  bool WaitForInput() override {
    if (surface_ == nullptr) return false;
    Yield(10);
    return true;
  }

 private:
  bool Changed() const { return surface_ != nullptr && surface_->generation != presented_; }

  // Hands control to the browser for ms milliseconds; the input that
  // arrives meanwhile comes through the callbacks.
  void Yield(int ms) {
    if (Changed()) Present();
    emscripten_sleep(static_cast<unsigned>(ms));
    lastYield_ = emscripten_get_now();
  }

  void Activity() {
    lastActivity_ = emscripten_get_now();
    idle_ = false;
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    auto* self = static_cast<WebBackend*>(data);
    self->Activity();
    self->SetHost(e->clientX, e->clientY);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    std::uint16_t bit = 0;
    if (e->button == 0) bit = buttons::kLeft;
    if (e->button == 2) bit = buttons::kRight;
    if (e->button == 1) bit = buttons::kMiddle;
    if (bit == 0) return EM_FALSE;
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // A release of a button pressed outside the canvas is not the program's.
    if (!down && (self->down_ & bit) == 0) return EM_FALSE;
    self->down_ = static_cast<std::uint16_t>(down ? (self->down_ | bit) : (self->down_ & ~bit));
    self->Button(bit, down);
    return EM_TRUE;
  }

  static EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void* data) {
    auto* self = static_cast<WebBackend*>(data);
    self->Activity();
    DomKey k;
    k.key = e->key;
    k.code = e->code;
    k.shift = e->shiftKey != 0;
    k.ctrl = e->ctrlKey != 0;
    k.alt = e->altKey != 0;
    k.meta = e->metaKey != 0;
    const DomKeyStroke stroke = TranslateDomKey(k);
    std::uint16_t codes[2];
    // A key that types nothing is left to the browser (its shortcuts).
    if (StrokeCodes(stroke, codes) == 0) return EM_FALSE;
    self->KeyDown(stroke.key, stroke.mods);
    if (!stroke.text.empty()) self->Text(stroke.text.c_str());
    // Ctrl with a letter reaches the program and the browser alike, so that
    // the browser's own shortcuts (Ctrl+R, Ctrl+W) keep working.
    if (stroke.mods.ctrl && !stroke.mods.altGr) return EM_FALSE;
    return EM_TRUE;
  }

  // Page coordinates to screen pixels; the page reports positions outside
  // the canvas while a button is held.
  void SetHost(double clientX, double clientY) {
    if (surface_ == nullptr) return;
    double box[4] = {0, 0, 0, 0};
    WebCanvasBox(box);
    if (box[2] <= 0 || box[3] <= 0) return;
    const double px = std::floor((clientX - box[0]) * surface_->width / box[2]);
    const double py = std::floor((clientY - box[1]) * surface_->height / box[3]);
    PointerAt(static_cast<int>(std::clamp(px, 0.0, static_cast<double>(surface_->width - 1))),
              static_cast<int>(std::clamp(py, 0.0, static_cast<double>(surface_->height - 1))));
  }

  // Copies the surface through the palette, with the true-colour picture
  // over it, into the canvas.
  void Present() {
    if (surface_ == nullptr) return;
    presented_ = surface_->generation;
    lastPresent_ = emscripten_get_now();
    std::uint8_t lut[256][3];
    for (int i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) lut[i][c] = Expand6(surface_->palette[i * 3 + c]);
    }
    const std::size_t n = static_cast<std::size_t>(surface_->width) * surface_->height;
    std::uint8_t* out = rgba_.data();
    for (std::size_t i = 0; i < n; ++i, out += 4) {
      const std::uint8_t* c = lut[surface_->pixels[i]];
      out[0] = c[0];
      out[1] = c[1];
      out[2] = c[2];
    }
    ForEachTrueColourPixel(*surface_, [this](int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
      std::uint8_t* px = rgba_.data() + static_cast<std::size_t>(i) * 4;
      px[0] = r;
      px[1] = g;
      px[2] = b;
    });
    WebCanvasPut(rgba_.data(), surface_->width, surface_->height);
  }

  const Surface* surface_ = nullptr;
  std::vector<std::uint8_t> rgba_;
  std::uint64_t presented_ = 0;
  double start_ = emscripten_get_now();
  double lastPresent_ = 0;
  double lastYield_ = 0;
  double lastActivity_ = emscripten_get_now();
  bool idle_ = false;
  std::uint16_t down_ = 0;  // host buttons pressed on the canvas and not yet released
};

}  // namespace

std::unique_ptr<Backend> MakeWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace platform
