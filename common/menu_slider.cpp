/*
 * Collects the slider lines of one menu section by walking the configuration reader's single open
 * file line by line.
 */
#include "common/menu_slider.h"

#include "common/config.h"

namespace common {

SliderFields ReadSliderFields() {
  SliderFields f;
  // The order of these calls is the order of the fields on the line.
  f.from = GetReal();
  f.to = GetReal();
  f.width = GetInt();
  f.decimals = GetInt();
  f.unit = GetQuotedText();
  return f;
}

std::vector<MenuSlider> ReadMenuSliders(const std::string& fileName, const std::string& menuName) {
  std::vector<MenuSlider> sliders;
  if (!OpenConfig(fileName)) return sliders;
  if (FindSection(menuName)) {
    NextConfigLine();
    const std::string keyword = GetWord();
    if (keyword == "MENU" || keyword == "POPMENU") {
      NextConfigLine();
      while (!EndOfSection()) {
        if (GetWord() == "SLIDER") {
          MenuSlider s;
          s.id = GetInt();
          // The rectangle is read only to reach the fields behind it.
          GetRect();
          s.fields = ReadSliderFields();
          sliders.push_back(s);
        }
        NextConfigLine();
      }
    }
  }
  // Reached on each path after a successful open.
  CloseConfig();
  return sliders;
}

}  // namespace common
