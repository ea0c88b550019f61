#pragma once
// The four built-in proportional bitmap fonts and text output at the
// graphics kernel's current position in its current colour.
#include <cstdint>
#include <string_view>

namespace gui {

// Font data blocks: 10-byte header (lastChar, firstChar, cellWidth,
// height, glyphSize) then the glyph records.
const std::uint8_t* Font320x200();
const std::uint8_t* Font320x400();
const std::uint8_t* Font640x480();
const std::uint8_t* Font800x600();

void SetFont(const std::uint8_t* font);
const std::uint8_t* CurrentFont();
void SetFontJustify(std::int16_t horizontal, std::int16_t vertical);
std::int16_t FontTextWidth(std::string_view s);
std::int16_t FontTextHeight();
void FontOutText(std::string_view s);

// Back to program start: font320x400, justification (0, 0). For tests.
void ResetFontState();

}  // namespace gui
