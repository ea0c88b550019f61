// Construction, setters and the menu operations of the widget objects.
#include "gui/widgets.h"

#include <cstdlib>

#include "common/config.h"
#include "common/numeric.h"
#include "common/text.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/rect_ops.h"
#include "gui/screen.h"
#include "platform/graphics.h"
#include "platform/heap.h"

namespace gui {
namespace {

// Only a..z change; hotkeys ignore the national letters.
std::uint8_t UpCaseAscii(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - ('a' - 'A'));
  return c;
}

// Room the pop-up leaves on the heap for whatever comes next.
constexpr std::int64_t kPopUpHeapReserve = 2048;

}  // namespace

// A keystroke with a character loses its scan code: 1E61h (a) becomes 41h. One without, such as F1
// = 3B00h, is returned whole. SetHotkey stores codes in the same two forms, so the two can be
// compared directly.
std::uint16_t HotkeyCode(std::uint16_t keystroke) {
  const std::uint8_t character = static_cast<std::uint8_t>(keystroke & 0xFFu);
  if (character != 0) return UpCaseAscii(character);
  return keystroke;
}

// Strips spaces but not tabs. A string of nothing but spaces lets first run up to last and gives
// an empty result.
std::string TrimBlanks(std::string_view s) {
  std::size_t first = 0;
  std::size_t last = s.size();
  while (first < last && s[first] == ' ') ++first;
  while (last > first && s[last - 1] == ' ') --last;
  return std::string(s.substr(first, last - first));
}

// ---- Widget ----------------------------------------------------------------

Widget::Widget(std::int16_t widgetId, Rect widgetBounds)
    : id(widgetId), bounds(widgetBounds), frameWidth(FrameWidth()) {}

void Widget::MoveBy(std::int16_t dx, std::int16_t dy) { OffsetRect(bounds, dx, dy); }

// Before the first drawing just the flag is set; Draw looks at it later and adds the dots itself.
void Widget::Disable() {
  if (disabled) return;
  disabled = true;
  if (drawn) DrawDisabled();
}

// The dots were painted over the face, so the whole widget has to be drawn again to get rid of
// them.
void Widget::Enable() {
  if (!disabled) return;
  disabled = false;
  if (drawn) Draw();
}

// ---- TextButton, Switch, Label ------------------------------------------------

TextButton::TextButton(std::int16_t widgetId, Rect widgetBounds, std::string_view text)
    : Widget(widgetId, widgetBounds), caption(common::CutString(text, kMaxCaption)) {}

// The comparison is made after the cut, so a text that differs just in the part cut off causes no
// redraw.
void TextButton::SetCaption(std::string_view text) {
  std::string cut = common::CutString(text, kMaxCaption);
  if (cut == caption) return;
  caption = std::move(cut);
  if (drawn) Draw();
}

// A word starting with F is read as a function key: F10 gives (10 + 58) * 256 = 4400h. If no
// number follows the F, the hotkey keeps its old value. Other words select the caption's first
// character as it is now; a later SetCaption does not update it.
void TextButton::SetHotkey(std::string_view word) {
  if (!word.empty() && word[0] == 'F') {
    std::int16_t n = 0;
    // Fn has scan code n + 58 (F1 = 3Bh) and no character.
    if (common::ParseConfigInt(word.substr(1), n)) hotkey = common::WrapU16((std::int32_t{n} + 58) * 256);
    return;
  }
  hotkey = caption.empty() ? std::uint16_t{0} : UpCaseAscii(static_cast<std::uint8_t>(caption[0]));
}

// Letters for the two directions combine, as in RB for right and bottom. The last letter for a
// direction wins, and a direction not mentioned keeps its setting.
void TextButton::SetAlignment(std::string_view letters) {
  for (char c : letters) {
    switch (c) {
      case 'L':
        alignH = 0;
        break;
      case 'C':
        alignH = 1;
        break;
      case 'R':
        alignH = 2;
        break;
      case 'T':
        alignV = 0;
        break;
      case 'M':
        alignV = 1;
        break;
      case 'B':
        alignV = 2;
        break;
      default:
        break;
    }
  }
}

Switch::Switch(std::int16_t widgetId, Rect widgetBounds, std::string_view text)
    : TextButton(widgetId, widgetBounds, text) {}

void Switch::SetState(bool on) {
  if (on == isOn) return;
  isOn = on;
  if (drawn) Draw();
}

Label::Label(std::int16_t widgetId, Rect widgetBounds, std::string_view labelText, std::int16_t labelStyle)
    : TextButton(widgetId, widgetBounds, labelText), style(labelStyle), text(common::CutString(labelText)) {
  // A label's words live in text, not in the inherited caption. With the caption empty, SetHotkey
  // gives a label code 0 unless the word names a function key.
  caption.clear();
}

void Label::SetCaption(std::string_view newText) {
  std::string cut = common::CutString(newText);
  if (cut == text) return;
  text = std::move(cut);
  if (drawn) Draw();
}

// ---- Slider -------------------------------------------------------------------

Slider::Slider(std::int16_t widgetId, Rect widgetBounds, float a, float b, std::int16_t width, std::int16_t places,
               std::string_view unitText)
    : Widget(widgetId, widgetBounds),
      minimum(a < b ? a : b),
      maximum(a < b ? b : a),
      fieldWidth(width),
      decimals(places),
      unit(common::CutString(unitText, kMaxUnit)) {
  // The constructor has put the bounds in order, so for ordinary numbers the range is not
  // negative.
  range = static_cast<float>(static_cast<long double>(maximum) - static_cast<long double>(minimum));
}

// Worked out from fraction rather than read from value: bounds 10 and 20 with fraction 0.25 give
// 12.5. Float rounding can make it differ slightly from the number passed to SetValue.
float Slider::GetValue() const {
  return static_cast<float>(static_cast<long double>(minimum) +
                            static_cast<long double>(fraction) * static_cast<long double>(range));
}

// Keeps fraction, knobPos and value in step. With bounds 0 to 10, a widget from x 100 to 206 and
// frame width 1, the travel is 106 - 6 = 100; setting 2.5 gives fraction 0.25 and knobPos 25. A
// number outside the bounds is ignored, not clamped.
void Slider::SetValue(float x) {
  if (x == value) return;
  // Written as a negated range test so that a NaN is refused as well.
  if (!(x >= minimum && x <= maximum)) return;
  if (range != 0.0f) {
    fraction = static_cast<float>((static_cast<long double>(x) - static_cast<long double>(minimum)) /
                                  static_cast<long double>(range));
  } else {
    // Equal bounds: the only value there is sits at the left end.
    fraction = 0.0f;
  }
  // The travel uses the screen's default frame width, as the knob is drawn with it.
  const std::int32_t travel = std::int32_t{bounds.x2} - bounds.x1 - 6 * std::int32_t{FrameWidth()};
  knobPos =
      common::Wrap16(common::RoundHalfEven(static_cast<long double>(travel) * static_cast<long double>(fraction)));
  // Draw uses knobPos and fraction, both already updated, so value can be stored after it.
  if (drawn) Draw();
  value = x;
}

// ---- ListBox ------------------------------------------------------------------

ListItem::ListItem(std::string_view itemText) : text(common::CutString(itemText)) {}

ListBox::ListBox(std::int16_t widgetId, Rect widgetBounds, std::int16_t percent)
    : Widget(widgetId, widgetBounds), listRect(widgetBounds), barRect(widgetBounds), barPercent(percent) {
  Layout();
}

// Derives the row count and both inner rectangles from bounds. For (0,0)-(100,80), a font height
// of 8 and 10 percent: 10 rows, the list ends at x = 100 - 10 - 2 = 88 and the bar starts at 92.
void ListBox::Layout() {
  std::int16_t h = FontTextHeight();
  // The height is a divisor below, so it must not be zero.
  if (h < 1) h = 1;
  visibleRows = static_cast<std::int16_t>((std::int32_t{bounds.y2} - bounds.y1) / h);
  // A rectangle given upside down in the menu file holds no rows; a
  // negative count would pass for fewer rows than items and divide by an
  // empty list's zero in the scroll bar.
  if (visibleRows < 0) visibleRows = 0;
  // Just the unset value is replaced; a list that is already scrolled keeps its place when MoveBy
  // lays it out again.
  if (topRow == 0) topRow = 1;
  const std::int32_t w = (std::int32_t{bounds.x2} - bounds.x1) * barPercent / 100;
  listRect = bounds;
  listRect.x2 = static_cast<std::int16_t>(bounds.x2 - w - 2);
  barRect = bounds;
  barRect.x1 = static_cast<std::int16_t>(listRect.x2 + 4);
}

// The inner rectangles hold screen coordinates, so they have to be derived again once bounds has
// moved.
void ListBox::MoveBy(std::int16_t dx, std::int16_t dy) {
  Widget::MoveBy(dx, dy);
  Layout();
}

void ListBox::Done() { items.Done(); }

void ListBox::ClearSelection() {
  selectedRow = 0;
  if (drawn) Draw();
}

// Returns false when the heap has no room, leaving the list as it was. Nothing is redrawn, so a
// visible list needs a Draw afterwards.
bool ListBox::AddItem(std::string_view text) {
  ListItem* item = platform::HeapNew<ListItem>(text);
  if (item == nullptr) return false;
  items.Append(item);
  return true;
}

// Turns a row on the screen into an item by walking from the head: with topRow 5, row 3 is item 5
// + 3 - 1 = 7. Rows below 1 or past the last item give null.
const ListItem* ListBox::ItemAtRow(std::int16_t row) const {
  if (row < 1) return nullptr;
  const std::int32_t first = topRow < 1 ? 1 : topRow;
  const std::int32_t number = first + row - 1;
  const ListNode* node = items.First();
  for (std::int32_t i = 1; node != nullptr && i < number; ++i) node = node->next;
  return static_cast<const ListItem*>(node);
}

// ---- Menu ---------------------------------------------------------------------

Menu::Menu(std::int16_t x, std::int16_t y) : originX(x), originY(y) {}

// Hide walks the widgets, so it has to come before the list is released.
void Menu::Done() {
  if (shown) Hide();
  ObjectList::Done();
}

// Widgets are drawn in the order they were inserted, so where two overlap the later one lies on
// top.
void Menu::Show() {
  if (shown) return;
  HideCursor();
  for (ListNode* node = head; node != nullptr; node = node->next) static_cast<Widget*>(node)->Draw();
  ShowCursor();
  shown = true;
}

// Nothing is erased here. The widgets are marked undrawn, so that setters change them without
// painting and a slider draws its outer frame again at the next Show.
void Menu::Hide() {
  if (!shown) return;
  for (ListNode* node = head; node != nullptr; node = node->next) static_cast<Widget*>(node)->MarkUndrawn();
  shown = false;
}

// Widget rectangles arrive relative to the menu and become screen coordinates here: origin
// (100,50) moves (10,10)-(60,30) to (110,60)-(160,80). Inserting the same widget again would shift
// it twice. A menu already shown does not draw the newcomer.
void Menu::Insert(Widget* widget) {
  if (widget == nullptr) return;
  widget->MoveBy(originX, originY);
  Append(widget);
}

// With duplicate ids the widget inserted first is found.
Widget* Menu::FindById(std::int16_t widgetId) const {
  for (ListNode* node = head; node != nullptr; node = node->next) {
    Widget* widget = static_cast<Widget*>(node);
    if (widget->id == widgetId) return widget;
  }
  return nullptr;
}

void Menu::DisableItem(std::int16_t widgetId) {
  Widget* widget = FindById(widgetId);
  if (widget != nullptr) widget->Disable();
}

void Menu::EnableItem(std::int16_t widgetId) {
  Widget* widget = FindById(widgetId);
  if (widget != nullptr) widget->Enable();
}

// ---- PopMenu ------------------------------------------------------------------

PopMenu::PopMenu(std::int16_t left, std::int16_t top, std::int16_t right, std::int16_t bottom)
    : Menu(left, top), x2(right), y2(bottom) {}

// Hide comes first because it puts the background back from the buffer and frees it. Menu::Done
// then finds shown already false and goes on to the list.
void PopMenu::Done() {
  if (shown) Hide();
  if (saveBuffer != nullptr) {
    platform::HeapFree(saveBuffer);
    saveBuffer = nullptr;
    saveSize = 0;
  }
  Menu::Done();
}

void PopMenu::Show() {
  // A background still held means Show came twice without Hide; the old
  // program stopped there rather than lose the screen under it.
  if (saveSize != 0) {
    CloseScreen();
    std::exit(0);
  }
  HideCursor();
  // The saved area includes the shadow, which DrawPopFrame paints outside x2 and y2.
  const std::int16_t right = common::Wrap16(std::int32_t{x2} + kShadowDepth);
  const std::int16_t bottom = common::Wrap16(std::int32_t{y2} + kShadowDepth);
  saveSize = SavedImageSize(originX, originY, right, bottom) + 16;
  // More than one block can hold, or a short heap: the pop-up shows
  // without a saved background.
  if (right >= originX && bottom >= originY && saveSize <= kMaxSavedImage &&
      saveSize + kPopUpHeapReserve < platform::LargestFreeBlock()) {
    saveBuffer = platform::HeapAlloc(static_cast<std::size_t>(saveSize));
  }
  lostBackground = saveBuffer == nullptr;
  if (saveBuffer != nullptr) {
    // The copy has to be taken before the frame is painted and with the pointer hidden, or either
    // would become part of the restored background.
    platform::GetImage(originX, originY, right, bottom, saveBuffer);
  } else {
    // Back to zero when nothing was saved; otherwise the test at the top would end the program at
    // the next Show.
    saveSize = 0;
  }
  DrawPopFrame();
  Menu::Show();
  ShowCursor();
}

// With no buffer the pop-up's picture stays on the screen, and lostBackground tells that case
// apart. Clearing saveSize is what allows the next Show.
void PopMenu::Hide() {
  HideCursor();
  Menu::Hide();
  if (saveBuffer != nullptr) {
    platform::PutImage(originX, originY, saveBuffer);
    platform::HeapFree(saveBuffer);
  }
  saveBuffer = nullptr;
  saveSize = 0;
  ShowCursor();
}

}  // namespace gui
