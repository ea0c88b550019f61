// The headless backend's script parser on arbitrary text, then the parsed
// events played through the backend by a program that polls like LUSTR.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<platform::ScriptEvent> events(1);  // one event already there
  std::string error;
  const bool ok = platform::ParseScript(text, events, error);
  if (!ok) {
    fuzz::Require(events.size() == 1, "a refused script appended events");
    fuzz::Require(error.rfind("line ", 0) == 0, "error does not name the line");
    return 0;
  }
  fuzz::Require(error.empty(), "error text on success");

  auto owned = std::make_unique<platform::HeadlessBackend>();
  platform::HeadlessBackend* backend = owned.get();
  backend->SetQuitTimeout(0);
  platform::InstallBackend(std::move(owned));
  std::string openError;
  fuzz::Require(platform::OpenVideo(320, 200, "fuzz", openError), "no headless screen");
  platform::MouseReset();
  // Screenshots would write wherever the input says; everything else plays.
  for (std::size_t i = 1; i < events.size(); ++i)
    if (events[i].op != platform::ScriptOp::kScreenshot) backend->Queue(events[i]);
  for (int poll = 0; poll < 20000 && !platform::QuitRequested(); ++poll) {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    platform::MouseMotion(dx, dy);
    (void)platform::MouseButtons();
    if (platform::KeyWaiting()) {
      const std::uint16_t peeked = platform::PeekKey();
      fuzz::Require(platform::ReadKeyCode() == peeked, "the key read is not the key peeked");
    }
    const int x = backend->PointerX();
    const int y = backend->PointerY();
    fuzz::Require(x >= 0 && x < 320 && y >= 0 && y < 200, "pointer left the screen");
  }
  platform::CloseVideo();
  return 0;
}
