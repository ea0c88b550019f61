#pragma once
// A 640 x 480 headless screen with the pointer and the 640 x 480 font, for
// driving widgets with scripted input and looking at their pixels. The
// software cursor stays hidden so that it never covers what a test reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "common/config.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"

namespace gui {

class WidgetFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    common::ResetConfigState();
    ResetScreenState();
    ResetFontState();
    ResetPointerState();
    platform::ResetPlatformState();
    platform::SetHeapLimit(-1);
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend_ = backend.get();
    backend_->SetQuitTimeout(0);
    platform::InstallBackend(std::move(backend));
    std::string error;
    ASSERT_TRUE(platform::InitGraphics(640, 480, "widgets", error)) << error;
    SetFrameWidth(2);
    SetFont(Font640x480());
    InitCursor();
  }

  void TearDown() override {
    ResetPointerState();
    platform::ResetPlatformState();
    platform::SetHeapLimit(-1);
    common::ResetConfigState();
  }

  void Script(const std::string& text) {
    std::string error;
    ASSERT_TRUE(backend_->LoadScript(text, error)) << error;
  }

  static int Pixel(int x, int y) { return platform::GetPixel(x, y); }

  static int PixelsOfColour(int colour) {
    const platform::Surface& s = platform::GetSurface();
    int n = 0;
    for (int i = 0; i < s.width * s.height; ++i) n += s.pixels[i] == colour ? 1 : 0;
    return n;
  }

  static void FillScreen(int colour) {
    platform::SetFillStyle(platform::FillPattern::kSolid, colour);
    platform::Bar(0, 0, 639, 479);
  }

  // Passes of PollOnce until the script has run out (the backend then asks
  // to quit); the results in order, for tests that look at every pass.
  template <typename Each>
  void PassUntilQuit(Menu& menu, Each each) {
    Menu::RunState state;
    for (int guard = 0; guard < 200000 && !platform::QuitRequested(); ++guard) {
      Widget* selected = nullptr;
      const Menu::PassResult result = menu.PollOnce(state, selected);
      each(result, selected);
    }
    ASSERT_TRUE(platform::QuitRequested()) << "the script never ran out";
  }

  template <typename T, typename... Args>
  static T* Make(Args&&... args) {
    T* object = platform::HeapNew<T>(std::forward<Args>(args)...);
    EXPECT_NE(object, nullptr);
    return object;
  }

  platform::HeadlessBackend* backend_ = nullptr;
};

}  // namespace gui
