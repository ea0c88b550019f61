// When a host backend may wait on its host: only once the program has polled
// long enough after the last input for every widget of a menu pass to see
// it. A backend that waits earlier (a quarter of a second a poll in the
// window) leaves a pass half done on a loaded machine, and the click on the
// widget the pass had not reached yet is seen late or never.
#include "platform/host_backend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keycodes.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A host backend on a machine so loaded that the time rule of a real
// backend (nothing happened for 20 ms) holds at every poll: each poll that
// the input rule lets wait counts as one wait on the host.
class LoadedHost : public HostBackend {
 public:
  LoadedHost() : HostBackend(40000) {}

  bool OpenScreen(const Surface&, const std::string&, std::string&) override { return true; }
  void CloseScreen() override {}
  void SurfaceChanged() override {}
  void ToneOn(int) override {}
  void ToneOff() override {}
  void Delay(int) override {}
  std::uint32_t Ticks() override { return 0; }

  void Press(std::uint16_t bit) { Button(bit, true); }
  void Release(std::uint16_t bit) { Button(bit, false); }
  void Move(int x, int y) { PointerAt(x, y); }
  void Key() { KeyDown(HostKey::kEnter, KeyModifiers{}); }
  void Type(const char* text) { Text(text); }
  void Close() { Quit(); }

  int waits = 0;

 protected:
  void Service() override {
    if (Settled()) ++waits;
  }
  bool WaitForInput() override { return false; }
};

// A menu of buttons polled as the program's menu loop polls them: each
// widget reads the motion counters and the buttons, then the loop watches
// the right button with another such read. The button under the pointer
// arms on the left button and fires when it is let go.
struct MenuModel {
  int widgets = 0;
  int under = 0;  // the widget under the pointer
  bool armed = false;

  // One pass; true when the button under the pointer fired.
  bool Pass(LoadedHost& host) {
    for (int w = 0; w < widgets; ++w) {
      std::int16_t dx = 0;
      std::int16_t dy = 0;
      host.MouseMotion(dx, dy);
      const std::uint16_t b = host.MouseButtons();
      if (w == under) {
        if (b == buttons::kLeft) armed = true;
        if (b == 0 && armed) return true;
      }
      host.MouseMotion(dx, dy);
      host.MouseButtons();
    }
    return false;
  }
};

TEST(HostBackendSettle, AClickIsSeenByItsWidgetBeforeTheBackendWaitsOnTheHost) {
  struct Case {
    const char* what;
    int widgets;
    int under;
    bool releaseInOnePump;  // press and release taken from the host together
  };
  const Case cases[] = {
      {"the first of a small menu", 8, 0, true},
      {"the last of a small menu", 8, 7, true},
      {"the last of 128 widgets", 128, 127, true},
      {"the middle of 40, released after the press was read", 40, 20, false},
      {"the last of 128, released after the press was read", 128, 127, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedHost host;
    MenuModel menu{c.widgets, c.under};
    // The menu has been idle: the backend waits at each poll.
    for (int i = 0; i < kSettlePolls + 1; ++i) menu.Pass(host);
    ASSERT_GT(host.waits, 0);
    host.waits = 0;

    host.Move(10, 10);
    host.Press(buttons::kLeft);
    if (c.releaseInOnePump) host.Release(buttons::kLeft);
    bool fired = false;
    bool released = c.releaseInOnePump;
    for (int pass = 0; pass <= kButtonHoldReads && !fired; ++pass) {
      fired = menu.Pass(host);
      if (!released && menu.armed) {
        host.Release(buttons::kLeft);
        released = true;
      }
    }
    EXPECT_TRUE(fired);
    EXPECT_EQ(host.waits, 0) << "the backend waited on the host before the click reached its widget";
  }
}

TEST(HostBackendSettle, EveryKindOfInputDelaysTheWaitingAndAnIdleProgramWaitsAtEachPoll) {
  struct Case {
    const char* what;
    void (*input)(LoadedHost&);
    int firstWait;  // the poll after the input that first waits
  };
  const Case cases[] = {
      // The press shows at the first button read, a change that settles
      // anew from there.
      {"press", [](LoadedHost& h) { h.Press(buttons::kRight); }, kSettlePolls + 1},
      {"move", [](LoadedHost& h) { h.Move(3, 4); }, kSettlePolls},
      {"key", [](LoadedHost& h) { h.Key(); }, kSettlePolls},
      {"text", [](LoadedHost& h) { h.Type("a"); }, kSettlePolls},
      {"close", [](LoadedHost& h) { h.Close(); }, kSettlePolls},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedHost host;
    for (int i = 0; i < kSettlePolls - 1; ++i) host.KeyWaiting();
    EXPECT_EQ(host.waits, 0) << "waited before the settling polls were made";
    for (int i = 0; i < 10; ++i) host.KeyWaiting();
    EXPECT_EQ(host.waits, 10) << "an idle program waits at each poll";

    host.waits = 0;
    c.input(host);
    int poll = 0;
    while (host.waits == 0 && poll < 2 * kSettlePolls) {
      host.MouseButtons();
      ++poll;
    }
    EXPECT_EQ(poll, c.firstWait);
  }
}

}  // namespace
}  // namespace platform
