// The one-line text input dialog: drawn directly, modal, and it leaves the
// screen as it found it.
#include "gui/input_dialog.h"

#include <cstdint>
#include <string>

#include "common/text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "platform/graphics.h"
#include "platform/heap.h"
#include "platform/platform.h"

namespace gui {
namespace {

constexpr std::int32_t kSaveSlack = 256;

// The second character of an extended key read character-wise.
constexpr char ScanOf(std::uint16_t code) { return static_cast<char>(code >> 8); }

struct EditLine {
  Rect field;
  // The dialog's right edge: only the screen up to it is saved, so a line
  // wider than the field may run on to it but not beyond.
  std::int16_t rightEdge = 0;
  std::int16_t h2 = 0;
  std::string edit;
  std::int16_t caretPos = 1;  // before character caretPos, from 1
  // The text offered is shown selected: a typed character replaces it all,
  // an editing key drops the selection and then edits as usual.
  bool selected = false;
};

// The longest start of s that, drawn from x, ends at or before limit.
std::string_view FittingStart(std::string_view s, std::int32_t x, std::int32_t limit) {
  // The pen's advance is the sum of the characters' advances, so the width
  // grows one character at a time instead of measuring every start again.
  std::size_t n = 0;
  std::int32_t width = 0;
  while (n < s.size()) {
    width += FontTextWidth(s.substr(n, 1));
    if (x + width - 1 > limit) break;
    ++n;
  }
  return s.substr(0, n);
}

void DrawEditLine(const EditLine& e) {
  HideCursor();
  SetDrawColour(kFaceColour);
  FillRect(e.field);
  SetFontJustify(0, 0);
  SetDrawColour(kWhiteColour);
  const std::int32_t textX = std::int32_t{e.field.x1} + 12;
  const std::string_view shown = FittingStart(e.edit, textX, e.rightEdge);
  if (e.selected && !shown.empty()) {
    // White on the dark colour, as far as the text is drawn.
    const std::int32_t y1 = std::int32_t{e.field.y1} + e.h2 / 2 - 1;
    SetDrawColour(kDarkColour);
    FillRect(Rect{static_cast<std::int16_t>(textX), static_cast<std::int16_t>(y1),
                  static_cast<std::int16_t>(textX + FontTextWidth(shown) - 1),
                  static_cast<std::int16_t>(y1 + FontTextHeight())});
    SetDrawColour(kWhiteColour);
  }
  platform::MoveTo(textX, e.field.y1 + e.h2 / 2);
  FontOutText(shown);
  const std::size_t before = static_cast<std::size_t>(e.caretPos - 1);
  const std::int16_t w =
      FontTextWidth(std::string_view(e.edit).substr(0, before < e.edit.size() ? before : e.edit.size()));
  const std::int32_t caretX = std::int32_t{e.field.x1} + 11 + w;
  if (caretX <= e.rightEdge) {
    platform::MoveTo(caretX, e.field.y1 + e.h2 / 2 - 1);
    DrawLineBy(0, static_cast<std::int16_t>(e.field.y2 - e.field.y1 - e.h2));
  }
  ShowCursor();
}

void DeleteAtCaret(EditLine& e) {
  const std::size_t at = static_cast<std::size_t>(e.caretPos - 1);
  if (at < e.edit.size()) e.edit.erase(at, 1);
}

void InsertAtCaret(EditLine& e, char c) {
  std::size_t at = static_cast<std::size_t>(e.caretPos - 1);
  if (at > e.edit.size()) at = e.edit.size();
  e.edit.insert(at, 1, c);
  if (e.edit.size() > common::kMaxString) e.edit.resize(common::kMaxString);
  // When the typed character itself fell off a full line, the caret stays
  // after the last character instead of running on past it.
  if (static_cast<std::size_t>(e.caretPos) <= e.edit.size()) e.caretPos = static_cast<std::int16_t>(e.caretPos + 1);
}

// The title line above the separator, or a refusal's reason in its place:
// centred, and cut to what fits inside r, as only r's screen is saved.
void DrawHeading(const Rect& r, std::int16_t h2, std::string_view text) {
  HideCursor();
  const std::int16_t frame = FrameWidth();
  SetDrawColour(kFaceColour);
  FillRect(Rect{static_cast<std::int16_t>(r.x1 + frame), static_cast<std::int16_t>(r.y1 + frame),
                static_cast<std::int16_t>(r.x2 - frame), static_cast<std::int16_t>(r.y1 + 3 * h2 - 1)});
  const std::int32_t room = std::int32_t{r.x2} - r.x1 + 1 - 2 * frame - 2;
  std::string_view shown = text;
  while (!shown.empty() && FontTextWidth(shown) > room) shown.remove_suffix(1);
  SetDrawColour(kWhiteColour);
  SetFontJustify(1, 0);
  platform::MoveTo((std::int32_t{r.x1} + r.x2) / 2, r.y1 + h2 / 2);
  FontOutText(shown);
  ShowCursor();
}

enum class KeyResult { kGoOn, kAccept, kCancel };

KeyResult HandleKey(EditLine& e) {
  const std::uint8_t c = static_cast<std::uint8_t>(platform::ReadKeyChar());
  if (c >= 32 && c <= 126) {
    if (e.selected) {
      e.edit.clear();
      e.caretPos = 1;
      e.selected = false;
    }
    InsertAtCaret(e, static_cast<char>(c));
  } else if (c == 27) {
    return KeyResult::kCancel;
  } else if (c == 13) {
    return KeyResult::kAccept;
  } else if (c == 8) {
    e.selected = false;
    if (e.caretPos > 1) {
      e.caretPos = static_cast<std::int16_t>(e.caretPos - 1);
      DeleteAtCaret(e);
    }
  } else if (c == 0) {
    const char scan = platform::ReadKeyChar();
    switch (scan) {
      case ScanOf(platform::keys::kDel):
        e.selected = false;
        DeleteAtCaret(e);
        break;
      case ScanOf(platform::keys::kLeft):
        e.selected = false;
        if (e.caretPos > 1) e.caretPos = static_cast<std::int16_t>(e.caretPos - 1);
        break;
      case ScanOf(platform::keys::kRight):
        e.selected = false;
        if (static_cast<std::size_t>(e.caretPos) <= e.edit.size())
          e.caretPos = static_cast<std::int16_t>(e.caretPos + 1);
        break;
      case ScanOf(platform::keys::kEnd):
        e.selected = false;
        e.caretPos = static_cast<std::int16_t>(e.edit.size() + 1);
        break;
      case ScanOf(platform::keys::kHome):
        e.selected = false;
        e.caretPos = 1;
        break;
      default:
        break;
    }
  }
  DrawEditLine(e);
  return KeyResult::kGoOn;
}

}  // namespace

bool InputDialog(common::Rect r, std::string_view title, std::string& text, const InputCheck& check) {
  HideCursor();
  const std::int32_t size = SavedImageSize(r.x1, r.y1, r.x2, r.y2) + kSaveSlack;
  // A rectangle given the wrong way round would save nothing sensible.
  if (r.x2 < r.x1 || r.y2 < r.y1 || size > kMaxSavedImage || platform::LargestFreeBlock() < size) {
    ShowCursor();
    return false;
  }
  void* saved = platform::HeapAlloc(static_cast<std::size_t>(size));
  if (saved == nullptr) {
    ShowCursor();
    return false;
  }
  const common::Rect outer = r;
  platform::GetImage(r.x1, r.y1, r.x2, r.y2, saved);

  SetDrawColour(kFaceColour);
  FillRect(r);
  DrawFrame(r, kLightEdgeColour, kDarkEdgeColour);
  InsetRect(r);
  DrawFrame(r, kLightEdgeColour, kDarkEdgeColour);

  EditLine e;
  e.h2 = static_cast<std::int16_t>(FontTextHeight() / 2);
  DrawHeading(r, e.h2, title);

  const std::int16_t lineLength = static_cast<std::int16_t>(r.x2 - r.x1 - 24);
  SetDrawColour(kDarkEdgeColour);
  platform::MoveTo(r.x1 + 12, r.y1 + 3 * e.h2);
  DrawLineBy(lineLength, 0);
  SetDrawColour(kLightEdgeColour);
  platform::MoveTo(r.x1 + 13, r.y1 + 3 * e.h2 + 1);
  DrawLineBy(lineLength, 0);

  e.field = r;
  e.field.y1 = static_cast<std::int16_t>(e.field.y1 + 4 * e.h2);
  e.field.x1 = static_cast<std::int16_t>(e.field.x1 + 4);
  e.field.x2 = static_cast<std::int16_t>(e.field.x2 - 4);
  e.field.y2 = static_cast<std::int16_t>(e.field.y2 - (e.h2 - 1));
  e.rightEdge = outer.x2;
  e.edit = common::CutString(text);
  e.selected = !e.edit.empty();
  DrawEditLine(e);
  ShowCursor();

  bool result = false;
  bool done = false;
  bool refused = false;  // a refusal's reason stands in place of the title
  bool leftSeen = false;
  bool rightSeen = false;
  common::Point p;
  std::uint16_t buttons = 0;
  while (!done) {
    PollPointer(p, buttons, true);
    // A closed window ends the dialog as a cancel.
    if (platform::QuitRequested()) {
      result = false;
      break;
    }
    bool accepted = false;
    if (buttons == 0) {
      if (leftSeen) {
        accepted = true;
        leftSeen = false;
      } else if (rightSeen) {
        result = false;
        done = true;
      }
    } else if (buttons == platform::buttons::kLeft) {
      leftSeen = true;
    } else if (buttons == platform::buttons::kRight) {
      rightSeen = true;
    }
    if (!done && !accepted && platform::KeyWaiting()) {
      const std::string before = e.edit;
      const KeyResult k = HandleKey(e);
      if (k == KeyResult::kAccept) {
        accepted = true;
      } else if (k == KeyResult::kCancel) {
        result = false;
        done = true;
      } else if (refused && e.edit != before) {
        DrawHeading(r, e.h2, title);
        refused = false;
      }
    }
    if (accepted) {
      const std::string reason = check ? check(e.edit) : std::string();
      if (reason.empty()) {
        result = true;
        done = true;
      } else {
        DrawHeading(r, e.h2, reason);
        refused = true;
      }
    }
  }
  if (result) text = e.edit;

  HideCursor();
  platform::PutImage(outer.x1, outer.y1, saved);
  platform::HeapFree(saved);
  ShowCursor();
  return result;
}

}  // namespace gui
