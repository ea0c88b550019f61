/*
 * Draws and measures text with bitmap fonts that are read straight from byte blocks. SetFont
 * unpacks a block's header into one shared FontState, and measuring and drawing both work from
 * that state, so a font change affects whatever is drawn next. CurrentFont, FontTextWidth,
 * FontTextHeight and FontOutText first make sure some font is set.
 */
#include "gui/font.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/numeric.h"
#include "common/text.h"
#include "platform/graphics.h"

namespace gui {
namespace {

struct FontState {
  // Null means no font has been chosen yet. Only the pointer is kept, so the font block must
  // outlive its use here.
  const std::uint8_t* currentFont = nullptr;
  // Copies of the current font's header.
  std::uint16_t lastChar = 0;
  std::uint16_t firstChar = 0;
  std::uint16_t cellWidth = 0;
  std::uint16_t height = 0;
  std::uint16_t glyphSize = 0;
  std::int16_t hJustify = 0;
  std::int16_t vJustify = 0;
};

FontState& State() {
  static FontState state;
  return state;
}

constexpr std::size_t kHeaderSize = 10;

// Low byte first: the bytes 0x34, 0x12 give 0x1234.
std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::int16_t ReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16(p)); }

// The font from program start until the screen set-up picks one.
void EnsureFont() {
  if (State().currentFont == nullptr) SetFont(Font320x400());
}

bool HasGlyph(const FontState& s, std::uint8_t ch) { return ch >= s.firstChar && ch <= s.lastChar; }

// Records have a fixed size and start at firstChar, so ch must pass HasGlyph first; a lower ch
// would point before the records.
const std::uint8_t* GlyphRecord(const FontState& s, std::uint8_t ch) {
  return s.currentFont + kHeaderSize + static_cast<std::size_t>(ch - s.firstChar) * s.glyphSize;
}

std::int16_t Advance(const FontState& s, std::uint8_t ch) {
  if (!HasGlyph(s, ch)) return static_cast<std::int16_t>(s.cellWidth);
  const std::uint8_t* glyph = GlyphRecord(s, ch);
  // Rows are padded to whole bytes: a cell 9 pixels wide takes 2 bytes. The advance word follows
  // the last row.
  std::size_t rowBytes = (s.cellWidth + 7u) / 8u;
  return ReadI16(glyph + static_cast<std::size_t>(s.height) * rowBytes);
}

}  // namespace

void SetFont(const std::uint8_t* font) {
  FontState& s = State();
  s.currentFont = font;
  s.lastChar = ReadU16(font + 0);
  s.firstChar = ReadU16(font + 2);
  s.cellWidth = ReadU16(font + 4);
  s.height = ReadU16(font + 6);
  s.glyphSize = ReadU16(font + 8);
}

const std::uint8_t* CurrentFont() {
  EnsureFont();
  return State().currentFont;
}

void SetFontJustify(std::int16_t horizontal, std::int16_t vertical) {
  State().hJustify = horizontal;
  State().vJustify = vertical;
}

std::int16_t FontTextWidth(std::string_view s) {
  EnsureFont();
  // Measured exactly as far as FontOutText moves the pen.
  if (s.size() > common::kMaxString) s = s.substr(0, common::kMaxString);
  const FontState& st = State();
  std::int32_t width = 0;
  for (char c : s) width += Advance(st, static_cast<std::uint8_t>(c));
  return common::Wrap16(width);
}

std::int16_t FontTextHeight() {
  EnsureFont();
  // Rows land on lines y + 1 to y + height, so the extent counted from y is height + 1.
  return static_cast<std::int16_t>(State().height + 1);
}

void FontOutText(std::string_view text) {
  EnsureFont();
  if (text.size() > common::kMaxString) text = text.substr(0, common::kMaxString);
  if (text.empty()) return;
  const FontState& s = State();
  std::int32_t x = platform::GetX();
  std::int32_t y = platform::GetY();
  int colour = platform::GetColor();

  // 0 starts the text at the current position, 1 centres it there, and other values end it there.
  // A centred width of 7 moves x left by 3.
  if (s.hJustify == 1) {
    x -= FontTextWidth(text) / 2;  // truncating division, as the old div
  } else if (s.hJustify != 0) {
    x -= FontTextWidth(text);
  }
  if (s.vJustify == 1) {
    y -= s.height / 2;
  } else if (s.vJustify != 0) {
    y -= s.height;
  }

  std::size_t rowBytes = (s.cellWidth + 7u) / 8u;
  for (char c : text) {
    std::uint8_t ch = static_cast<std::uint8_t>(c);
    if (!HasGlyph(s, ch)) {
      // A character without a glyph leaves a blank cell, the same step Advance counts for it.
      x += s.cellWidth;
      continue;
    }
    const std::uint8_t* glyph = GlyphRecord(s, ch);
    // Rows are stored bottom first: stored row r lies on line y + height - r.
    for (std::size_t r = 0; r < s.height; ++r) {
      const std::uint8_t* row = glyph + r * rowBytes;
      std::int32_t line = y + static_cast<std::int32_t>(s.height) - static_cast<std::int32_t>(r);
      for (std::size_t j = 0; j < s.cellWidth; ++j) {
        // The leftmost pixel is the top bit of the first byte; clear bits leave the background
        // untouched.
        if ((row[j / 8] & (0x80u >> (j % 8))) != 0) {
          platform::PutPixel(static_cast<int>(x + static_cast<std::int32_t>(j)), static_cast<int>(line), colour);
        }
      }
    }
    x += ReadI16(glyph + static_cast<std::size_t>(s.height) * rowBytes);
  }
}

void ResetFontState() {
  State() = FontState{};
  SetFont(Font320x400());
}

}  // namespace gui
