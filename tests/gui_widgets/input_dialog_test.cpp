// The text input dialog: editing keys, accept and cancel, and the screen.
#include "gui/input_dialog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/screen.h"

#include "widget_fixture.h"

namespace gui {
namespace {

const Rect kDialog{240, 222, 399, 257};  // 160 x 36, as the export asks

// 160 pixels wide and tall enough for the font: eight half-lines inside.
Rect FittingDialog() {
  const int h2 = FontTextHeight() / 2;
  return Rect{240, 200, 399, static_cast<std::int16_t>(201 + 8 * h2)};
}

struct EditCase {
  const char* name;
  std::string initial;
  std::string script;
  bool expected;
  std::string expectedText;
};

class InputEditing : public WidgetFixture, public ::testing::WithParamInterface<EditCase> {};

TEST_P(InputEditing, KeysAndClicks) {
  const EditCase& c = GetParam();
  FillScreen(7);
  Script(c.script);
  std::string text = c.initial;
  EXPECT_EQ(InputDialog(FittingDialog(), "File name", text), c.expected);
  EXPECT_EQ(text, c.expectedText);
  // The screen is as it was, also right of the dialog where a long line
  // would run on.
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) ASSERT_EQ(Pixel(x, y), 7) << x << "," << y;
  }
}

const std::string k255(255, 'a');

INSTANTIATE_TEST_SUITE_P(
    Edits, InputEditing,
    ::testing::Values(
        EditCase{"EnterUnchanged", "abc", "key Enter", true, "abc"},
        EditCase{"EscAfterEdits", "abc", "type xy\nkey Esc", false, "abc"},
        // The offered text is selected: the first character typed replaces
        // it, and the next ones go after it.
        EditCase{"TypedTextReplacesTheOffered", "glass", "type glass\nkey Enter", true, "glass"},
        EditCase{"NothingOfferedNothingReplaced", "", "type ab\nkey Enter", true, "ab"},
        // An editing key drops the selection and then edits as before,
        // from the caret before the first character.
        EditCase{"HomeKeepsTheText", "abc", "key Home\ntype XY\nkey Enter", true, "XYabc"},
        EditCase{"EndKeepsTheText", "abc", "key End\ntype X\nkey Enter", true, "abcX"},
        EditCase{"DelDeletesTheFirstCharacterOnly", "abc", "key Del\ntype X\nkey Enter", true, "Xbc"},
        EditCase{"BackspaceOnlyDropsTheSelection", "abc", "key Backspace\ntype X\nkey Enter", true, "Xabc"},
        EditCase{"LeftAtTheStartDropsTheSelection", "abc", "key Left\ntype X\nkey Enter", true, "Xabc"},
        // A key that edits nothing leaves the text selected.
        EditCase{"IgnoredKeyKeepsTheSelection", "abc", "key Up\nkey Tab\ntype X\nkey Enter", true, "X"},
        EditCase{"HomeThenDel", "abc", "key End\nkey Home\nkey Del\nkey Enter", true, "bc"},
        EditCase{"EndThenBackspace", "abc", "key End\nkey Backspace\nkey Enter", true, "ab"},
        EditCase{"BackspaceAtTheStartDoesNothing", "abc", "key Backspace\nkey Enter", true, "abc"},
        EditCase{"RightAtTheEndStays", "ab", "key End\nkey Right\ntype X\nkey Enter", true, "abX"},
        EditCase{"LeftAndRight", "abc", "key Right\nkey Right\nkey Left\ntype X\nkey Enter", true, "aXbc"},
        EditCase{"IgnoredCharacters", "ab", "key 0x00E9\nkey Tab\nkey 0x0001\nkey Up\nkey Enter", true, "ab"},
        // Wider than the field: it runs on, but not off the dialog.
        EditCase{"LongLineTypedAtItsEnd", std::string(40, 'w'), "key End\ntype W\nkey Enter", true,
                 std::string(40, 'w') + "W"},
        EditCase{"FullLineDropsItsLastCharacter", k255, "key Home\ntype XY\nkey Enter", true,
                 "XY" + k255.substr(0, 253)},
        EditCase{"FullLineAtTheEndKeepsTheCaret", k255, "key End\ntype X\nkey Left\ntype Y\nkey Enter", true,
                 k255.substr(0, 254) + "Y"},
        EditCase{"LeftClickAnywhereAccepts", "abc", "key End\ntype Z\nmove 5 5\nclick left", true, "abcZ"},
        EditCase{"RightClickCancels", "abc", "type Z\nmove 600 400\nclick right", false, "abc"},
        EditCase{"QuitCancels", "abc", "type Z", false, "abc"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

class InputDialogTest : public WidgetFixture {};

// The dialog's pixels as they were at its last pointer poll: the pointer
// module calls its cursor routine on every poll, so a routine of the test's
// own takes a copy of the screen there.
std::vector<std::uint8_t>& Shot() {
  static std::vector<std::uint8_t> shot;
  return shot;
}
void TakeShot(std::int16_t, std::int16_t) {
  const platform::Surface& s = platform::GetSurface();
  Shot().assign(s.pixels, s.pixels + s.width * s.height);
}
int ShotPixel(int x, int y) { return Shot()[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)]; }

TEST_F(InputDialogTest, PanelTitleSeparatorFieldAndCaret) {
  InstallSetCursorPos(TakeShot);
  // Tall enough for the 640 x 480 font: eight half-lines inside.
  const int h2 = FontTextHeight() / 2;
  const Rect dialog = FittingDialog();
  const Rect inner{241, 201, 398, static_cast<std::int16_t>(200 + 8 * h2)};
  const int fieldY1 = inner.y1 + 4 * h2;
  const int caretY = fieldY1 + h2 / 2;  // one pixel below the caret's top
  for (const bool atEnd : {false, true}) {
    Script(atEnd ? "key End\nwait 5\nkey Enter" : "wait 5\nkey Enter");
    std::string text = "name";
    EXPECT_TRUE(InputDialog(dialog, "Title", text));
    ASSERT_FALSE(Shot().empty());
    // A double raised bevel around the face.
    EXPECT_EQ(ShotPixel(dialog.x1, 220), 253);
    EXPECT_EQ(ShotPixel(dialog.x1 + 2, 220), 253);
    EXPECT_EQ(ShotPixel(dialog.x2, 220), 254);
    EXPECT_EQ(ShotPixel(dialog.x1 + 3, 220), 251);
    // The etched separator, 12 pixels in from both sides.
    EXPECT_EQ(ShotPixel(inner.x1 + 12, inner.y1 + 3 * h2), 254);
    EXPECT_EQ(ShotPixel(inner.x2 - 12, inner.y1 + 3 * h2), 254);
    EXPECT_EQ(ShotPixel(inner.x1 + 11, inner.y1 + 3 * h2), 251);
    EXPECT_EQ(ShotPixel(inner.x1 + 13, inner.y1 + 3 * h2 + 1), 253);
    // The title is white above the separator.
    int titlePixels = 0;
    for (int y = inner.y1; y < inner.y1 + 3 * h2; ++y) {
      for (int x = inner.x1; x <= inner.x2; ++x) titlePixels += ShotPixel(x, y) == 255 ? 1 : 0;
    }
    EXPECT_GT(titlePixels, 0);
    // The caret: before the first character, or after the last.
    const int caretX = inner.x1 + 4 + 11 + (atEnd ? FontTextWidth("name") : 0);
    EXPECT_EQ(ShotPixel(caretX, caretY), 255) << atEnd;
    EXPECT_EQ(ShotPixel(caretX, caretY + 1), 255) << atEnd;
    // The offered text is shown selected, white on dark, until End.
    int selectedPixels = 0;
    for (int y = fieldY1; y <= dialog.y2; ++y) {
      for (int x = inner.x1 + 4 + 12; x < inner.x1 + 4 + 12 + FontTextWidth("name"); ++x) {
        selectedPixels += ShotPixel(x, y) == kDarkColour ? 1 : 0;
      }
    }
    if (atEnd) {
      EXPECT_EQ(selectedPixels, 0);
    } else {
      EXPECT_GT(selectedPixels, FontTextWidth("name") * 4);
    }
  }
}

TEST_F(InputDialogTest, LongLineRunsPastTheFieldUpToTheDialogEdge) {
  InstallSetCursorPos(TakeShot);
  FillScreen(7);
  const Rect dialog = FittingDialog();
  const int fieldX2 = dialog.x2 - 1 - 4;
  Script("wait 5\nkey Enter");
  // Narrow letters, so that some reach past the field's edge.
  std::string text(80, 'i');
  EXPECT_TRUE(InputDialog(dialog, "Title", text));
  ASSERT_FALSE(Shot().empty());
  int pastField = 0;
  int offDialog = 0;
  for (int y = dialog.y1; y <= dialog.y2; ++y) {
    for (int x = fieldX2 + 1; x <= dialog.x2; ++x) pastField += ShotPixel(x, y) == 255 ? 1 : 0;
    for (int x = dialog.x2 + 1; x < 640; ++x) offDialog += ShotPixel(x, y) == 7 ? 0 : 1;
  }
  EXPECT_GT(pastField, 0);
  EXPECT_EQ(offDialog, 0);
}

// A check refuses what it does not take: the dialog stays open with the
// line as typed, and accepts once the line is mended; Esc after a refusal
// still leaves the caller's text alone.
TEST_F(InputDialogTest, ARefusedLineStaysForEditing) {
  struct Case {
    const char* name;
    std::string script;
    bool expected;
    std::string expectedText;
    int checks;
  };
  const Case cases[] = {
      {"MendedAfterEnter", "key End\ntype ;\nkey Enter\nkey Backspace\nkey Enter", true, "ab", 2},
      {"MendedAfterAClick", "key End\ntype ;\nclick left\nkey Backspace\nclick left", true, "ab", 2},
      {"RefusedTwiceThenCancelled", "key End\ntype ;\nkey Enter\ntype x\nkey Enter\nkey Esc", false, "ab", 2},
      {"TakenAtOnce", "key End\ntype c\nkey Enter", true, "abc", 1},
  };
  for (const Case& c : cases) {
    FillScreen(7);
    Script(c.script);
    std::string text = "ab";
    int checks = 0;
    const InputCheck check = [&checks](const std::string& line) {
      ++checks;
      return line.find(';') == std::string::npos ? std::string() : std::string("No ;");
    };
    EXPECT_EQ(InputDialog(FittingDialog(), "Texture Name", text, check), c.expected) << c.name;
    EXPECT_EQ(text, c.expectedText) << c.name;
    EXPECT_EQ(checks, c.checks) << c.name;
    EXPECT_EQ(PixelsOfColour(7), 640 * 480) << c.name << ": the screen is as it was";
  }
}

// The reason stands where the title was, drawn as a title would be, and
// the title comes back with the next change of the line.
TEST_F(InputDialogTest, TheReasonReplacesTheTitleUntilTheLineChanges) {
  InstallSetCursorPos(TakeShot);
  const Rect dialog = FittingDialog();
  const int h2 = FontTextHeight() / 2;
  auto heading = [&] {
    std::vector<int> pixels;
    for (int y = dialog.y1 + 2; y < dialog.y1 + 1 + 3 * h2; ++y) {
      for (int x = dialog.x1 + 2; x < dialog.x2 - 1; ++x) pixels.push_back(ShotPixel(x, y));
    }
    return pixels;
  };
  const InputCheck refuse = [](const std::string& line) {
    return line == "bad" ? std::string("Reserved: bad") : std::string();
  };
  std::string text = "bad";
  Script("wait 5\nkey Enter");
  ASSERT_TRUE(InputDialog(dialog, "Reserved: bad", text));
  const std::vector<int> asReason = heading();
  Script("wait 5\nkey Enter");
  ASSERT_TRUE(InputDialog(dialog, "Texture Name", text));
  const std::vector<int> asTitle = heading();
  ASSERT_NE(asReason, asTitle);

  Script("key Enter\nwait 5\nkey Esc");
  EXPECT_FALSE(InputDialog(dialog, "Texture Name", text, refuse));
  EXPECT_EQ(heading(), asReason);
  Script("key Enter\nkey End\ntype s\nwait 5\nkey Esc");
  EXPECT_FALSE(InputDialog(dialog, "Texture Name", text, refuse));
  EXPECT_EQ(heading(), asTitle);
  // Only the reason's start that fits is drawn: nothing lands beside the dialog.
  FillScreen(7);
  const InputCheck longReason = [](const std::string&) { return std::string(200, 'W'); };
  Script("key Enter\nwait 5\nkey Esc");
  EXPECT_FALSE(InputDialog(dialog, "Texture Name", text, longReason));
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (x < dialog.x1 || x > dialog.x2 || y < dialog.y1 || y > dialog.y2) {
        ASSERT_EQ(ShotPixel(x, y), 7) << x << "," << y;
      }
    }
  }
}

TEST_F(InputDialogTest, RefusesWhenTheScreenCannotBeSaved) {
  FillScreen(7);
  const std::int16_t shown = Pointer().showCount;
  std::string text = "keep";
  // 640 x 480 needs more than one block holds.
  EXPECT_FALSE(InputDialog(Rect{0, 0, 639, 479}, "Big", text));
  platform::SetHeapLimit(0);
  EXPECT_FALSE(InputDialog(kDialog, "Short", text));
  EXPECT_EQ(text, "keep");
  EXPECT_EQ(Pointer().showCount, shown);
  EXPECT_EQ(PixelsOfColour(7), 640 * 480);
}

}  // namespace
}  // namespace gui
