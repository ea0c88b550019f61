#include "lustr/slider_link.h"

#include "gui/widgets.h"
#include "lustr/lustr_program.h"
#include "lustr/texture_widgets.h"
#include "shade/slider_fields.h"

namespace lustr {
namespace {

// The coupled pairs: under a link mode, moving `selected` sets `partner`.
struct LinkPair {
  std::uint8_t mode;
  std::int16_t selected;
  std::int16_t partner;
};
constexpr LinkPair kLinkPairs[] = {
    {1, ids::kAmbient, ids::kDiffuse}, {1, ids::kDiffuse, ids::kAmbient}, {2, ids::kAmbient, ids::kPhong},
    {2, ids::kPhong, ids::kAmbient},   {3, ids::kDiffuse, ids::kPhong},   {3, ids::kPhong, ids::kDiffuse},
};

// The partner slider of the selected one under the link mode (null when it
// has none or it is missing from the menu) and the field it stands for.
gui::Slider* LinkPartner(std::int16_t id, std::int16_t*& field) {
  ProgramState& p = Program();
  shade::TextureParams& a = ActiveTexture();
  for (const LinkPair& pair : kLinkPairs) {
    if (pair.mode != p.linkMode || pair.selected != id) continue;
    switch (pair.partner) {
      case ids::kAmbient:
        field = &a.ambient;
        return p.ambientSlider;
      case ids::kDiffuse:
        field = &a.diffuse;
        return p.diffuseSlider;
      default:
        field = &a.phong;
        return p.phongSlider;
    }
  }
  field = nullptr;
  return nullptr;
}

}  // namespace

void ApplySliderLink(std::int16_t id, float value) {
  const ProgramState& p = Program();
  if (p.linkMode == 0) return;
  std::int16_t* field = nullptr;
  gui::Slider* partner = LinkPartner(id, field);
  if (partner == nullptr || field == nullptr) return;
  partner->SetValue(static_cast<float>(static_cast<long double>(p.linkTotal) - static_cast<long double>(value)));
  // Read back: a total that would push the partner out of its range leaves
  // it, and its field, where they were.
  *field = shade::ByteField(partner->GetValue());
}

}  // namespace lustr
