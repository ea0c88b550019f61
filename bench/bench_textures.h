#pragma once
// Textures the benchmarks share.
#include "shade/texture.h"

namespace bench {

// A reflecting, refracting glass sphere: every pixel traces all four rays
// and the image has far more colours for the quantiser to reduce.
inline shade::TextureTable GlassSphere() {
  shade::TextureTable textures = shade::StartupTextures();
  shade::TextureParams& sphere = textures[shade::kSphereTexture];
  sphere.alpha = 160;
  sphere.refraction = 200;
  sphere.transmit = 100;
  sphere.reflection = 128;
  return textures;
}

}  // namespace bench
