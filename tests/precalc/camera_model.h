#pragma once
// The tests' own model of GLAZBAKE's camera for a preview of W x H pixels,
// written from the formulas as they stand (the design's camera with W and H
// in place of 101 and 67), and a plain test of what each eye ray meets.
#include <cmath>

#include "precalc/vector.h"

namespace camera_model {

using LD = long double;

inline float F(LD v) { return static_cast<float>(v); }

inline void Normalize(precalc::Vector& v) {
  const float len = F(std::sqrt(LD{v.x} * v.x + LD{v.y} * v.y + LD{v.z} * v.z));
  v = precalc::Vector{F(LD{v.x} / len), F(LD{v.y} / len), F(LD{v.z} / len)};
}

inline float Tan(float x) { return F(std::sin(LD{x}) / std::cos(LD{x})); }

struct Camera {
  precalc::Ray eye;  // unit direction
  precalc::Vector right;
  precalc::Vector up;
  int columns = 0;
  int rows = 0;
};

// eye.dir of unit length; no aperture of 90 degrees.
inline Camera Make(const precalc::Ray& eye, float aperture, float aspect, int columns, int rows) {
  const precalc::Vector& d = eye.dir;
  precalc::Vector right{d.y, -d.x, 0.0f};
  precalc::Vector up{F(LD{right.y} * d.z - LD{right.z} * d.y), F(LD{right.z} * d.x - LD{right.x} * d.z),
                     F(LD{right.x} * d.y - LD{right.y} * d.x)};
  Normalize(right);
  Normalize(up);
  const float a = F(3.14159265358979323846264338327950288L * aperture / 180.0L);
  // aspect times H - 1, divided by W - 1, times a.
  const float b = F(LD{aspect} * (rows - 1) / (columns - 1) * a);
  const LD halfW = (columns - 1) / 2.0L;
  const LD halfH = (rows - 1) / 2.0L;
  const float tanH = Tan(a);
  const float tanV = Tan(b);
  Camera c;
  c.eye = eye;
  c.right = {F(right.x * LD{tanH} / halfW), F(right.y * LD{tanH} / halfW), F(right.z * LD{tanH} / halfW)};
  c.up = {F(up.x * LD{tanV} / halfH), F(up.y * LD{tanV} / halfH), F(up.z * LD{tanV} / halfH)};
  c.columns = columns;
  c.rows = rows;
  return c;
}

// dir.k = ((n - (W - 1) / 2) right.k + camera.dir.k) - (m - (H - 1) / 2) up.k,
// normalised.
inline precalc::Vector EyeRay(const Camera& c, int n, int m) {
  const LD dn = n - (c.columns - 1) / 2.0L;
  const LD dm = m - (c.rows - 1) / 2.0L;
  precalc::Vector v{F((dn * c.right.x + c.eye.dir.x) - dm * c.up.x), F((dn * c.right.y + c.eye.dir.y) - dm * c.up.y),
                    F((dn * c.right.z + c.eye.dir.z) - dm * c.up.z)};
  Normalize(v);
  return v;
}

// What a ray from origin along dir meets first, in doubles: 0 nothing, 1
// the floor z = -1, 2 the unit sphere; -1 when it passes so close to an
// edge (the sphere's outline, the horizon, the line where sphere and floor
// meet in the picture) that float rounding may decide either way.
inline int Meets(const precalc::Vector& origin, const precalc::Vector& dir) {
  constexpr double kMargin = 1e-4;
  const double ox = origin.x, oy = origin.y, oz = origin.z;
  const double dx = dir.x, dy = dir.y, dz = dir.z;
  const double dd = dx * dx + dy * dy + dz * dz;
  const double t0 = -(ox * dx + oy * dy + oz * dz) / dd;
  const double miss =
      (ox + t0 * dx) * (ox + t0 * dx) + (oy + t0 * dy) * (oy + t0 * dy) + (oz + t0 * dz) * (oz + t0 * dz);
  if (std::fabs(miss - 1.0) < kMargin || std::fabs(std::fabs(dz) - 0.001) < kMargin) return -1;
  double tSphere = -1.0;
  if (miss < 1.0) {
    const double s = std::sqrt((1.0 - miss) / dd);
    tSphere = t0 - s > 0.001 ? t0 - s : t0 + s;
    if (tSphere <= 0.001) tSphere = -1.0;
  }
  double tFloor = -1.0;
  if (std::fabs(dz) >= 0.001) {
    tFloor = (-1.0 - oz) / dz;
    if (tFloor <= 0.0) tFloor = -1.0;
  }
  if (tSphere > 0.0 && tFloor > 0.0) {
    if (std::fabs(tSphere - tFloor) < kMargin * tFloor) return -1;
    return tSphere > tFloor ? 1 : 2;
  }
  if (tSphere > 0.0) return 2;
  if (tFloor > 0.0) return 1;
  return 0;
}

}  // namespace camera_model
