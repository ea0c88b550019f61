// What the widgets leave on the screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/font.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/graphics.h"
#include "widget_fixture.h"

namespace gui {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

PixelSet PixelsOf(int colour, Rect r) {
  PixelSet s;
  for (int y = r.y1; y <= r.y2; ++y) {
    for (int x = r.x1; x <= r.x2; ++x) {
      if (platform::GetPixel(x, y) == colour) s.insert({x, y});
    }
  }
  return s;
}

class WidgetDraw : public WidgetFixture {};

struct FaceCase {
  std::int16_t colour;
  bool pressed;
  int face;
  int topLeftEdge;
};

class ButtonFaces : public WidgetDraw, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ButtonFaces, FaceAndBevel) {
  const FaceCase& c = GetParam();
  TextButton button(1, Rect{100, 100, 200, 140}, "");
  button.SetColour(c.colour);
  button.pressed = c.pressed;
  button.Draw();
  EXPECT_TRUE(button.drawn);
  EXPECT_EQ(Pixel(150, 120), c.face);
  // The bevel is two pixels thick (F = 2): the light edge on top when raised.
  EXPECT_EQ(Pixel(150, 100), c.topLeftEdge);
  EXPECT_EQ(Pixel(150, 101), c.topLeftEdge);
  EXPECT_EQ(Pixel(150, 102), c.face);
  EXPECT_EQ(Pixel(150, 140), c.topLeftEdge == 253 ? 254 : 253);
}

INSTANTIATE_TEST_SUITE_P(Faces, ButtonFaces,
                         ::testing::Values(FaceCase{0, false, 251, 253}, FaceCase{0, true, 250, 254},
                                           FaceCase{7, false, 7, 253}, FaceCase{7, true, 7, 254}));

// The white pixels of text drawn straight with the font at (x, y).
PixelSet FontPixels(const std::string& text, int x, int y, std::int16_t h, std::int16_t v, Rect area) {
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);
  platform::Bar(area.x1, area.y1, area.x2, area.y2);
  platform::SetColor(255);
  platform::MoveTo(x, y);
  SetFontJustify(h, v);
  FontOutText(text);
  return PixelsOf(255, area);
}

TEST_F(WidgetDraw, LeftCaptionStartsTwiceTheFrameWidthIn) {
  const Rect r{100, 100, 260, 140};
  TextButton button(1, r, "Load");
  button.frameWidth = 3;
  button.SetAlignment("L");
  button.Draw();
  const PixelSet drawn = PixelsOf(255, r);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn, FontPixels("Load", 106, 120, 0, 1, r));
}

TEST_F(WidgetDraw, CentredCaptionIgnoresTheFrameWidth) {
  const Rect r{100, 100, 261, 141};
  PixelSet first;
  for (std::int16_t fw : {1, 3}) {
    TextButton button(1, r, "Centre");
    button.frameWidth = fw;
    button.Draw();
    const PixelSet drawn = PixelsOf(255, r);
    if (fw == 1) first = drawn;
    EXPECT_EQ(drawn, first);
  }
  EXPECT_EQ(first, FontPixels("Centre", 180, 120, 1, 1, r));
}

TEST_F(WidgetDraw, CaptionColourAndSwitchState) {
  Switch sw(1, Rect{100, 100, 200, 140}, "");
  sw.SetTextColour(249);
  sw.Draw();
  EXPECT_EQ(Pixel(150, 120), 251);
  sw.SetState(true);  // drawn: redraws sunken, also with the pointer elsewhere
  EXPECT_EQ(Pixel(150, 120), 250);
  EXPECT_FALSE(sw.pressed);
  sw.SetState(false);
  EXPECT_EQ(Pixel(150, 120), 251);
}

TEST_F(WidgetDraw, DisabledWidgetKeepsItsBevelUnderBackgroundDots) {
  TextButton button(1, Rect{100, 100, 200, 140}, "");
  button.Draw();
  button.Disable();
  // Wide dots: one pixel in every eight of every other row.
  const PixelSet dots = PixelsOf(252, Rect{102, 102, 198, 138});
  EXPECT_FALSE(dots.empty());
  EXPECT_LT(dots.size(), 97u * 37u / 8u);
  EXPECT_TRUE(PixelsOf(252, Rect{100, 100, 200, 101}).empty());
  EXPECT_EQ(Pixel(150, 100), 253);
  button.Enable();
  EXPECT_TRUE(PixelsOf(252, Rect{100, 100, 200, 140}).empty());
}

TEST_F(WidgetDraw, LabelStylesAndTextOnly) {
  FillScreen(7);
  Label flat(1, Rect{10, 10, 100, 40}, "", 0);
  Label raised(2, Rect{10, 50, 100, 80}, "", 1);
  Label sunken(3, Rect{10, 90, 100, 120}, "", 2);
  Label bare(4, Rect{10, 130, 100, 160}, "Text", 5);
  for (Label* l : {&flat, &raised, &sunken, &bare}) l->Draw();
  EXPECT_EQ(Pixel(50, 25), 252);
  EXPECT_EQ(Pixel(50, 65), 251);
  EXPECT_EQ(Pixel(50, 50), 253);
  EXPECT_EQ(Pixel(50, 105), 250);
  EXPECT_EQ(Pixel(50, 90), 254);
  EXPECT_FALSE(sunken.pressed);
  // Only the text's own pixels change.
  const PixelSet text = PixelsOf(255, Rect{10, 130, 100, 160});
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.size() + PixelsOf(7, Rect{10, 130, 100, 160}).size(), 91u * 31u);
}

struct SliderTextCase {
  float a;
  float b;
  std::int16_t width;
  std::int16_t decimals;
  const char* unit;
  float value;
  const char* expected;
};

class SliderTexts : public WidgetDraw, public ::testing::WithParamInterface<SliderTextCase> {};

TEST_P(SliderTexts, ValuePrintedWithUnit) {
  const SliderTextCase& c = GetParam();
  Slider slider(1, Rect{100, 100, 300, 130}, c.a, c.b, c.width, c.decimals, c.unit);
  slider.SetValue(c.value);
  EXPECT_EQ(slider.ValueText(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, SliderTexts,
                         ::testing::Values(SliderTextCase{0, 1, 4, 2, "%", 0.5f, "0.50%"},
                                           SliderTextCase{0, 1, 4, 2, " mm", 0.5f, "0.50 mm"},
                                           SliderTextCase{0, 255, 3, 0, "", 127.6f, "128"},
                                           SliderTextCase{0, 255, 8, 0, "", 0.0f, "0"},
                                           SliderTextCase{-1, 1, 6, 3, " deg", -0.25f, "-0.250 deg"}));

struct SliderLookCase {
  float value;
  int knobX1;  // the knob is 6 pixels wide (3F, F = 2)
  int textX;   // the value's centre: in the wider part of the track beside the knob
};

class SliderLook : public WidgetDraw, public ::testing::WithParamInterface<SliderLookCase> {};

TEST_P(SliderLook, TrackKnobAndTheValueBesideIt) {
  const SliderLookCase& c = GetParam();
  const Rect r{100, 100, 300, 130};
  Slider slider(1, r, 0.0f, 1.0f, 4, 2, "%");
  slider.SetValue(c.value);
  slider.Draw();
  // Sunken outer frame, track inside.
  EXPECT_EQ(Pixel(150, 100), 254);
  EXPECT_EQ(Pixel(150, 130), 253);
  EXPECT_EQ(Pixel(105, 128), 250);
  // Knob: raised, x1 = 100 + 6 + knobPos - 2 - 1 - 1.
  EXPECT_EQ(Pixel(c.knobX1, 110), 253);
  EXPECT_EQ(Pixel(c.knobX1 + 5, 110), 254);
  EXPECT_EQ(Pixel(c.knobX1 + 6, 110), 250);
  // The value text is the font's, clear of the knob.
  const PixelSet drawn = PixelsOf(255, r);
  EXPECT_EQ(drawn, FontPixels(slider.ValueText(), c.textX, 115, 1, 1, r));
  for (const auto& [x, y] : drawn) {
    EXPECT_TRUE(x < c.knobX1 || x > c.knobX1 + 5) << x;
  }
}

// Track 102..298 (inside the frame); knobPos 0, 94 and 188 of 188.
INSTANTIATE_TEST_SUITE_P(Knobs, SliderLook,
                         ::testing::Values(SliderLookCase{0.0f, 102, (108 + 298) / 2},
                                           SliderLookCase{0.5f, 196, (202 + 298) / 2},
                                           SliderLookCase{1.0f, 290, (102 + 289) / 2}));

TEST_F(WidgetDraw, DisabledSliderHasNoKnobAGreyValueAndDarkDots) {
  const Rect r{100, 100, 300, 130};
  Slider slider(1, r, 0.0f, 1.0f, 4, 2, "");
  slider.SetValue(0.0f);
  slider.disabled = true;
  slider.Draw();
  EXPECT_TRUE(PixelsOf(255, r).empty()) << "no white value";
  EXPECT_FALSE(PixelsOf(253, Rect{102, 102, 298, 128}).empty()) << "a grey value";
  // No knob's edges at its place, and dots of the dark colour over the track.
  EXPECT_TRUE(PixelsOf(254, Rect{102, 104, 107, 126}).empty());
  EXPECT_GT(PixelsOf(249, Rect{102, 102, 298, 128}).size(), 100u);
}

struct LabelLinesCase {
  const char* name;
  std::string text;
  const char* widthOf;  // the label is as wide as the font draws this, plus the margins
  int lines;            // of the label's height
  std::vector<std::string> expected;
};

class LabelLines : public WidgetDraw, public ::testing::WithParamInterface<LabelLinesCase> {};

TEST_P(LabelLines, BrokenAtBlanksOnlyWhenTooWideAndTallEnough) {
  const LabelLinesCase& c = GetParam();
  const int fw = FrameWidth();
  const int width = FontTextWidth(c.widthOf) + 4 * fw;
  const int height = LabelBlockHeight(static_cast<std::size_t>(c.lines)) + 2 * fw;
  Label label(1, Rect{10, 10, static_cast<std::int16_t>(10 + width - 1), static_cast<std::int16_t>(10 + height - 1)},
              c.text, 0);
  label.SetAlignment("LT");
  EXPECT_EQ(label.Lines(), c.expected);
  if (c.expected.size() < 2) return;
  label.Draw();
  const Rect screen{0, 0, 639, 479};
  const PixelSet drawn = PixelsOf(255, screen);
  // Each line is drawn where the font puts it, one pitch under the other.
  PixelSet expected;
  for (std::size_t i = 0; i < c.expected.size(); ++i) {
    const PixelSet line =
        FontPixels(c.expected[i], 10 + 2 * fw, 10 + 2 * fw + static_cast<int>(i) * LabelLinePitch(), 0, 0, screen);
    expected.insert(line.begin(), line.end());
  }
  EXPECT_EQ(drawn, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LabelLines,
    ::testing::Values(
        LabelLinesCase{"Fits", "aaaa bbbb", "aaaa bbbb", 3, {"aaaa bbbb"}},
        LabelLinesCase{"TwoLines", "aaaa bbbb cccc", "aaaa bbbb", 3, {"aaaa bbbb", "cccc"}},
        LabelLinesCase{"RunsOfBlanksBecomeOne", "aaaa  bbbb   cccc dd", "aaaa bbbb", 3, {"aaaa bbbb", "cccc dd"}},
        LabelLinesCase{"OneLineHighRunsOn", "aaaa bbbb cccc", "aaaa bbbb", 1, {"aaaa bbbb cccc"}},
        LabelLinesCase{"LongWordOnItsOwnLine", "a bbbbbbbbbbbbbb c", "aaaa bbbb", 4, {"a", "bbbbbbbbbbbbbb", "c"}}),
    [](const ::testing::TestParamInfo<LabelLinesCase>& info) { return std::string(info.param.name); });

// The thumb of a list's scroll bar: the first and last rows of the middle
// column of the bar that are not track.
std::pair<int, int> ThumbRows(const ListBox& list) {
  const int x = (list.barRect.x1 + list.barRect.x2) / 2;
  int first = -1;
  int last = -1;
  for (int y = list.barRect.y1 + 2; y <= list.barRect.y2 - 2; ++y) {
    if (platform::GetPixel(x, y) != 250) {
      if (first < 0) first = y;
      last = y;
    }
  }
  return {first, last};
}

struct ThumbCase {
  int items;
  int rows;
  int top;
};

class ListThumb : public WidgetDraw, public ::testing::WithParamInterface<ThumbCase> {};

TEST_P(ListThumb, SizeAndPlace) {
  const ThumbCase& c = GetParam();
  const std::int16_t h = FontTextHeight();
  ListBox list(1, Rect{100, 100, 300, static_cast<std::int16_t>(100 + c.rows * h)}, 20);
  for (int i = 0; i < c.items; ++i) ASSERT_TRUE(list.AddItem("row"));
  list.topRow = static_cast<std::int16_t>(c.top);
  list.Draw();
  ASSERT_EQ(list.visibleRows, c.rows);
  // Bar width 200 x 20% = 40: rows up to x 258, bar from 262.
  EXPECT_EQ(list.listRect.x2, 258);
  EXPECT_EQ(list.barRect.x1, 262);
  const int t1 = list.barRect.y1 + 2;
  const int t2 = list.barRect.y2 - 2;
  int top = t1;
  int bottom = t2;
  if (c.rows < c.items) {
    top = t1 + (t2 - t1) * (c.top - 1) / c.items;
    bottom = top + (t2 - t1) * c.rows / c.items;
  }
  EXPECT_EQ(ThumbRows(list), std::make_pair(top, bottom));
}

// 3 items in 5 rows: the whole bar; 20 items, 5 rows from item 11: a
// quarter of the bar, starting halfway down.
INSTANTIATE_TEST_SUITE_P(Thumbs, ListThumb,
                         ::testing::Values(ThumbCase{3, 5, 1}, ThumbCase{20, 5, 11}, ThumbCase{20, 5, 1},
                                           ThumbCase{5, 5, 1}));

TEST_F(WidgetDraw, ListRowsShowTheItemsFromTopRow) {
  const std::int16_t h = FontTextHeight();
  ListBox list(1, Rect{100, 100, 300, static_cast<std::int16_t>(100 + 3 * h)}, 10);
  for (const char* t : {"one", "two", "three", "four"}) ASSERT_TRUE(list.AddItem(t));
  list.topRow = 2;
  list.Draw();
  const Rect rows{101, 101, static_cast<std::int16_t>(list.listRect.x2 - 1),
                  static_cast<std::int16_t>(list.listRect.y2 - 1)};
  const PixelSet drawn = PixelsOf(255, rows);
  platform::SetFillStyle(platform::FillPattern::kSolid, 0);
  platform::Bar(rows.x1, rows.y1, rows.x2, rows.y2);
  SetFontJustify(0, 0);
  platform::SetColor(255);
  const char* expected[] = {"two", "three", "four"};
  for (int j = 0; j < 3; ++j) {
    platform::MoveTo(list.listRect.x1 + 3, list.listRect.y1 + 4 + j * h);
    FontOutText(expected[j]);
  }
  EXPECT_EQ(drawn, PixelsOf(255, rows));
}

TEST_F(WidgetDraw, PopUpTouchesItsShadowAndHideRestoresTheScreen) {
  FillScreen(7);
  PopMenu pop(10, 10, 110, 60);
  pop.Insert(platform::HeapNew<TextButton>(int16_t{1}, Rect{10, 10, 50, 30}, "OK"));
  pop.Show();
  EXPECT_FALSE(pop.LostBackground());
  EXPECT_EQ(pop.saveSize, (113 - 10 + 1) * (63 - 10 + 1) + 4 + 16);
  EXPECT_NE(pop.saveBuffer, nullptr);
  int minX = 640, minY = 480, maxX = -1, maxY = -1;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (Pixel(x, y) == 7) continue;
      minX = std::min(minX, x);
      minY = std::min(minY, y);
      maxX = std::max(maxX, x);
      maxY = std::max(maxY, y);
    }
  }
  EXPECT_EQ(minX, 10);
  EXPECT_EQ(minY, 10);
  EXPECT_EQ(maxX, 113);
  EXPECT_EQ(maxY, 63);
  // The shadow starts 3 pixels down and 3 right; the bevel is 4 pixels thick.
  EXPECT_EQ(Pixel(113, 13), 249);
  EXPECT_EQ(Pixel(113, 12), 7);
  EXPECT_EQ(Pixel(13, 63), 249);
  EXPECT_EQ(Pixel(12, 63), 7);
  EXPECT_EQ(Pixel(13, 13), 253);
  EXPECT_EQ(Pixel(14, 40), 252);
  EXPECT_EQ(Pixel(30, 25), 251);  // the button, moved by the origin
  pop.Hide();
  EXPECT_EQ(pop.saveBuffer, nullptr);
  EXPECT_EQ(pop.saveSize, 0);
  EXPECT_EQ(PixelsOf(7, Rect{0, 0, 639, 479}).size(), 640u * 480u);
  pop.Done();
}

// The screen under a pop-up (with its shadow) is saved when it fits one
// block, 64000 bytes and not one more, and leaves 2048 bytes of the heap
// free after it.
TEST_F(WidgetDraw, PopUpSavesUpToOneBlockAndKeepsTheHeapReserve) {
  struct Case {
    const char* what;
    Rect pop;
    std::int64_t freeAfter;  // heap left beyond the saved block; negative: unlimited
    bool saved;
  };
  // 140 x 457 pixels with the shadow: 63980 + 4 + 16 = 64000 bytes. The
  // small one saves 104 x 54 + 20 = 5636 bytes.
  const Case cases[] = {
      {"exactly one block", Rect{10, 10, 146, 463}, -1, true},
      {"a row more than one block", Rect{10, 10, 146, 464}, -1, false},
      {"one byte beyond the reserve", Rect{10, 10, 110, 60}, 2049, true},
      {"the reserve exactly", Rect{10, 10, 110, 60}, 2048, false},
      {"no reserve", Rect{10, 10, 110, 60}, 1, false},
  };
  for (const Case& c : cases) {
    FillScreen(7);
    PopMenu pop(c.pop.x1, c.pop.y1, c.pop.x2, c.pop.y2);
    const std::int32_t size = SavedImageSize(c.pop.x1, c.pop.y1, static_cast<std::int16_t>(c.pop.x2 + 3),
                                             static_cast<std::int16_t>(c.pop.y2 + 3)) +
                              16;
    if (c.freeAfter >= 0) {
      // The limit that leaves exactly size + freeAfter bytes for one block.
      platform::SetHeapLimit(1 << 24);
      const std::int64_t used = (1 << 24) - platform::LargestFreeBlock();
      platform::SetHeapLimit(used + size + c.freeAfter);
      ASSERT_EQ(platform::LargestFreeBlock(), size + c.freeAfter) << c.what;
    }
    pop.Show();
    platform::SetHeapLimit(-1);
    EXPECT_EQ(pop.LostBackground(), !c.saved) << c.what << ", " << size << " bytes";
    EXPECT_EQ(pop.saveSize, c.saved ? size : 0) << c.what;
    pop.Hide();
    EXPECT_EQ(Pixel(c.pop.x1 + 10, c.pop.y1 + 10), c.saved ? 7 : 252) << c.what;
    pop.Done();
  }
}

TEST_F(WidgetDraw, PopUpWithoutRoomShowsAndLeavesItsPixels) {
  FillScreen(7);
  for (const bool shortHeap : {true, false}) {
    // A short heap, or an area larger than one block holds (64000 bytes).
    platform::SetHeapLimit(shortHeap ? 0 : -1);
    PopMenu pop(10, 10, shortHeap ? 110 : 400, shortHeap ? 60 : 300);
    pop.Show();
    // Said, so that the owner knows to draw its screen again.
    EXPECT_TRUE(pop.LostBackground());
    EXPECT_EQ(pop.saveSize, 0);
    EXPECT_EQ(pop.saveBuffer, nullptr);
    EXPECT_EQ(Pixel(20, 20), 252);
    pop.Hide();
    EXPECT_EQ(Pixel(20, 20), 252);
    EXPECT_TRUE(pop.LostBackground());
    pop.Done();
  }
}

TEST_F(WidgetDraw, PopUpShownTwiceEndsTheProgram) {
  EXPECT_EXIT(
      {
        PopMenu pop(10, 10, 110, 60);
        pop.Show();
        pop.Show();
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace gui
