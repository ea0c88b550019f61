#pragma once
// The fixed preview scene (a unit sphere at the origin on the floor z = -1,
// one point light) traced once for every preview pixel, giving the four
// blocks of light terms that LUSTR shades from.
#include <cstdint>
#include <ostream>

#include "precalc/scene_file.h"
#include "precalc/vector.h"

namespace precalc {

// What the tracer needs from the settings.
struct TraceSetup {
  Ray camera;  // unit direction
  ScreenAxes axes;
  Vector lightPos;
  float refractionIndex = 1.0f;
  int threads = 0;  // 0: every core the process may use, one per 1024 pixels at most
};

// Light terms of one ray: the cosines before scaling to 32767.
struct LightResult {
  float diffuse = 0.0f;
  float specular = 0.0f;
};

bool HitSphere(const Ray& ray, float& t);
bool HitFloor(const Ray& ray, float& t);
// The nearer of sphere and floor (a tie goes to the sphere); hit holds the
// point and the unit normal.
bool NearestHit(const Ray& ray, Ray& hit, float& t, std::uint8_t& surface);
// Sets diffuse, and specular only when diffuse > 0.
void LightTerms(const Vector& lightPos, const Ray& ray, const Ray& hit, LightResult& terms);
// Both terms, with the shadow test for floor points.
LightResult ShadeHit(const Vector& lightPos, const Ray& ray, const Ray& hit, std::uint8_t surface);
// Bends ray at hit (normal towards the incoming side); false and the ray
// mirrored on total internal reflection. Equal indexes leave the ray alone.
bool RefractRay(float indexIn, float indexOut, Ray& ray, const Ray& hit);

// Fills the four blocks of blocks.size, the rows shared among the threads.
// console gets the progress line, rewritten in place at the start of each
// row, and the messages of rays that leave the refraction path: the same
// bytes, and the same blocks, for any number of threads.
void TraceScene(const TraceSetup& setup, const SceneBlocks& blocks, std::ostream& console);

}  // namespace precalc
