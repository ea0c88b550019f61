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
#include <deque>
#include <vector>

#include "platform/keycodes.h"
#include "platform/pointer_model.h"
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
// A button state stays visible for this many button reads, or this long,
// before the next queued change applies: a click shorter than a poll is
// still seen as a press by every widget of a menu pass.
constexpr int kButtonHoldReads = 256;
constexpr double kButtonHoldMs = 40.0;

class WebBackend : public Backend {
 public:
  ~WebBackend() override { CloseScreen(); }

  bool OpenScreen(const Surface& surface, const std::string&, std::string&) override {
    CloseScreen();
    surface_ = &surface;
    rgba_.assign(static_cast<std::size_t>(surface.width) * surface.height * 4, 255);
    WebCanvasOpen(surface.width, surface.height);
    emscripten_set_mousedown_callback("#canvas", this, true, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, OnKey);
    pointer_.Reset(surface.width - 1, surface.height - 1);
    hostX_ = pointer_.X();
    hostY_ = pointer_.Y();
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

  bool MousePresent() override { return true; }

  void MouseReset() override {
    const Surface& s = GetSurface();
    pointer_.Reset(s.width - 1, s.height - 1);
  }

  std::uint16_t MouseButtons() override {
    Service();
    const double now = emscripten_get_now();
    if (holdLeft_ > 0 && now < holdEnd_) {
      --holdLeft_;
    } else if (!buttonQueue_.empty()) {
      buttons_ = buttonQueue_.front();
      buttonQueue_.pop_front();
      holdLeft_ = kButtonHoldReads;
      holdEnd_ = now + kButtonHoldMs;
    }
    return buttons_;
  }

  void MouseMotion(std::int16_t& dx, std::int16_t& dy) override {
    Service();
    pointer_.MickeysTo(hostX_, hostY_, dx, dy);
    pointer_.Apply(dx, dy);
  }

  bool KeyWaiting() override {
    Service();
    return !keys_.empty();
  }

  std::uint16_t PeekKey() override {
    Service();
    return keys_.empty() ? 0 : keys_.front();
  }

  std::uint16_t ReadKey() override {
    for (;;) {
      Service();
      if (!keys_.empty()) {
        const std::uint16_t code = keys_.front();
        keys_.pop_front();
        return code;
      }
      Yield(10);
    }
  }

  bool QuitRequested() override { return false; }

  void ToneOn(int hz) override { WebTone(hz); }
  void ToneOff() override { WebTone(0); }

  void Delay(int ms) override { Yield(ms); }

  std::uint32_t Ticks() override { return static_cast<std::uint32_t>(std::llround(emscripten_get_now() - start_)); }

 private:
  // One poll: draw when due, and give the browser its turn when due.
  void Service() {
    const double now = emscripten_get_now();
    if (surface_ != nullptr && surface_->generation != presented_ && now - lastPresent_ >= kFrameIntervalMs) Present();
    if (now - lastActivity_ > kIdleAfterMs && buttonQueue_.empty()) {
      if (!idle_) {
        // The page learns when the program first waits with all drawn.
        if (surface_ != nullptr && surface_->generation != presented_) Present();
        WebIdle();
      }
      idle_ = true;
      Yield(kIdleWaitMs);
    } else if (now - lastYield_ >= kYieldIntervalMs) {
      Yield(0);
    }
  }

  // Hands control to the browser for ms milliseconds; the input that
  // arrives meanwhile is queued by the callbacks.
  void Yield(int ms) {
    if (surface_ != nullptr && surface_->generation != presented_) Present();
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
    if (e->button == 0) bit = 1;
    if (e->button == 2) bit = 2;
    if (e->button == 1) bit = 4;
    if (bit == 0) return EM_FALSE;
    std::uint16_t next = self->buttonQueue_.empty() ? self->buttons_ : self->buttonQueue_.back();
    const bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    // A release outside the canvas of a button pressed elsewhere is none of
    // the program's business.
    if (!down && (next & bit) == 0) return EM_FALSE;
    next = static_cast<std::uint16_t>(down ? (next | bit) : (next & ~bit));
    self->buttonQueue_.push_back(next);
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
    const std::uint16_t code = BiosCodeForDomKey(k);
    if (code == 0) return EM_FALSE;  // browser shortcuts keep working
    if (self->keys_.size() < kKeyBufferSize) self->keys_.push_back(code);  // a full buffer drops it, as the BIOS did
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
    hostX_ = static_cast<int>(std::clamp(px, 0.0, static_cast<double>(surface_->width - 1)));
    hostY_ = static_cast<int>(std::clamp(py, 0.0, static_cast<double>(surface_->height - 1)));
  }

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

  PointerModel pointer_;
  int hostX_ = 0;
  int hostY_ = 0;
  std::uint16_t buttons_ = 0;
  std::deque<std::uint16_t> buttonQueue_;
  int holdLeft_ = 0;
  double holdEnd_ = 0;
  std::deque<std::uint16_t> keys_;
};

}  // namespace

std::unique_ptr<Backend> MakeWebBackend() { return std::make_unique<WebBackend>(); }

}  // namespace platform
