// Builds a menu from its section of the configuration file. Positions are
// thousandths of the screen (MENU widgets) or of the pop-up (POPMENU), so
// one definition fits every screen mode.
#include "gui/menu_loader.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "common/config.h"
#include "common/menu_slider.h"
#include "common/numeric.h"
#include "gui/screen.h"
#include "platform/heap.h"

namespace gui {
namespace {

// v thousandths of basis, with a 32-bit product and a truncating division.
std::int16_t Scale(std::int16_t v, std::int16_t basis) { return common::Wrap16(std::int32_t{v} * basis / 1000); }

// Horizontal values scale by basisX and vertical ones by basisY: x1 = 500 on a basis of 320
// becomes 160.
Rect ScaleRect(Rect r, std::int16_t basisX, std::int16_t basisY) {
  r.x1 = Scale(r.x1, basisX);
  r.y1 = Scale(r.y1, basisY);
  r.x2 = Scale(r.x2, basisX);
  r.y2 = Scale(r.y2, basisY);
  return r;
}

// The fields of one widget line after its keyword; null for a keyword that
// names no widget, or when memory is short.
Widget* ReadWidget(const std::string& keyword, std::int16_t basisX, std::int16_t basisY) {
  // The reads follow the order of the fields on the line, so they can't be rearranged. Id and
  // rectangle come first for each kind of widget.
  const std::int16_t id = common::GetInt();
  const Rect r = ScaleRect(common::GetRect(), basisX, basisY);
  if (keyword == "SLIDER") {
    const common::SliderFields f = common::ReadSliderFields();
    return platform::HeapNew<Slider>(id, r, f.from, f.to, f.width, f.decimals, f.unit);
  }
  if (keyword == "LIST") {
    const std::int16_t percent = common::GetInt();
    return platform::HeapNew<ListBox>(id, r, percent);
  }
  if (keyword == "LABEL") {
    // Each field goes into its own variable because C++ doesn't fix the order in which function
    // arguments are evaluated.
    const std::string align = common::GetWord();
    const std::int16_t style = common::GetInt();
    const std::string text = common::GetQuotedText();
    Label* label = platform::HeapNew<Label>(id, r, text, style);
    // The label can be null when memory is short, so the alignment is set only on a real one.
    if (label != nullptr) label->SetAlignment(align);
    return label;
  }
  if (keyword == "TEXT" || keyword == "SWITCH") {
    const std::string caption = common::GetQuotedText();
    const std::string align = common::GetWord();
    TextButton* button = nullptr;
    if (keyword == "TEXT") {
      button = platform::HeapNew<TextButton>(id, r, caption);
    } else {
      button = platform::HeapNew<Switch>(id, r, caption);
    }
    if (button == nullptr) return nullptr;
    const std::string hot = common::GetWord();
    // The word NO stands for a button without a hotkey.
    if (!hot.empty() && hot != "NO") button->SetHotkey(hot);
    // The colour word is read in either case, which keeps the frame width next in line; only "0"
    // changes the colour.
    if (common::GetWord() == "0") button->SetTextColour(kDarkColour);
    const std::int16_t frame = common::GetInt();
    // A frame width of 0 keeps the one the button was constructed with.
    if (frame != 0) button->frameWidth = frame;
    button->SetAlignment(align);
    return button;
  }
  return nullptr;
}

// problem null: a section without its menu line ends the program.
Menu* ReadMenu(const std::string& fileName, const std::string& menuName, std::string* problem) {
  std::int16_t basisX = 0;
  std::int16_t basisY = 0;
  GetScreenSize(basisX, basisY);
  // Once the file is open, each way out below closes it again, including the one that ends the
  // program.
  if (!common::OpenConfig(fileName)) return nullptr;
  if (!common::FindSection(menuName)) {
    common::CloseConfig();
    return nullptr;
  }
  common::NextConfigLine();
  const std::string keyword = common::GetWord();
  if (keyword != "MENU" && keyword != "POPMENU") {
    common::CloseConfig();
    if (problem != nullptr) {
      *problem = "no menu line in " + fileName;
      return nullptr;
    }
    CloseScreen();
    std::cout << "Cannot load menu." << std::endl;
    std::exit(2);
  }
  std::int16_t x = common::GetInt();
  std::int16_t y = common::GetInt();
  Menu* menu = nullptr;
  if (keyword == "MENU") {
    menu = platform::HeapNew<Menu>(x, y);
  } else {
    std::int16_t w = common::GetInt();
    std::int16_t h = common::GetInt();
    // The pop-up's own place and size are thousandths of the screen, so they are scaled before the
    // basis changes. On a screen 640 wide, x = 250 and w = 500 give 160 and 320, with the right
    // edge at 480.
    x = Scale(x, basisX);
    y = Scale(y, basisY);
    w = Scale(w, basisX);
    h = Scale(h, basisY);
    menu = platform::HeapNew<PopMenu>(x, y, common::Wrap16(std::int32_t{x} + w), common::Wrap16(std::int32_t{y} + h));
    // From here on widgets are scaled to the pop-up: with w = 320, a widget's 500 becomes 160, not
    // 320.
    basisX = w;
    basisY = h;
  }
  if (menu == nullptr) {
    common::CloseConfig();
    return nullptr;
  }
  // Steps off the menu line, so that the loop starts at the first widget line.
  common::NextConfigLine();
  while (!common::EndOfSection()) {
    const std::string widgetKeyword = common::GetWord();
    // An unknown keyword gives null here, and loading goes on with the next line.
    menu->Insert(ReadWidget(widgetKeyword, basisX, basisY));
    common::NextConfigLine();
  }
  common::CloseConfig();
  return menu;
}

}  // namespace

// The null problem pointer selects the path that ends the program when the menu line is wrong.
Menu* LoadMenu(const std::string& fileName, const std::string& menuName) {
  return ReadMenu(fileName, menuName, nullptr);
}

Menu* LoadMenuOrTell(const std::string& fileName, const std::string& menuName, std::string& problem) {
  // Cleared first, so that text left from an earlier call can't be taken for the cause of a quiet
  // failure.
  problem.clear();
  return ReadMenu(fileName, menuName, &problem);
}

}  // namespace gui
