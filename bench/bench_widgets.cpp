// One idle pass of Menu.Run over a 40-widget main menu: the program's idle
// loop. Nothing changes, so nothing may be drawn.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"

namespace {

// Lays out four columns of ten rows. The last widget, i = 39, starts at 480, 432 and ends at 630,
// 472, so the whole grid fits a 640 x 480 screen. The loop index doubles as the widget's id, and
// the caller disposes of the returned menu.
gui::Menu* BuildMenu() {
  gui::Menu* menu = platform::HeapNew<gui::Menu>(std::int16_t{0}, std::int16_t{0});
  for (std::int16_t i = 0; i < 40; ++i) {
    const std::int16_t x = static_cast<std::int16_t>((i % 4) * 160);
    const std::int16_t y = static_cast<std::int16_t>((i / 4) * 48);
    const gui::Rect r{x, y, static_cast<std::int16_t>(x + 150), static_cast<std::int16_t>(y + 40)};
    // Five kinds over four columns: each kind appears eight times and moves one column along from
    // row to row.
    switch (i % 5) {
      case 0: {
        gui::TextButton* b = platform::HeapNew<gui::TextButton>(i, r, "Button");
        b->SetHotkey("YES");
        menu->Insert(b);
        break;
      }
      case 1:
        menu->Insert(platform::HeapNew<gui::Switch>(i, r, "Switch"));
        break;
      case 2:
        menu->Insert(platform::HeapNew<gui::Label>(i, r, "Label", std::int16_t{2}));
        break;
      case 3:
        menu->Insert(platform::HeapNew<gui::Slider>(i, r, 0.0f, 1.0f, std::int16_t{4}, std::int16_t{2}, "%"));
        break;
      default: {
        gui::ListBox* list = platform::HeapNew<gui::ListBox>(i, r, std::int16_t{15});
        list->AddItem("one");
        list->AddItem("two");
        menu->Insert(list);
        break;
      }
    }
  }
  return menu;
}

void BM_MenuIdlePass(benchmark::State& state) {
  platform::ResetPlatformState();
  auto owned = std::make_unique<platform::HeadlessBackend>();
  owned->SetQuitTimeout(0);
  platform::InstallBackend(std::move(owned));
  std::string error;
  if (!platform::InitGraphics(640, 480, "bench", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  gui::SetFrameWidth(2);
  gui::SetFont(gui::Font640x480());
  gui::InitCursor();
  gui::ShowCursor();
  gui::Menu* menu = BuildMenu();
  menu->Show();
  gui::Menu::RunState run;
  gui::Widget* selected = nullptr;
  // The first pass may still settle the pointer; measure the steady state.
  menu->PollOnce(run, selected);
  // Taken after the settling pass and compared once after the loop, so a change of the surface in
  // any timed pass turns the result into an error without adding a check to the timing.
  const std::uint64_t generation = platform::GetSurface().generation;
  for (auto _ : state) {
    benchmark::DoNotOptimize(menu->PollOnce(run, selected));
  }
  if (platform::GetSurface().generation != generation) state.SkipWithError("an idle pass drew on the screen");
  // The 40 is the widget count of BuildMenu; change both together, or the rate per widget is
  // wrong.
  state.SetItemsProcessed(state.iterations() * 40);
  // The menu came from the platform heap, so it goes before the platform state is reset.
  gui::Dispose(menu);
  platform::ResetPlatformState();
}
BENCHMARK(BM_MenuIdlePass);

}  // namespace

BENCHMARK_MAIN();
