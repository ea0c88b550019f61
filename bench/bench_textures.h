#pragma once
// Textures the benchmarks share.
#include "render/texture.h"

namespace bench {

// A reflecting, refracting glass sphere: every pixel traces all four rays
// and the image has far more colours for the quantiser to reduce.
inline render::TextureTable GlassSphere() {
  render::TextureTable textures = render::StartupTextures();
  render::TextureParams& sphere = textures[render::kSphereTexture];
  sphere.alpha = 160;
  sphere.refraction = 200;
  sphere.transmit = 100;
  sphere.reflection = 128;
  return textures;
}

}  // namespace bench
