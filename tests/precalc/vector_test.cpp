/*
 * Tests the camera and vector routines at three strengths: within tolerances of fixed reference
 * numbers, equal to the last bit to a second computation in camera_model, and by geometric
 * properties that hold for a picture of any size. The camera tests follow one path: DefaultCamera
 * supplies a ray with a unit direction, BuildScreenAxes turns it, the aperture, the aspect and the
 * size into the steps right and up, and PrimaryRay combines these into the ray of one pixel. The
 * vector tests use inputs whose results can be worked out by hand, and pin down aliasing and
 * rounding as well.
 */
#include "precalc/vector.h"

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "camera_model.h"

namespace {

using precalc::Ray;
using precalc::ScreenAxes;
using precalc::Vector;

// The tolerance is absolute, so it must suit the size of the components: 5e-6 for unit directions,
// but 5e-8 for axes of a few thousandths.
void ExpectNear(const Vector& v, const Vector& want, double tol, const char* what) {
  EXPECT_NEAR(v.x, want.x, tol) << what;
  EXPECT_NEAR(v.y, want.y, tol) << what;
  EXPECT_NEAR(v.z, want.z, tol) << what;
}

// The camera of the default settings.
Ray DefaultCamera() {
  Ray camera{{0.0f, -6.0f, 1.3f}, {-0.07f, 1.0f, -0.2f}};
  precalc::VecNormalize(camera.dir);
  return camera;
}

TEST(CameraTest, DefaultSettingsGiveTheKnownAxesAndEyeRays) {
  const Ray camera = DefaultCamera();
  ExpectNear(camera.dir, {-0.06848f, 0.97828f, -0.19566f}, 5e-6, "unit direction");

  ScreenAxes axes;
  precalc::BuildScreenAxes(camera, 15.0f, 1.33333f, precalc::kDefaultSceneSize, axes);
  ExpectNear(axes.right, {0.0053459f, 0.00037421f, 0.0f}, 5e-8, "right");
  ExpectNear(axes.up, {-0.00009711f, 0.0013872f, 0.0069701f}, 5e-8, "up");
  // Exact on purpose: the tolerance above would let a tilt of up to 5e-8 through.
  EXPECT_EQ(axes.right.z, 0.0f);

  // up is 33 rows of the vertical half-angle: atan(|up| * 33) in degrees.
  const double up =
      std::sqrt(double{axes.up.x} * axes.up.x + double{axes.up.y} * axes.up.y + double{axes.up.z} * axes.up.z);
  // 13.19997 is 1.33333 * 66 / 100 * 15: the aspect scales the angle, not its tangent.
  EXPECT_NEAR(std::atan(up * 33.0) * 180.0 / M_PI, 13.19997, 5e-5);

  struct Case {
    int column;
    int row;
    Vector dir;
  };
  // Centre, top left and bottom right. Pixel (0, 0) is dir - 50 * right + 33 * up, about (-0.3390,
  // 1.0054, 0.0344); divided by its length 1.0615 this gives the second entry.
  const Case cases[] = {
      {50, 33, {-0.06848f, 0.97828f, -0.19566f}},
      {0, 0, {-0.31934f, 0.94709f, 0.03237f}},
      {100, 66, {0.19031f, 0.89609f, -0.40100f}},
  };
  for (const Case& c : cases) {
    Ray ray;
    precalc::PrimaryRay(camera, axes, precalc::kDefaultSceneSize, c.column, c.row, ray);
    EXPECT_EQ(ray.origin, camera.origin);
    ExpectNear(ray.dir, c.dir, 5e-6, "eye ray");
  }
  Ray centre;
  precalc::PrimaryRay(camera, axes, precalc::kDefaultSceneSize, 50, 33, centre);
  EXPECT_EQ(centre.dir, camera.dir) << "the centre pixel looks along the camera exactly";
}

// Each product has a double factor, so nothing is rounded to single on the way; single precision
// could not resolve the 1e-9 asked of the mirrored rays below.
double Length(const Vector& v) { return std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z); }

double Dot(const Vector& a, const Vector& b) { return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z; }

// The aperture is in degrees, from the centre to an outermost column. Both sides must be at least
// 2, since the tests divide by columns - 1 and by lengths that depend on the rows.
struct SizeCase {
  int columns, rows;
  float aperture, aspect;
};

// Odd and even sizes, the smallest and the longest sides, wide and narrow.
const SizeCase kSizes[] = {
    {101, 67, 15.0f, 1.33333f}, {2, 2, 15.0f, 1.33333f}, {3, 3, 15.0f, 1.33333f}, {4, 3, 30.0f, 1.0f},
    {202, 134, 15.0f, 1.0f},    {201, 135, 15.0f, 1.0f}, {404, 268, 20.0f, 1.0f}, {2048, 512, 40.0f, 1.0f},
    {512, 2048, 5.0f, 1.0f},    {2, 2048, 0.02f, 1.0f},  {2048, 2, 60.0f, 0.5f},  {641, 359, 15.0f, 1.33333f},
};

TEST(CameraSizeTest, AxesAndEyeRaysOfAnySizeAreTheModelsExactly) {
  const Ray camera = DefaultCamera();
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    const precalc::SceneSize size{c.columns, c.rows};
    ScreenAxes axes;
    precalc::BuildScreenAxes(camera, c.aperture, c.aspect, size, axes);
    const camera_model::Camera model = camera_model::Make(camera, c.aperture, c.aspect, c.columns, c.rows);
    EXPECT_EQ(axes.right, model.right);
    EXPECT_EQ(axes.up, model.up);
    // Every pixel of the smaller sizes, a grid over the larger ones, and
    // always the last column and row.
    const int step = c.columns * c.rows > 100000 ? 7 : 1;
    int compared = 0;
    // A step that would overshoot lands on the last column instead, and from there the next one
    // leaves the loop. With 404 columns and step 7, n runs 0, 7, ..., 399, 403, 410. Without the
    // test for columns - 1, n would stay at 403 for ever.
    for (int n = 0; n < c.columns; n = n + step < c.columns || n == c.columns - 1 ? n + step : c.columns - 1) {
      for (int m = 0; m < c.rows; m = m + step < c.rows || m == c.rows - 1 ? m + step : c.rows - 1) {
        Ray ray;
        precalc::PrimaryRay(camera, axes, size, n, m, ray);
        ASSERT_EQ(ray.dir, camera_model::EyeRay(model, n, m)) << "column " << n << " row " << m;
        ASSERT_EQ(ray.origin, camera.origin);
        ++compared;
      }
    }
    // Guards against loops that compare nothing; the smallest size, 2 x 2, gives 4 pixels.
    EXPECT_GT(compared, 3);
  }
}

// What the formulas mean, whatever their rounding: the outermost columns lie
// at the aperture from the centre, the outermost rows at aspect * (H - 1) /
// (W - 1) times it, and the picture is symmetric about its centre, which is
// a pixel only when the side is odd.
TEST(CameraSizeTest, TheFieldOfViewAndTheCentreFollowTheSize) {
  const Ray camera = DefaultCamera();
  const double kDegree = M_PI / 180.0;
  for (const SizeCase& c : kSizes) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    const precalc::SceneSize size{c.columns, c.rows};
    ScreenAxes axes;
    precalc::BuildScreenAxes(camera, c.aperture, c.aspect, size, axes);
    // In degrees, like the aperture. 641 x 359 gives 1.33333 * 358 / 640 * 15, about 11.19. The 2
    // x 2048 case needs its tiny aperture of 0.02 because 2047 / 1 multiplies it to 40.94, still
    // below 90.
    const double vertical = c.aspect * (c.rows - 1.0) / (c.columns - 1.0) * c.aperture;
    EXPECT_NEAR(std::atan(Length(axes.right) * (c.columns - 1) / 2.0), c.aperture * kDegree, 1e-6);
    EXPECT_NEAR(std::atan(Length(axes.up) * (c.rows - 1) / 2.0), vertical * kDegree, 1e-6);
    // Dividing by the axis length leaves a cosine, so one tolerance serves short and long axes
    // alike.
    EXPECT_NEAR(Dot(axes.right, camera.dir) / Length(axes.right), 0.0, 1e-6);
    EXPECT_NEAR(Dot(axes.up, camera.dir) / Length(axes.up), 0.0, 1e-6);
    EXPECT_EQ(axes.right.z, 0.0f) << "rows stay level";
    EXPECT_GT(axes.up.z, 0.0f) << "row 0 is the top";

    for (const auto& [n, m] : {std::pair{0, 0}, std::pair{c.columns - 1, 0}, std::pair{1, c.rows / 2},
                               std::pair{c.columns / 2, c.rows - 1}}) {
      Ray a;
      Ray b;
      precalc::PrimaryRay(camera, axes, size, n, m, a);
      precalc::PrimaryRay(camera, axes, size, c.columns - 1 - n, c.rows - 1 - m, b);
      // The sum of two vectors of equal length bisects the angle between them, so for unit rays of
      // opposite pixels it must point along the camera.
      const Vector mid{a.dir.x + b.dir.x, a.dir.y + b.dir.y, a.dir.z + b.dir.z};
      EXPECT_NEAR(Dot(mid, camera.dir) / (Length(mid) * Length(camera.dir)), 1.0, 1e-9)
          << "pixels " << n << "," << m << " mirrored";
    }
    Ray centre;
    precalc::PrimaryRay(camera, axes, size, c.columns / 2, c.rows / 2, centre);
    if (c.columns % 2 == 1 && c.rows % 2 == 1) {
      EXPECT_EQ(centre.dir, camera.dir) << "an odd size has a centre pixel";
    } else {
      EXPECT_NE(centre.dir, camera.dir) << "an even side has its centre between two pixels";
    }
  }
}

TEST(CameraTest, ApertureOfNinetyDegreesMakesTheHorizontalStepsHuge) {
  // The single nearest to pi / 2 lies just above it, where the true tangent is about -2.3e7; the
  // large positive value keeps right from changing sign.
  EXPECT_EQ(precalc::SafeTan(static_cast<float>(M_PI / 2.0)), 1e30f);
  EXPECT_NEAR(precalc::SafeTan(static_cast<float>(M_PI / 4.0)), 1.0f, 1e-6);

  const Ray camera = DefaultCamera();
  ScreenAxes axes;
  precalc::BuildScreenAxes(camera, 90.0f, 1.33333f, precalc::kDefaultSceneSize, axes);
  EXPECT_GT(std::fabs(axes.right.x), 1e26f);
  Ray edge;
  // Row 33 is the middle one, so up adds nothing. The offset is about 1e30 long and its square,
  // 1e60, is beyond the range of a float, so the normalising must not pass through single
  // precision.
  precalc::PrimaryRay(camera, axes, precalc::kDefaultSceneSize, 0, 33, edge);
  // Almost exactly along -right.
  EXPECT_NEAR(edge.dir.x, -0.99756, 1e-4);
  EXPECT_NEAR(edge.dir.y, -0.06983, 1e-4);
}

TEST(VectorTest, OperationsOnSmallExactCases) {
  Vector v;
  precalc::VecCross({1, 0, 0}, {0, 1, 0}, v);
  EXPECT_EQ(v, (Vector{0, 0, 1}));
  precalc::VecCross({0, 1, 0}, {1, 0, 0}, v);
  EXPECT_EQ(v, (Vector{0, 0, -1}));

  v = {3, 0, 4};
  precalc::VecNormalize(v);
  EXPECT_EQ(v, (Vector{0.6f, 0.0f, 0.8f}));
  EXPECT_EQ(precalc::VecDot({1, 2, 3}, {4, -5, 6}), 12.0f);

  Ray ray;
  // The second argument is a point, not a direction: (1,4,5) - (1,1,1) = (0,3,4), of length 5,
  // which is why RayPoint at 5 returns to it.
  precalc::MakeRay({1, 1, 1}, {1, 4, 5}, ray);
  EXPECT_EQ(ray.origin, (Vector{1, 1, 1}));
  EXPECT_EQ(ray.dir, (Vector{0.0f, 0.6f, 0.8f}));
  precalc::RayPoint(ray, 5.0f, v);
  EXPECT_EQ(v, (Vector{1, 4, 5}));

  // Mirroring at the floor turns z round; ReflectDir also normalises.
  v = {0, 3, -4};
  precalc::ReflectDir(v, {0, 0, 1});
  EXPECT_EQ(v, (Vector{0.0f, 0.6f, 0.8f}));
  Vector a{0, 3, -4};
  // -4 - 2 * (-4) * 1 = 4, and the length stays 5, unlike with ReflectDir.
  precalc::MirrorDir(a, {0, 0, 1}, a);  // output aliasing the input
  EXPECT_EQ(a, (Vector{0, 3, 4}));

  Vector b{1, 2, 3};
  // Aliased too: 2 * (1,2,3) - (0,1,1) = (2,3,5).
  precalc::VecCombine(2.0f, b, -1.0f, {0, 1, 1}, b);
  EXPECT_EQ(b, (Vector{2, 3, 5}));
}

TEST(VectorTest, StoresAreRoundedToSingles) {
  // 1/3 of each component, computed in long double and stored once.
  Vector v{1.0f, 1.0f, 1.0f};
  precalc::VecNormalize(v);
  // The length is rounded to single before the division, so the expected value is not simply 1 /
  // sqrt(3) rounded once.
  const float len = static_cast<float>(std::sqrt(3.0L));
  EXPECT_EQ(v.x, static_cast<float>(1.0L / len));
  // The dot product is rounded only at the end, not after each product.
  const float big = 16777216.0f;  // 2^24: one more is not a single
  // Rounded after each addition, 2^24 + 1 would fall back to 2^24 and the result would be 0.
  EXPECT_EQ(precalc::VecDot({big, 1.0f, -big}, {1.0f, 1.0f, 1.0f}), 1.0f);
}

}  // namespace
