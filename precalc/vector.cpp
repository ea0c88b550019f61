/*
 * Does the preview's vector arithmetic and turns a pixel position into an eye ray. BuildScreenAxes
 * scales its two axes so that half the grid spans the tangent of the opening angle; PrimaryRay
 * then multiplies them by the pixel's distance from the centre, so both must be given the same
 * size. F rounds a result to float where it is stored, and moving such a rounding can change the
 * traced values.
 */
#include "precalc/vector.h"

#include <cmath>

namespace precalc {

namespace {

using LD = long double;

constexpr LD kPi = 3.14159265358979323846264338327950288L;

float F(LD v) { return static_cast<float>(v); }

// The centre of a side of n pixels, exact: 50 for 101, 201.5 for 404.
LD Centre(int n) { return static_cast<LD>(n - 1) / 2.0L; }

}  // namespace

void VecCross(const Vector& a, const Vector& b, Vector& v) {
  // Built in r first, so v may be the same object as a or b.
  const Vector r{F(LD{a.y} * b.z - LD{a.z} * b.y), F(LD{a.z} * b.x - LD{a.x} * b.z), F(LD{a.x} * b.y - LD{a.y} * b.x)};
  v = r;
}

void VecNormalize(Vector& v) {
  const float len = F(std::sqrt(LD{v.x} * v.x + LD{v.y} * v.y + LD{v.z} * v.z));
  v.x = F(LD{v.x} / len);
  v.y = F(LD{v.y} / len);
  v.z = F(LD{v.z} / len);
}

float VecDot(const Vector& a, const Vector& b) { return F(LD{a.x} * b.x + LD{a.y} * b.y + LD{a.z} * b.z); }

float SafeTan(float x) {
  // The float nearest to pi/2 lies just above it, where sin / cos gives about -2.3e7; the wrong
  // sign would turn the screen axis round.
  if (x == F(kPi / 2.0L)) {
    return 1e30f;
  }
  return F(std::sin(LD{x}) / std::cos(LD{x}));
}

void MakeRay(const Vector& from, const Vector& to, Ray& ray) {
  ray.origin = from;
  ray.dir = Vector{F(LD{to.x} - from.x), F(LD{to.y} - from.y), F(LD{to.z} - from.z)};
  VecNormalize(ray.dir);
}

void RayPoint(const Ray& ray, float t, Vector& p) {
  p = Vector{F(LD{t} * ray.dir.x + ray.origin.x), F(LD{t} * ray.dir.y + ray.origin.y),
             F(LD{t} * ray.dir.z + ray.origin.z)};
}

void ReflectDir(Vector& v, const Vector& n) {
  const float k = F(-2.0L * VecDot(n, v));
  v = Vector{F(LD{v.x} + LD{k} * n.x), F(LD{v.y} + LD{k} * n.y), F(LD{v.z} + LD{k} * n.z)};
  VecNormalize(v);
}

void VecCombine(float a, Vector A, float b, Vector B, Vector& v) {
  v = Vector{F(LD{a} * A.x + LD{b} * B.x), F(LD{a} * A.y + LD{b} * B.y), F(LD{a} * A.z + LD{b} * B.z)};
}

void MirrorDir(Vector A, Vector N, Vector& v) {
  const float k = F(-2.0L * VecDot(A, N));
  v = Vector{F(LD{A.x} + LD{k} * N.x), F(LD{A.y} + LD{k} * N.y), F(LD{A.z} + LD{k} * N.z)};
}

void BuildScreenAxes(const Ray& camera, float aperture, float aspect, SceneSize size, ScreenAxes& axes) {
  const Vector& dir = camera.dir;
  // Level and at right angles to the view. A camera looking straight along z makes this zero, and
  // normalising it then gives NaN axes.
  Vector right{dir.y, -dir.x, 0.0f};
  Vector up;
  VecCross(right, dir, up);
  VecNormalize(right);
  VecNormalize(up);
  const float a = F(kPi * aperture / 180.0L);
  const float tanH = SafeTan(a);
  // Left to right, as written: aspect times rows - 1 (66), divided by
  // columns - 1 (100), times a.
  const float b = F(LD{aspect} * (size.rows - 1) / (size.columns - 1) * a);
  const float tanV = SafeTan(b);
  const LD halfWidth = Centre(size.columns);
  const LD halfHeight = Centre(size.rows);
  axes.right =
      Vector{F(LD{right.x} * tanH / halfWidth), F(LD{right.y} * tanH / halfWidth), F(LD{right.z} * tanH / halfWidth)};
  axes.up = Vector{F(LD{up.x} * tanV / halfHeight), F(LD{up.y} * tanV / halfHeight), F(LD{up.z} * tanV / halfHeight)};
}

void PrimaryRay(const Ray& camera, const ScreenAxes& axes, SceneSize size, int column, int row, Ray& ray) {
  // With 101 columns n runs from -50 to 50, so column 100 adds exactly the tangent of the aperture
  // along right. Row 0 has a negative m, and subtracting it moves the ray up.
  const LD n = column - Centre(size.columns);
  const LD m = row - Centre(size.rows);
  ray.origin = camera.origin;
  ray.dir =
      Vector{F((n * axes.right.x + camera.dir.x) - m * axes.up.x), F((n * axes.right.y + camera.dir.y) - m * axes.up.y),
             F((n * axes.right.z + camera.dir.z) - m * axes.up.z)};
  VecNormalize(ray.dir);
}

}  // namespace precalc
