#pragma once
// A menu section's SLIDER lines, for the menu loader and for lustr-batch,
// which takes its ranges from the same lines as LUSTR's sliders:
//   SLIDER id (x1,y1,x2,y2) from to width decimals 'unit'
#include <cstdint>
#include <string>
#include <vector>

#include "common/types.h"

namespace common {

// The fields after the rectangle.
struct SliderFields {
  float from = 0.0f;
  float to = 0.0f;
  std::int16_t width = 0;
  std::int16_t decimals = 0;
  std::string unit;
};

// Reads them from the open configuration line, after its id and rectangle.
SliderFields ReadSliderFields();

struct MenuSlider {
  std::int16_t id = 0;
  SliderFields fields;
};

// The SLIDER lines of the section menuName of fileName, in their order;
// none when the file or the section cannot be read or the section's first
// line is no menu line.
std::vector<MenuSlider> ReadMenuSliders(const std::string& fileName, const std::string& menuName);

}  // namespace common
