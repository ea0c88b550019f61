// The look of every widget: a face, a bevel of a light and a dark edge,
// text in the bitmap font, and dots over a disabled widget. Every routine
// hides the pointer while it draws; the pairs nest.
#include <cstdint>
#include <string>

#include "common/format.h"
#include "common/text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "gui/widgets.h"
#include "platform/graphics.h"

namespace gui {
namespace {

std::int16_t Mid(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>((std::int32_t{a} + b) / 2); }

Rect Inset(Rect r, std::int32_t times) {
  for (std::int32_t i = 0; i < times; ++i) InsetRect(r);
  return r;
}

// The disabled look: wide dots of colour inside the widget's frame.
void DrawDots(Widget& w, std::int16_t colour) {
  HideCursor();
  w.pressed = false;
  platform::SetFillStyle(platform::FillPattern::kWideDot, colour);
  FillRect(Inset(w.bounds, w.frameWidth));
  // Back to the solid fill, so that the next plain FillRect is not dotted.
  platform::SetFillStyle(platform::FillPattern::kSolid, platform::GetColor());
  ShowCursor();
}

}  // namespace

// ---- Shared ---------------------------------------------------------------------

void Widget::DrawDisabled() { DrawDots(*this, kBackgroundColour); }

void TextButton::DrawFace() {
  drawn = true;
  std::int16_t face = 0;
  std::int16_t a = 0;
  std::int16_t b = 0;
  if (!pressed) {
    face = colour != 0 ? colour : kFaceColour;
    a = kLightEdgeColour;
    b = kDarkEdgeColour;
  } else {
    face = colour != 0 ? colour : kPressedFaceColour;
    a = kDarkEdgeColour;
    b = kLightEdgeColour;
  }
  SetDrawColour(face);
  FillRect(bounds);
  DrawFrame(bounds, a, b, frameWidth);  // the widget's own thickness
}

void TextButton::DrawCaption(std::string_view text) {
  SetDrawColour(textColour != 0 ? textColour : kWhiteColour);
  std::int16_t x = Mid(bounds.x1, bounds.x2);
  std::int16_t y = Mid(bounds.y1, bounds.y2);
  const std::int32_t margin = 2 * std::int32_t{frameWidth};
  if (alignH == 0) x = static_cast<std::int16_t>(bounds.x1 + margin);
  if (alignH == 2) x = static_cast<std::int16_t>(bounds.x2 - margin);
  if (alignV == 0) y = static_cast<std::int16_t>(bounds.y1 + margin);
  if (alignV == 2) y = static_cast<std::int16_t>(bounds.y2 - margin);
  platform::MoveTo(x, y);
  SetFontJustify(alignH, alignV);
  FontOutText(text);
}

// ---- Buttons, switches, labels ------------------------------------------------------

void TextButton::Draw() {
  HideCursor();
  DrawFace();
  DrawCaption(caption);
  if (disabled) DrawDisabled();
  ShowCursor();
}

void Switch::Draw() {
  // An on switch looks pressed wherever the pointer is.
  const bool held = pressed;
  pressed = isOn;
  TextButton::Draw();
  pressed = held;
}

void Label::Draw() {
  HideCursor();
  switch (style) {
    case 0:
      SetDrawColour(kBackgroundColour);
      FillRect(bounds);
      break;
    case 1:
      pressed = false;
      DrawFace();
      break;
    case 2:
      pressed = true;
      DrawFace();
      pressed = false;
      break;
    default:
      break;
  }
  drawn = true;
  const std::vector<std::string> lines = Lines();
  if (lines.size() <= 1) {
    DrawCaption(text);
  } else {
    // The block of lines placed as one caption would be, each line aligned
    // on its own.
    const std::int32_t pitch = LabelLinePitch();
    const std::int32_t margin = 2 * std::int32_t{frameWidth};
    const std::int32_t blockHeight = LabelBlockHeight(lines.size());
    std::int32_t y = (std::int32_t{bounds.y1} + bounds.y2 + 1 - blockHeight) / 2;
    if (alignV == 0) y = bounds.y1 + margin;
    if (alignV == 2) y = bounds.y2 - margin - blockHeight + 1;
    std::int32_t x = Mid(bounds.x1, bounds.x2);
    if (alignH == 0) x = bounds.x1 + margin;
    if (alignH == 2) x = bounds.x2 - margin;
    SetDrawColour(textColour != 0 ? textColour : kWhiteColour);
    SetFontJustify(alignH, 0);
    for (const std::string& line : lines) {
      platform::MoveTo(x, y);
      FontOutText(line);
      y += pitch;
    }
  }
  if (disabled) DrawDisabled();
  ShowCursor();
}

std::int16_t LabelLinePitch() { return static_cast<std::int16_t>(FontTextHeight() * 3 / 2); }

std::int32_t LabelBlockHeight(std::size_t lines) {
  if (lines == 0) return 0;
  return static_cast<std::int32_t>(lines - 1) * LabelLinePitch() + FontTextHeight();
}

std::vector<std::string> Label::Lines() const {
  const std::int32_t margin = 2 * std::int32_t{frameWidth};
  const std::int32_t width = std::int32_t{bounds.x2} - bounds.x1 + 1 - 2 * margin;
  const std::int32_t height = std::int32_t{bounds.y2} - bounds.y1 + 1;
  if (FontTextWidth(text) <= width || height < LabelBlockHeight(2) + margin) return {text};
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string_view word = std::string_view(text).substr(at, end - at);
    at = end;
    std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && FontTextWidth(longer) > width) {
      lines.push_back(line);
      line = std::string(word);
    } else {
      line = std::move(longer);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// ---- Slider -------------------------------------------------------------------------

std::string Slider::ValueText() const {
  std::string s = common::CutString(common::FormatFixed(GetValue(), fieldWidth, decimals), kMaxSliderText);
  s += unit;
  return TrimBlanks(s);
}

void Slider::Draw() {
  HideCursor();
  const std::int32_t f = FrameWidth();
  SetDrawColour(kPressedFaceColour);
  FillRect(Inset(bounds, f));
  // The sunken outer frame is not touched by the track, so it is drawn once
  // per showing.
  if (!drawn) {
    DrawFrame(bounds, kDarkEdgeColour, kLightEdgeColour);
    drawn = true;
  }
  Rect k = bounds;
  k.x1 = static_cast<std::int16_t>(k.x1 + 3 * f);
  k.x2 = static_cast<std::int16_t>(k.x2 - 3 * f);
  k.y1 = static_cast<std::int16_t>(k.y1 + 2 * f);
  k.y2 = static_cast<std::int16_t>(k.y2 - 2 * f);
  k.x1 = static_cast<std::int16_t>(k.x1 + knobPos - f - f / 2 - 1);
  k.x2 = static_cast<std::int16_t>(k.x1 + 3 * f - 1);
  if (!disabled) DrawFrame(k, kLightEdgeColour, kDarkEdgeColour);
  // The value is centred in the wider part of the track beside the knob, so
  // that the knob never crosses the digits.
  const std::int32_t trackX1 = std::int32_t{bounds.x1} + f;
  const std::int32_t trackX2 = std::int32_t{bounds.x2} - f;
  const std::int32_t left = std::int32_t{k.x1} - trackX1;
  const std::int32_t right = trackX2 - k.x2;
  const std::int32_t x = right >= left ? (std::int32_t{k.x2} + 1 + trackX2) / 2 : (trackX1 + k.x1 - 1) / 2;
  SetDrawColour(disabled ? kLightEdgeColour : kWhiteColour);
  platform::MoveTo(x, Mid(bounds.y1, bounds.y2));
  SetFontJustify(1, 1);
  FontOutText(ValueText());
  if (disabled) DrawDisabled();
  ShowCursor();
}

// Dark dots: the background colour's dots of the other widgets would differ
// from the track by two grey levels.
void Slider::DrawDisabled() { DrawDots(*this, kDarkColour); }

// ---- ListBox ------------------------------------------------------------------------

void ListBox::Draw() {
  HideCursor();
  drawn = true;
  DrawItems();
  DrawScrollBar();
  if (disabled) DrawDisabled();
  ShowCursor();
}

void ListBox::DrawItems() {
  HideCursor();
  SetDrawColour(kPressedFaceColour);
  FillRect(listRect);
  DrawFrame(listRect, kDarkEdgeColour, kLightEdgeColour);
  const ListNode* node = items.First();
  for (std::int32_t i = 1; node != nullptr && i < topRow; ++i) node = node->next;
  SetFontJustify(0, 0);
  SetDrawColour(kWhiteColour);
  const std::int32_t h = FontTextHeight();
  for (std::int32_t j = 1; node != nullptr && j <= visibleRows; ++j) {
    platform::MoveTo(listRect.x1 + 3, static_cast<std::int32_t>(listRect.y1) + 4 + (j - 1) * h);
    FontOutText(static_cast<const ListItem*>(node)->text);
    node = node->next;
  }
  ShowCursor();
}

void ListBox::DrawScrollBar() {
  HideCursor();
  const std::int32_t n = items.Count();
  SetDrawColour(kPressedFaceColour);
  FillRect(barRect);
  DrawFrame(barRect, kDarkEdgeColour, kLightEdgeColour);
  Rect t = Inset(barRect, 2);
  if (visibleRows < n) {
    const std::int32_t span = std::int32_t{t.y2} - t.y1;
    const std::int32_t height = span * visibleRows / n;
    t.y1 = static_cast<std::int16_t>(t.y1 + span * (std::int32_t{topRow} - 1) / n);
    t.y2 = static_cast<std::int16_t>(t.y1 + height);
  }
  SetDrawColour(kFaceColour);
  FillRect(t);
  DrawFrame(t, kLightEdgeColour, kDarkEdgeColour);
  ShowCursor();
}

// ---- Pop-up frame -----------------------------------------------------------------

void PopMenu::DrawPopFrame() {
  const Rect r{originX, originY, x2, y2};
  SetDrawColour(kBackgroundColour);
  FillRect(r);
  DrawBevel(r, false, static_cast<std::int16_t>(2 * FrameWidth()));  // twice the widgets' bevel
  // The shadow along the right and bottom edges.
  SetDrawColour(kDarkColour);
  for (std::int32_t i = 1; i <= kShadowDepth; ++i) {
    platform::MoveTo(x2 + i, originY + kShadowDepth);
    platform::LineTo(x2 + i, y2 + i);
    platform::LineTo(originX + kShadowDepth, y2 + i);
  }
}

}  // namespace gui
