// The palette copy, its way to the display, the colour cube and the
// ordered dither, on the headless backend.
#include "colour/palette.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gui/palette_display.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"

namespace colour {
namespace {

// Runs each test on a 64 x 48 headless screen. Two palettes are in play: the shadow copy that
// SetPaletteEntry writes, with 8-bit components, and the display's own, with 6-bit ones. Both are
// global, so the fixture resets state around every test.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ResetPlatformState();
    platform::ResetGraphicsState();
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->SetQuitTimeout(0);
    // The raw pointer has to be taken before the move below, which hands the backend over. It owns
    // nothing and is only for reading the display back while the backend is installed.
    headless_ = backend.get();
    platform::InstallBackend(std::move(backend));
    std::string error;
    // A failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(platform::InitGraphics(64, 48, "test", error)) << error;
    ResetPaletteState();
  }
  void TearDown() override {
    platform::CloseGraphics();
    platform::ResetPlatformState();
    ResetPaletteState();
  }

  // The display's entry as 6-bit components.
  Rgb Display(int index) const {
    Rgb c;
    headless_->PaletteEntry(index, c.red, c.green, c.blue);
    return c;
  }

  static std::vector<std::uint8_t> DisplayPalette() {
    const platform::Surface& s = platform::GetSurface();
    // A copy of all 256 entries of three bytes, so a snapshot taken before a call keeps its values
    // when the display changes.
    return std::vector<std::uint8_t>(s.palette, s.palette + 768);
  }

  platform::HeadlessBackend* headless_ = nullptr;
};

// The recursion from M1 = [0]: M2n = [4Mn, 4Mn + 2; 4Mn + 3, 4Mn + 1].
TEST(BayerMatrixTest, FollowsTheRecursion) {
  // Starts at the 1 x 1 matrix and doubles the side until it is 16. The first round gives 0, 2
  // over 3, 1; the second starts with the row 0, 8, 2, 10.
  std::vector<int> m{0};
  int n = 1;
  while (n < 16) {
    std::vector<int> grown(static_cast<std::size_t>(4 * n * n));
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const int v = 4 * m[static_cast<std::size_t>(y * n + x)];
        const int w = 2 * n;
        // Each old cell lands at the same place in all four quadrants of the grown matrix, with
        // offset 0, 2, 3 or 1, so every value from 0 to 4n² - 1 occurs exactly once.
        grown[static_cast<std::size_t>(y * w + x)] = v;
        grown[static_cast<std::size_t>(y * w + x + n)] = v + 2;
        grown[static_cast<std::size_t>((y + n) * w + x)] = v + 3;
        grown[static_cast<std::size_t>((y + n) * w + x + n)] = v + 1;
      }
    }
    m = grown;
    n *= 2;
  }
  for (int i = 0; i < 256; ++i) EXPECT_EQ(kBayerMatrix[i], m[static_cast<std::size_t>(i)]) << i;
  // The first two rows written out, as a check that does not depend on the loop above. The
  // comparison is by bytes, so it also needs the table's elements to be one byte wide.
  const std::uint8_t firstRows[32] = {0,   128, 32,  160, 8,   136, 40,  168, 2,   130, 34,  162, 10,  138, 42,  170,
                                      192, 64,  224, 96,  200, 72,  232, 104, 194, 66,  226, 98,  202, 74,  234, 106};
  EXPECT_EQ(std::memcmp(kBayerMatrix, firstRows, sizeof firstRows), 0);
}

// Every value (0..255) of each component at every matrix cell, against
// the closed form of the same threshold: level = (5 v + 255 - t) div 256.
TEST(DitherTest, LevelsMatchTheClosedForm) {
  for (int cell = 0; cell < 256; ++cell) {
    const std::int16_t x = static_cast<std::int16_t>(cell % 16);
    const std::int16_t y = static_cast<std::int16_t>(cell / 16);
    const int t = kBayerMatrix[cell];
    for (int v = 0; v < 256; ++v) {
      // The level runs from 0 to 5: v = 255 with t = 0 gives 1530 / 256 = 5, with t = 255 it gives
      // 1275 / 256 = 4. The numerator is never negative, as t is at most 255.
      const int level = (5 * v + 255 - t) / 256;
      const std::uint8_t b = static_cast<std::uint8_t>(v);
      // Green runs against red and blue, so its level usually differs from theirs and a wrong
      // weight for it shows. With v = 255 and t = 0 the index is 1 + 36 * 5 + 6 * 0 + 5 = 186.
      const std::uint8_t other = static_cast<std::uint8_t>(255 - v);
      const int expected = 1 + 36 * level + 6 * ((5 * other + 255 - t) / 256) + level;
      ASSERT_EQ(DitherIndex(x, y, b, other, b), expected) << "cell " << cell << " v " << v;
    }
  }
}

// Uniform colours over one 16 x 16 tile: the usual entry, and the cells
// (by matrix value) that get another.
TEST(DitherTest, UniformColoursOverOneTile) {
  struct Case {
    Rgb colour;
    int usual;
    int fromMatrixValue;  // cells with a matrix value >= this get `other`
    int other;
    int otherCells;
  };
  // White: 1530 - t stays at 1280 or more up to t = 250, so level 5 gives 216, and the five cells
  // from 251 on drop to level 4, entry 173. For 51 the sum is 510 - t, which falls below 256 only
  // at t = 255. A bound of 256 means no cell differs.
  const Case cases[] = {
      {{0, 0, 0}, 1, 256, 0, 0},
      {{255, 255, 255}, 216, 251, 173, 5},
      {{51, 51, 51}, 44, 255, 1, 1},
      {{255, 0, 0}, 181, 251, 145, 5},
  };
  for (const Case& c : cases) {
    int others = 0;
    for (std::int16_t y = 0; y < 16; ++y) {
      for (std::int16_t x = 0; x < 16; ++x) {
        const int t = kBayerMatrix[y * 16 + x];
        const int want = t >= c.fromMatrixValue ? c.other : c.usual;
        const int got = DitherIndex(x, y, c.colour.red, c.colour.green, c.colour.blue);
        EXPECT_EQ(got, want) << x << "," << y;
        if (got == c.other) ++others;
      }
    }
    EXPECT_EQ(others, c.otherCells);
  }
}

TEST(DitherTest, RepeatsEverySixteenPixels) {
  // The fixed seed makes a failing case come back on the next run.
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    const std::int16_t x = static_cast<std::int16_t>(rng() % 400);
    const std::int16_t y = static_cast<std::int16_t>(rng() % 400);
    const std::uint8_t r = static_cast<std::uint8_t>(rng());
    const std::uint8_t g = static_cast<std::uint8_t>(rng());
    const std::uint8_t b = static_cast<std::uint8_t>(rng());
    const std::uint8_t here = DitherIndex(x, y, r, g, b);
    EXPECT_EQ(DitherIndex(static_cast<std::int16_t>(x + 16), static_cast<std::int16_t>(y + 16), r, g, b), here);
    EXPECT_EQ(DitherIndex(static_cast<std::int16_t>(x + 16), y, r, g, b), here);
    EXPECT_EQ(DitherIndex(x, static_cast<std::int16_t>(y + 32), r, g, b), here);
    // The dither stays within the cube's entries 1 to 216, so it never picks entry 0 or those from
    // 217 up, where the interface colours lie.
    EXPECT_GE(here, 1);
    EXPECT_LE(here, 216);
  }
}

TEST_F(PaletteTest, PutDitheredPixelPlotsTheDitherIndex) {
  // Twenty pixels each way go past the 16-pixel tile, so the repeat is plotted too; x * 12 reaches
  // 228 and still fits a byte.
  for (std::int16_t y = 0; y < 20; ++y) {
    for (std::int16_t x = 0; x < 20; ++x) gui::PutDitheredPixel(x, y, 200, static_cast<std::uint8_t>(x * 12), 30);
  }
  for (std::int16_t y = 0; y < 20; ++y) {
    for (std::int16_t x = 0; x < 20; ++x) {
      ASSERT_EQ(platform::GetPixel(x, y), DitherIndex(x, y, 200, static_cast<std::uint8_t>(x * 12), 30));
    }
  }
  // The first pixel right of the block is untouched. No dithered pixel could be 0, since the index
  // starts at 1.
  EXPECT_EQ(platform::GetPixel(20, 0), 0);
}

TEST_F(PaletteTest, ApplyOneEntryChangesOneRegisterWithSixBits) {
  // Gives the neighbours of entry 5 values of their own, 50, 25, 12 on the display, so that an
  // apply reaching past entry 5 can be noticed.
  for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<std::int16_t>(i), 200, 100, 50);
  SetPaletteEntry(5, 3, 128, 255);
  const std::vector<std::uint8_t> before = DisplayPalette();
  gui::ApplyPalette(5, 5);
  const std::vector<std::uint8_t> after = DisplayPalette();
  for (int i = 0; i < 768; ++i) {
    if (i / 3 != 5) {
      EXPECT_EQ(after[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)]) << i;
    }
  }
  EXPECT_EQ(Display(5), (Rgb{0, 32, 63}));
}

TEST_F(PaletteTest, ApplyRangesAreTakenIntoThePalette) {
  for (int i = 0; i < 256; ++i) {
    // Setting the low two bits of blue pins the conversion as a shift: entry 0 has blue 3, which
    // must become 0, where rounding would give 1.
    SetPaletteEntry(static_cast<std::int16_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                    static_cast<std::uint8_t>(i | 3));
  }
  struct Case {
    std::int16_t first, last;
    int lo, hi;  // entries expected to change
  };
  // Ends outside the palette are cut to 0 and 255. A first above last applies nothing, written as
  // lo 1 and hi 0, which no index satisfies.
  const Case cases[] = {{0, 255, 0, 255}, {250, 300, 250, 255}, {-5, 2, 0, 2}, {9, 8, 1, 0}, {100, 110, 100, 110}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // Clears the display so that entries applied by the case before cannot pass for this one's.
    std::memset(platform::GetSurface().palette, 0, 768);
    gui::ApplyPalette(c.first, c.last);
    for (int i = 0; i < 256; ++i) {
      const Rgb want = (i >= c.lo && i <= c.hi)
                           ? Rgb{static_cast<std::uint8_t>(i >> 2), static_cast<std::uint8_t>((255 - i) >> 2),
                                 static_cast<std::uint8_t>((i | 3) >> 2)}
                           : Rgb{0, 0, 0};
      ASSERT_EQ(Display(i), want) << i;
    }
  }
}

TEST_F(PaletteTest, EntryNowReachesTheDisplayAtOnce) {
  SetPaletteEntry(7, 255, 255, 255);
  gui::SetPaletteEntryNow(230, Rgb{40, 80, 120});
  EXPECT_EQ(Display(230), (Rgb{10, 20, 30}));
  // Entry 7 waits in the shadow copy: the immediate call sends its own entry and not the whole
  // palette.
  EXPECT_EQ(Display(7), (Rgb{0, 0, 0}));
  SetPaletteEntry(300, 1, 2, 3);  // ignored
  SetPaletteEntry(-1, 1, 2, 3);
  // Indexes 300 and -1 are dropped rather than clamped; clamping would have changed these two end
  // entries.
  EXPECT_EQ(Palette().shadowPalette[255], (Rgb{0, 0, 0}));
  EXPECT_EQ(Palette().shadowPalette[0], (Rgb{0, 0, 0}));
}

TEST_F(PaletteTest, ColourCubeFillsOneToTwoSixteenAndShowsAll) {
  // These three lie outside the cube and so far exist only in the shadow copy. The cube must leave
  // them alone, yet its call must send them to the display with the rest.
  SetPaletteEntry(0, 118, 118, 118);
  SetPaletteEntry(217, 9, 9, 9);
  SetPaletteEntry(255, 255, 255, 255);
  gui::SetColourCubePalette();
  const int levels[6] = {0, 51, 102, 153, 204, 255};
  for (int r = 0; r < 6; ++r) {
    for (int g = 0; g < 6; ++g) {
      for (int b = 0; b < 6; ++b) {
        // The same numbering as DitherIndex uses, so a dithered index finds its colour here:
        // levels 5, 5, 5 give entry 216, white.
        const int i = 1 + 36 * r + 6 * g + b;
        const Rgb want{static_cast<std::uint8_t>(levels[r]), static_cast<std::uint8_t>(levels[g]),
                       static_cast<std::uint8_t>(levels[b])};
        EXPECT_EQ(Palette().shadowPalette[static_cast<std::size_t>(i)], want) << i;
        EXPECT_EQ(Display(i), (Rgb{static_cast<std::uint8_t>(want.red >> 2), static_cast<std::uint8_t>(want.green >> 2),
                                   static_cast<std::uint8_t>(want.blue >> 2)}));
      }
    }
  }
  EXPECT_EQ(Display(0), (Rgb{29, 29, 29}));
  EXPECT_EQ(Display(217), (Rgb{2, 2, 2}));
  EXPECT_EQ(Display(255), (Rgb{63, 63, 63}));
}

TEST_F(PaletteTest, UserInterfaceColoursGoToTheirEntries) {
  const Rgb background{118, 118, 118};
  const Rgb dark{48, 48, 48};
  const Rgb shadow{64, 64, 64};
  const Rgb light{166, 166, 166};
  const Rgb face{132, 132, 132};
  const Rgb pressed{108, 108, 108};
  SetBackgroundColours(background, dark);
  SetFrameColours(shadow, light, face, pressed);
  struct Case {
    int index;
    Rgb colour;
  };
  // The background goes to two entries, 0 and 252, and 255 becomes white although no argument says
  // so. Entries 1 and 248 show that the neighbours stay black.
  const Case cases[] = {{0, background}, {252, background}, {255, {255, 255, 255}}, {249, dark},    {254, shadow},
                        {253, light},    {251, face},       {250, pressed},         {1, {0, 0, 0}}, {248, {0, 0, 0}}};
  for (const Case& c : cases)
    EXPECT_EQ(Palette().shadowPalette[static_cast<std::size_t>(c.index)], c.colour) << c.index;
  // The result is a palette index, the entry that received the dark colour above, not a colour.
  EXPECT_EQ(DarkTextColour(), 249);
  // Only the shadow copy changed.
  EXPECT_EQ(Display(0), (Rgb{0, 0, 0}));
  gui::ApplyPalette(0, 255);
  EXPECT_EQ(Display(0), (Rgb{29, 29, 29}));
  EXPECT_EQ(Display(252), (Rgb{29, 29, 29}));
}

}  // namespace
}  // namespace colour
