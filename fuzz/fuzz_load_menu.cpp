// LoadMenu on arbitrary section text, on a headless 320 x 200 screen: the
// menu is built, shown, polled once, hidden and disposed of. The first byte
// may also cap the heap, so that the loader's out-of-memory paths run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/config.h"
#include "fuzz/fuzz_file.h"
#include "gui/cursor.h"
#include "gui/menu_loader.h"
#include "gui/object_list.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"

namespace {

constexpr std::int64_t kProbe = 1 << 24;
std::int64_t heapBaseline = 0;  // free bytes under kProbe with no menu

void OpenScreenOnce() {
  static bool open = false;
  if (open) return;
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend->SetQuitTimeout(0);
  platform::InstallBackend(std::move(backend));
  // No SCREEN section: the default 320 x 200 mode and its font.
  gui::InitScreen(fuzz::ScratchPath("none.cfg"));
  gui::InitCursor();
  gui::ShowCursor();
  platform::SetHeapLimit(kProbe);
  heapBaseline = platform::LargestFreeBlock();
  open = true;
}

// A first line that is no menu line ends the program by design; such an
// input says nothing about the loader.
bool HasMenuLine(const std::string& path) {
  bool menuLine = false;
  if (common::OpenConfig(path)) {
    if (common::FindSection("M")) {
      common::NextConfigLine();
      const std::string keyword = common::GetWord();
      menuLine = keyword == "MENU" || keyword == "POPMENU";
    }
    common::CloseConfig();
  }
  return menuLine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("menu.cfg");
  if (size == 0) return 0;
  OpenScreenOnce();
  fuzz::WriteScratch(path, "[M]\n" + std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (!HasMenuLine(path)) return 0;

  // Low seven bits of the first byte: 0 leaves the heap unlimited, others
  // allow that many 64-byte units.
  const int units = data[0] & 0x7F;
  platform::SetHeapLimit(units == 0 ? -1 : units * 64);
  gui::Menu* menu = gui::LoadMenu(path, "M");
  if (menu != nullptr) {
    menu->Show();
    gui::Menu::RunState run;
    gui::Widget* selected = nullptr;
    (void)menu->PollOnce(run, selected);
    menu->Hide();
    gui::Dispose(menu);
  }
  // Everything the menu took is back.
  platform::SetHeapLimit(kProbe);
  fuzz::Require(platform::LargestFreeBlock() == heapBaseline, "the menu left heap blocks behind");
  platform::SetHeapLimit(-1);
  // The loader closes the file on every path that returns.
  fuzz::Require(common::OpenConfig(path), "configuration file left open");
  common::CloseConfig();
  return 0;
}
