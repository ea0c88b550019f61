// The four built-in fonts: their blocks, measuring and drawing text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gui_fixture.h"

namespace gui_test {
namespace {

// One font's expected values. The five unsigned words stand in the order of the block's header, at
// byte offsets 0 to 8; the three advances are the pen steps of "A", "i" and "0".
struct FontInfo {
  const char* name;
  const std::uint8_t* (*font)();
  std::uint16_t lastChar, firstChar, cellWidth, height, glyphSize;
  std::int16_t adv_A, adv_i, adv_0;
};

// glyphSize follows from the cell: height times the bytes per row, plus two for the advance. The
// 11 x 15 cell needs 2 bytes a row, so 15 * 2 + 2 = 32.
const FontInfo kFonts[] = {
    {"font320x200", gui::Font320x200, 248, 33, 6, 7, 9, 5, 2, 5},
    {"font320x400", gui::Font320x400, 248, 1, 6, 8, 10, 6, 2, 6},
    {"font640x480", gui::Font640x480, 126, 33, 11, 15, 32, 8, 4, 8},
    {"font800x600", gui::Font800x600, 126, 1, 9, 13, 28, 9, 3, 9},
};

// Joins the bytes low byte first, so the result depends on neither the host's byte order nor the
// alignment of p.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A glyph record read straight from the block.
struct Glyph {
  std::vector<std::vector<bool>> rowsBottomFirst;
  std::int16_t advance = 0;
  bool Empty() const {
    for (const auto& r : rowsBottomFirst)
      for (bool b : r)
        if (b) return false;
    return true;
  }
};

// Decodes a glyph without the gui drawing code, so the tests have something independent to compare
// with. ch must lie within firstChar..lastChar, as nothing here checks it. strayBits is only ever
// set to true, so the caller starts it at false.
Glyph ReadGlyph(const std::uint8_t* font, int ch, bool* strayBits = nullptr) {
  std::uint16_t first = U16(font + 2), cell = U16(font + 4), height = U16(font + 6), size = U16(font + 8);
  // Records follow the 10-byte header without gaps: "A" (65) in a font starting at 33 with 32-byte
  // records is at 10 + 32 * 32 = 1034.
  const std::uint8_t* g = font + 10 + (ch - first) * size;
  int rowBytes = (cell + 7) / 8;
  Glyph out;
  for (int r = 0; r < height; ++r) {
    std::vector<bool> row;
    for (int j = 0; j < rowBytes * 8; ++j) {
      // The leftmost pixel is the top bit: column 9 is bit 6 of the row's second byte. Columns
      // from cell up to the byte boundary are padding and must be 0.
      bool bit = (g[r * rowBytes + j / 8] >> (7 - j % 8)) & 1;
      if (j < cell) {
        row.push_back(bit);
      } else if (bit && strayBits != nullptr) {
        *strayBits = true;
      }
    }
    out.rowsBottomFirst.push_back(row);
  }
  out.advance = static_cast<std::int16_t>(U16(g + height * rowBytes));
  return out;
}

class FontTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Open(200, 100);
    platform::SetColor(7);
  }
  // Draws s at (x, y) on a clean screen and returns the picture.
  std::vector<std::uint8_t> Draw(std::string_view s, int x, int y) {
    // Clears the pixels directly, which leaves font, justification and colour as the test set
    // them.
    std::memset(platform::GetSurface().pixels, 0, sizeof platform::GetSurface().pixels);
    platform::MoveTo(x, y);
    gui::FontOutText(s);
    return Snapshot();
  }
  // The start values are inverted so that the first lit pixel replaces all four. A blank screen
  // keeps right at -1, which callers use as the sign of no ink.
  struct Box {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  };
  static Box InkBox() {
    Box b;
    for (int y = 0; y <= platform::GetMaxY(); ++y)
      for (int x = 0; x <= platform::GetMaxX(); ++x)
        if (platform::GetPixel(x, y) != 0) {
          b.left = std::min(b.left, x);
          b.right = std::max(b.right, x);
          b.top = std::min(b.top, y);
          b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
};

TEST_F(FontTest, HeadersSampleAdvancesAndLineHeights) {
  for (const FontInfo& f : kFonts) {
    SCOPED_TRACE(f.name);
    const std::uint8_t* d = f.font();
    EXPECT_EQ(U16(d + 0), f.lastChar);
    EXPECT_EQ(U16(d + 2), f.firstChar);
    EXPECT_EQ(U16(d + 4), f.cellWidth);
    EXPECT_EQ(U16(d + 6), f.height);
    EXPECT_EQ(U16(d + 8), f.glyphSize);
    gui::SetFont(d);
    EXPECT_EQ(gui::CurrentFont(), d);
    EXPECT_EQ(gui::FontTextWidth("A"), f.adv_A);
    EXPECT_EQ(gui::FontTextWidth("i"), f.adv_i);
    EXPECT_EQ(gui::FontTextWidth("0"), f.adv_0);
    // A line is one pixel higher than the bitmap, so the 7-row font reports 8.
    EXPECT_EQ(gui::FontTextHeight(), f.height + 1);
    EXPECT_EQ(gui::FontTextWidth(""), 0);
  }
  gui::SetFont(gui::Font320x200());
  EXPECT_EQ(gui::FontTextWidth("!"), 2);
  // 5 for "A", 6 for the space (the cell width, since 32 is below firstChar 33) and 2 for "i" make
  // 13.
  EXPECT_EQ(gui::FontTextWidth("A i"), 13);  // the space lies outside the font
  gui::SetFont(gui::Font640x480());
  EXPECT_EQ(gui::FontTextWidth("!"), 6);
  EXPECT_EQ(gui::FontTextWidth("M"), 12);
  EXPECT_EQ(gui::FontTextWidth("A\xC8"), 8 + 11);  // beyond lastChar: cellWidth
}

TEST_F(FontTest, RepertoireOfEveryFont) {
  // The codes above 126 that have a design; the other codes up to lastChar have records too, but
  // blank ones with advance 0.
  const std::set<int> small = {129, 132, 142, 148, 153, 154, 225, 248};
  std::set<int> medium = small;
  medium.insert({155, 171, 172});
  for (const FontInfo& f : kFonts) {
    SCOPED_TRACE(f.name);
    const std::uint8_t* d = f.font();
    const bool arrows = f.firstChar == 1;
    for (int ch = f.firstChar; ch <= f.lastChar; ++ch) {
      SCOPED_TRACE(ch);
      bool stray = false;
      Glyph g = ReadGlyph(d, ch, &stray);
      EXPECT_FALSE(stray) << "bits beyond the cell";
      bool designed;
      // Reached only in the two fonts that start at code 1.
      if (ch <= 8) {
        designed = true;
        EXPECT_EQ(g.advance, (ch == 2 || ch == 4) ? 7 : 6);
      } else if (ch <= 32) {
        EXPECT_TRUE(arrows);
        EXPECT_TRUE(g.Empty());
        EXPECT_EQ(g.advance, 6);
        // Codes 9 to 32 are blank yet move the pen by 6, so they must skip the check below, which
        // expects advance 0 of a blank glyph.
        continue;
      } else if (ch <= 126) {
        designed = !(f.font == gui::Font320x200 && ch == '@');
      } else {
        designed = (f.font == gui::Font320x400 ? medium : small).count(ch) != 0;
      }
      if (designed) {
        EXPECT_FALSE(g.Empty());
        EXPECT_GT(g.advance, 0);
      } else {
        EXPECT_TRUE(g.Empty());
        EXPECT_EQ(g.advance, 0);
      }
    }
  }
}

TEST_F(FontTest, GlyphsAreDrawnBottomRowFirstBelowThePen) {
  // Every glyph of every font, drawn alone, lights exactly its bitmap's
  // pixels at (x + j, y + height - r) and nothing else.
  for (const FontInfo& f : kFonts) {
    SCOPED_TRACE(f.name);
    gui::SetFont(f.font());
    for (int ch = f.firstChar; ch <= f.lastChar; ++ch) {
      SCOPED_TRACE(ch);
      Glyph g = ReadGlyph(f.font(), ch);
      // Codes above 127 turn negative where char is signed; the drawing must still find their
      // records.
      std::string s(1, static_cast<char>(ch));
      Draw(s, 20, 30);
      for (int r = 0; r < f.height; ++r)
        for (int j = 0; j < f.cellWidth; ++j)
          EXPECT_EQ(platform::GetPixel(20 + j, 30 + f.height - r), g.rowsBottomFirst[r][j] ? 7 : 0);
      Box b = InkBox();
      if (b.right < 0) continue;
      EXPECT_GE(b.left, 20);
      EXPECT_LE(b.right, 20 + f.cellWidth - 1);
      EXPECT_GE(b.top, 31);
      EXPECT_LE(b.bottom, 30 + f.height);
    }
  }
}

TEST_F(FontTest, UpArrowShapeAndNoSideEffects) {
  gui::SetFont(gui::Font320x400());
  platform::MoveTo(50, 40);
  gui::FontOutText("\x01");
  // Drawing leaves the pen where it was, so a caller that appends text has to move it by
  // FontTextWidth itself.
  EXPECT_EQ(platform::GetX(), 50);
  EXPECT_EQ(platform::GetY(), 40);
  EXPECT_EQ(platform::GetColor(), 7);
  Box b = InkBox();
  ASSERT_EQ(b.bottom - b.top + 1, 6);
  // Widths 1, 3, 5 of the head, then a one-pixel shaft, all centred.
  const int widths[6] = {1, 3, 5, 1, 1, 1};
  const int centre = (b.left + b.right) / 2;
  for (int i = 0; i < 6; ++i) {
    int n = 0;
    for (int x = b.left; x <= b.right; ++x) n += platform::GetPixel(x, b.top + i) == 7 ? 1 : 0;
    EXPECT_EQ(n, widths[i]) << "row " << i;
    EXPECT_EQ(platform::GetPixel(centre, b.top + i), 7);
  }
  EXPECT_EQ(gui::FontTextWidth("\x01"), 6);
}

TEST_F(FontTest, JustificationShiftsTheWholeText) {
  struct Case {
    const std::uint8_t* (*font)();
    std::int16_t h, v;
    int x, y;    // pen with justification
    int x0, y0;  // the same picture with (0, 0)
  };
  // Centring shifts by half the size rounded down, the far edge by all of it. Vertically the
  // bitmap height counts, not the line height: 15 rows give 50 - 7 = 43 centred and 50 - 15 = 35
  // at the bottom.
  const Case cases[] = {
      {gui::Font320x200, 1, 0, 40, 30, 34, 30},  // width 13: 6 to the left
      {gui::Font320x200, 2, 0, 40, 30, 27, 30}, {gui::Font320x200, 0, 1, 40, 30, 40, 27},
      {gui::Font320x200, 7, 9, 40, 30, 27, 23},  // other values: right, bottom
      {gui::Font640x480, 0, 1, 40, 50, 40, 43},  // lines y - 6 .. y + 8
      {gui::Font640x480, 1, 2, 40, 50, 29, 35},  // width 8 + 11 + 4 = 23
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.h << "," << c.v << " at " << c.x << "," << c.y);
    gui::SetFont(c.font());
    gui::SetFontJustify(0, 0);
    auto plain = Draw("A i", c.x0, c.y0);
    gui::SetFontJustify(c.h, c.v);
    auto justified = Draw("A i", c.x, c.y);
    EXPECT_EQ(justified, plain);
  }
}

TEST_F(FontTest, CentredTextOf640x480OccupiesItsLines) {
  gui::SetFont(gui::Font640x480());
  gui::SetFontJustify(0, 1);
  Draw("|", 40, 50);
  Box b = InkBox();
  EXPECT_GE(b.top, 50 - 6);
  EXPECT_LE(b.bottom, 50 + 8);
  EXPECT_LT(b.top, 50 - 3);  // a tall glyph really reaches up there
}

TEST_F(FontTest, ZeroAdvanceAndOutsideCharacters) {
  gui::SetFont(gui::Font320x400());
  auto plain = Draw("AA", 10, 10);
  // The literal is split because "A" is a hex digit and would otherwise be read as part of the \x
  // escape. Code 200 lies inside this font's range but has no design, so it adds nothing, unlike a
  // code outside the range, which adds the cell width.
  auto withGap = Draw(
      "A\xC8"
      "A",
      10, 10);
  EXPECT_EQ(withGap, plain);
  EXPECT_EQ(gui::FontTextWidth("A\xC8"
                               "A"),
            gui::FontTextWidth("AA"));

  gui::SetFont(gui::Font320x200());
  auto spaced = Draw("A A", 10, 10);
  std::memset(platform::GetSurface().pixels, 0, sizeof platform::GetSurface().pixels);
  platform::MoveTo(10, 10);
  gui::FontOutText("A");
  // The second "A" starts after the first one's advance of 5 and the space's cell width of 6, at x
  // = 21.
  platform::MoveTo(10 + 5 + 6, 10);
  gui::FontOutText("A");
  EXPECT_EQ(Snapshot(), spaced);

  // The generation shows whether the surface was drawn on at all, which a comparison of pixels
  // could miss.
  std::uint64_t before = platform::GetSurface().generation;
  platform::MoveTo(10, 10);
  gui::FontOutText("");
  gui::FontOutText("@");  // no design in this font
  EXPECT_EQ(platform::GetSurface().generation, before);
}

TEST_F(FontTest, ProgramStartState) {
  gui::SetFont(gui::Font640x480());
  gui::SetFontJustify(1, 1);
  gui::ResetFontState();
  EXPECT_EQ(gui::CurrentFont(), gui::Font320x400());
  // Drawn with the justification left by the reset, then again with an explicit (0, 0); equal
  // pictures show that the reset cleared the (1, 1) set above.
  auto plain = Draw("Ai", 30, 30);
  gui::SetFontJustify(0, 0);
  EXPECT_EQ(Draw("Ai", 30, 30), plain);
}

TEST_F(FontTest, LongStringsAreCutAt255Characters) {
  gui::SetFont(gui::Font320x200());
  // 255 characters that draw nothing and do not move the pen, then one
  // that would show.
  std::string s(255, '\xC8');
  // The "A" is character 256. Without the cut it would show at x = 10, as the 255 before it have
  // advance 0, and the width would be 5.
  Draw(s + "A", 10, 10);
  EXPECT_EQ(InkBox().right, -1);
  EXPECT_EQ(gui::FontTextWidth(s + "A"), 0);
}

}  // namespace
}  // namespace gui_test
