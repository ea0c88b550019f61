// Left and Right over a main-menu slider: one unit of the value as shown,
// to the nearest value the texture field holds.
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/widgets.h"
#include "lustr/edit_session.h"
#include "lustr/lustr_program.h"

namespace {

struct StepCase {
  const char* name;
  std::int16_t id;
  float minimum;
  float maximum;
  std::int16_t decimals;
  float from;
  bool up;
  float to;
};

class SliderStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(SliderStepTest, OneShownUnitToTheNearestStoredValue) {
  const StepCase& c = GetParam();
  gui::Slider slider(c.id, common::Rect{0, 0, 100, 10}, c.minimum, c.maximum, 4, c.decimals, "");
  slider.SetValue(c.from);
  EXPECT_FLOAT_EQ(lustr::SliderStep(slider, c.up), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, SliderStepTest,
    testing::Values(
        // Two decimals: 0.50 (128/255) goes to 0.51 (130/255) and 0.49 (125/255).
        StepCase{"WeightUp", lustr::ids::kDiffuse, 0, 1, 2, 128 / 255.0f, true, 130 / 255.0f},
        StepCase{"WeightDown", lustr::ids::kDiffuse, 0, 1, 2, 128 / 255.0f, false, 125 / 255.0f},
        // From the shown value: 0.30 (77/255 = 0.302) up is 0.31, 79/255.
        StepCase{"FromTheShownValue", lustr::ids::kAmbient, 0, 1, 2, 77 / 255.0f, true, 79 / 255.0f},
        // Three decimals: 0.503 is still 128, so the step takes one field unit.
        StepCase{"AtLeastOneFieldUnit", lustr::ids::kDiffuse, 0, 1, 3, 128 / 255.0f, true, 129 / 255.0f},
        StepCase{"KeptInTheRange", lustr::ids::kDiffuse, 0, 1, 2, 1.0f, true, 1.0f},
        StepCase{"ExponentByOne", lustr::ids::kPhongSize, 1, 200, 0, 20.0f, true, 21.0f},
        StepCase{"HueDownByOne", lustr::ids::kHue, 0, 360, 0, 60.0f, false, 59.0f},
        // Not a texture slider: no step.
        StepCase{"NoField", 99, 0, 1, 2, 0.5f, true, 0.5f}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
