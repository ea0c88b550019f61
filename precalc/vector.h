#pragma once
// Vectors, rays and the camera model of the preview. Every component and
// every named intermediate is a float; each formula is evaluated in long
// double and rounded once where it is stored, as the old machine's
// coprocessor did with its 4-byte reals.
#include "precalc/scene_size.h"

namespace precalc {

struct Vector {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  friend bool operator==(const Vector&, const Vector&) = default;
};

// A ray, the camera (eye and viewing direction) or a surface hit (point in
// origin, unit normal in dir).
struct Ray {
  Vector origin;
  Vector dir;
};

// Change of the eye-ray direction from one column to the next (right) and
// from one row to the row above (up).
struct ScreenAxes {
  Vector right;
  Vector up;
};

// The small distance of sphere hits, the start of mirrored rays and the
// floor's parallel limit.
constexpr long double kSmall = 0.001L;

void VecCross(const Vector& a, const Vector& b, Vector& v);
// A zero vector gives NaN components; callers check their settings first.
void VecNormalize(Vector& v);
float VecDot(const Vector& a, const Vector& b);
// 1e30 at the single nearest to pi/2, else sin x / cos x.
float SafeTan(float x);
void MakeRay(const Vector& from, const Vector& to, Ray& ray);
void RayPoint(const Ray& ray, float t, Vector& p);
// v mirrored at the unit normal n, then normalised.
void ReflectDir(Vector& v, const Vector& n);
// v = a*A + b*B; the arguments are copies, so v may alias A or B.
void VecCombine(float a, Vector A, float b, Vector B, Vector& v);
// v = A mirrored at N, not normalised; v may alias A or N.
void MirrorDir(Vector A, Vector N, Vector& v);

// The preview grid of size: columns 0 to columns - 1 from left to right,
// rows 0 to rows - 1 from top to bottom, and at its centre, which may fall
// between pixels, the camera direction. camera.dir must be of unit length.
void BuildScreenAxes(const Ray& camera, float aperture, float aspect, SceneSize size, ScreenAxes& axes);
void PrimaryRay(const Ray& camera, const ScreenAxes& axes, SceneSize size, int column, int row, Ray& ray);

}  // namespace precalc
