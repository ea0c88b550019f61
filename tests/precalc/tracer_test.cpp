/*
 * Runs the preview tracer on one fixed scene, a unit sphere at the origin above a floor at z = -1,
 * and checks the records and the progress text it writes. A helper struct sets up camera, axes and
 * light, runs a trace into four blocks and keeps the blocks and the console for inspection. Tests
 * of the default scene share a single cached trace; others build their own with another index,
 * size or thread count. The last tests call the hit, refraction and shading functions directly
 * with rays simple enough to work out by hand.
 */
#include "precalc/tracer.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using precalc::kColumns;
using precalc::kRows;
using precalc::kSurfaceFloor;
using precalc::kSurfaceNone;
using precalc::kSurfaceSphere;
using precalc::Ray;
using precalc::RayPar;

// The four blocks of one trace of the default settings, at the default
// size unless another is given, and what it wrote.
struct Trace {
  // Normalises the camera direction before building the screen axes, then traces at once, so a
  // constructed object already holds finished results.
  explicit Trace(float ior, precalc::SceneSize size = precalc::kDefaultSceneSize, int threads = 0) : size(size) {
    for (std::vector<std::uint8_t>& b : data) {
      // The filler is not zero, so a record the tracer fails to write does not pass for an empty
      // one.
      b.assign(precalc::BlockBytes(size), 0xCC);
    }
    precalc::TraceSetup setup;
    setup.camera = Ray{{0.0f, -6.0f, 1.3f}, {-0.07f, 1.0f, -0.2f}};
    precalc::VecNormalize(setup.camera.dir);
    precalc::BuildScreenAxes(setup.camera, 15.0f, 1.33333f, size, setup.axes);
    setup.lightPos = {5.0f, -5.0f, 6.0f};
    setup.refractionIndex = ior;
    setup.threads = threads;
    std::ostringstream out;
    precalc::TraceScene(setup, {data[0].data(), data[1].data(), data[2].data(), data[3].data(), size}, out);
    console = out.str();
  }
  RayPar At(int kind, int column, int row) const { return precalc::GetRayPar(data[kind].data(), size, column, row); }

  precalc::SceneSize size;
  // Indexed by Kind; sized before the trace, because TraceScene receives raw pointers into these
  // vectors.
  std::vector<std::uint8_t> data[4];
  std::string console;
};

// The order must match the order in which the constructor hands the four blocks to TraceScene;
// otherwise At() would read the wrong kind.
enum Kind { kPrimary, kReflected, kRefracted, kTransmitted };

// Traced on first use and then shared by the tests of the process, hence const: a change made by
// one test would show in the others.
const Trace& Trace15() {
  static const Trace trace(1.5f);
  return trace;
}

// The surface must match exactly, while the light terms may differ by 2 to allow for rounding. A
// negative diffuse value marks a side turned away from the light, as in the mirror ray of the
// shadowed floor pixel.
TEST(TracerTest, SamplePixelsOfTheDefaultScene) {
  struct Case {
    int column, row, kind;
    RayPar want;
  };
  const Case cases[] = {
      {50, 33, kPrimary, {1918, 12363, kSurfaceSphere}},
      {50, 33, kReflected, {0, 0, kSurfaceNone}},
      {50, 33, kRefracted, {-15051, 18722, kSurfaceFloor}},
      {50, 33, kTransmitted, {-21938, 16513, kSurfaceFloor}},
      // A floor point in the sphere's shadow; its mirror ray finds the unlit side.
      {50, 60, kPrimary, {0, 0, kSurfaceFloor}},
      {50, 60, kReflected, {0, -25633, kSurfaceSphere}},
      {50, 60, kRefracted, {0, 0, kSurfaceNone}},
      {50, 60, kTransmitted, {0, 0, kSurfaceFloor}},
      // Above the horizon.
      {0, 0, kPrimary, {}},
      {0, 0, kReflected, {}},
      {0, 0, kRefracted, {}},
      {0, 0, kTransmitted, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " row " << c.row << " kind " << c.kind);
    const RayPar got = Trace15().At(c.kind, c.column, c.row);
    EXPECT_EQ(got.surface, c.want.surface);
    EXPECT_NEAR(got.specular, c.want.specular, 2);
    EXPECT_NEAR(got.diffuse, c.want.diffuse, 2);
  }
}

// Rules that readers of the blocks can rely on: a negative diffuse comes with zero specular, a
// record without a surface is entirely zero, and a pixel whose primary ray hits nothing has four
// empty records. Indexes on both sides of 1 are traced, since they bend rays in opposite ways.
TEST(TracerTest, RecordsKeepTheirInvariantsEverywhere) {
  for (const float ior : {1.5f, 0.8f}) {
    const Trace trace(ior);
    int sphere = 0;
    for (int column = 0; column < kColumns; ++column) {
      for (int row = 0; row < kRows; ++row) {
        const RayPar primary = trace.At(kPrimary, column, row);
        for (int kind = 0; kind < 4; ++kind) {
          const RayPar p = trace.At(kind, column, row);
          EXPECT_LE(p.surface, kSurfaceSphere);
          EXPECT_NE(p.specular, -1);
          if (p.diffuse < 0) {
            EXPECT_EQ(p.specular, 0) << column << "," << row << " kind " << kind;
          }
          if (p.surface == kSurfaceNone || primary.surface == kSurfaceNone) {
            EXPECT_EQ(p, RayPar{}) << column << "," << row << " kind " << kind;
          }
        }
        if (primary.surface == kSurfaceFloor) {
          EXPECT_EQ(trace.At(kRefracted, column, row), RayPar{}) << "only sphere pixels refract";
          // With no sphere in the way, the transmitted ray is the primary ray itself, so the two
          // records are equal.
          EXPECT_EQ(trace.At(kTransmitted, column, row), primary);
        } else if (primary.surface == kSurfaceSphere) {
          ++sphere;
        }
      }
    }
    // Makes sure the sphere branch was really exercised; a preview without any sphere would meet
    // most of the checks above trivially.
    EXPECT_GT(sphere, 500) << "the sphere fills part of the preview";
  }
}

// Equal indexes leave a ray unbent, so the refracted ray goes straight on and must find exactly
// what the transmitted ray finds, to the last bit.
TEST(TracerTest, IndexOneBendsNothing) {
  const Trace trace(1.0f);
  int compared = 0;
  for (int column = 0; column < kColumns; ++column) {
    for (int row = 0; row < kRows; ++row) {
      if (trace.At(kPrimary, column, row).surface == kSurfaceSphere) {
        EXPECT_EQ(trace.At(kRefracted, column, row), trace.At(kTransmitted, column, row)) << column << "," << row;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 0);
}

// The sine after entry is the sine of incidence divided by 0.8, which passes 1 once the incidence
// sine exceeds 0.8. Such rays cannot enter, so their refracted record stays empty, and the console
// shows nothing but progress.
TEST(TracerTest, IndexBelowOneReflectsGrazingRaysOnEntryWithoutAMessage) {
  const Trace trace(0.8f);
  // Trace does not keep its camera or axes, so they are rebuilt here; these values must stay equal
  // to those in its constructor, or the angles would belong to other pixels.
  Ray camera{{0.0f, -6.0f, 1.3f}, {-0.07f, 1.0f, -0.2f}};
  precalc::VecNormalize(camera.dir);
  precalc::ScreenAxes axes;
  precalc::BuildScreenAxes(camera, 15.0f, 1.33333f, precalc::kDefaultSceneSize, axes);
  int grazing = 0;
  for (int column = 0; column < kColumns; ++column) {
    for (int row = 0; row < kRows; ++row) {
      if (trace.At(kPrimary, column, row).surface != kSurfaceSphere) continue;
      // Entering a sphere of index 0.8 reflects every ray whose angle of
      // incidence has a sine above 0.8.
      Ray eye;
      precalc::PrimaryRay(camera, axes, precalc::kDefaultSceneSize, column, row, eye);
      Ray hit;
      float t = 0.0f;
      std::uint8_t surface = 0;
      ASSERT_TRUE(precalc::NearestHit(eye, hit, t, surface));
      // Cosine of the angle of incidence: ray direction against surface normal, negated because
      // the ray runs towards the surface. It relies on both vectors having unit length.
      const double c = -(double{eye.dir.x} * hit.dir.x + double{eye.dir.y} * hit.dir.y + double{eye.dir.z} * hit.dir.z);
      // 1 - c * c is the squared sine and 0.64 is 0.8 squared. The factor 1.001 leaves out pixels
      // so close to the limit that rounding could decide them either way.
      if (1.0 - c * c > 0.64 * 1.001) {
        EXPECT_EQ(trace.At(kRefracted, column, row), RayPar{}) << column << "," << row;
        ++grazing;
      }
    }
  }
  EXPECT_GT(grazing, 100) << "the rim of the sphere";
  EXPECT_EQ(trace.console.find("Missed!"), std::string::npos);
  EXPECT_EQ(trace.console.find("Tot Internal"), std::string::npos);
  EXPECT_EQ(trace.console.find('\n'), std::string::npos);
  EXPECT_NE(trace.At(kRefracted, 50, 33).surface, kSurfaceNone) << "the middle still refracts";
  EXPECT_NE(trace.At(kRefracted, 50, 33), Trace15().At(kRefracted, 50, 33));
}

// Each row writes nine characters, a carriage return and a padded percentage, so the text
// overwrites itself on a terminal. The value is row * 100 / 66, rounded: row 1 gives 1.5 and
// prints 2, row 65 gives 98.5 and prints 98.
TEST(TracerTest, ProgressLineIsRewrittenAtTheStartOfTheLine) {
  const std::string& out = Trace15().console;
  EXPECT_EQ(out.find('\n'), std::string::npos) << "no line end without a message";
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(out.rfind("\r     0 %\r     2 %\r     3 %", 0), 0u) << out.substr(0, 40);
  const std::string tail = "\r    97 %\r    98 %\r   100 %";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(out.size(), 67u * 9u) << "one percentage per row";
}

// FNV-1a over the four blocks: a regression check of the whole trace.
std::uint64_t Checksum(const Trace& trace) {
  std::uint64_t h = 1469598103934665603ull;
  for (const std::vector<std::uint8_t>& b : trace.data) {
    for (const std::uint8_t byte : b) {
      h = (h ^ byte) * 1099511628211ull;
    }
  }
  return h;
}

// Unlike the sample pixels, this has no tolerance: a last-digit change in the float arithmetic is
// enough to fail it. The message prints the new value in hex, the form used for the constant.
TEST(TracerTest, WholeTraceOfTheDefaultSceneIsUnchanged) {
  EXPECT_EQ(Checksum(Trace15()), 0xc12cb914c58d7015ull) << std::hex << Checksum(Trace15());
}

// Rows fewer than threads, a single column pair, the default and a larger
// size: every number of threads gives the bytes and the console of one.
TEST(TracerThreadsTest, AnyNumberOfThreadsGivesTheSameBlocksAndConsole) {
  for (const precalc::SceneSize size : {precalc::SceneSize{101, 67}, precalc::SceneSize{2, 2},
                                        precalc::SceneSize{40, 3}, precalc::SceneSize{150, 97}}) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    // The single-threaded trace is the reference for blocks and console alike, so the progress
    // text must also come out in row order however the rows are shared out.
    const Trace one(1.5f, size, 1);
    for (const int threads : {2, 3, 8, 15, 64, 0}) {
      SCOPED_TRACE(threads);
      const Trace many(1.5f, size, threads);
      for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(many.data[kind], one.data[kind]) << "kind " << kind;
      }
      EXPECT_EQ(many.console, one.console);
    }
  }
  // Ties the single-threaded result to the cached trace, which was made with the default thread
  // argument.
  EXPECT_EQ(Checksum(Trace(1.5f, precalc::kDefaultSceneSize, 1)), Checksum(Trace15()));
}

// The percentage is the row divided by rows - 1, so the last row reaches 100, and the number of
// columns plays no part. With 268 rows, row 2 is 2 / 267 = 0.75 % and prints 1, and neighbouring
// rows may repeat a value.
TEST(TracerTest, ProgressCountsTheRowsOfTheSize) {
  struct Case {
    precalc::SceneSize size;
    const char* console;
  };
  const Case cases[] = {
      {{2, 2}, "\r     0 %\r   100 %"},
      {{9, 3}, "\r     0 %\r    50 %\r   100 %"},
      {{5, 5}, "\r     0 %\r    25 %\r    50 %\r    75 %\r   100 %"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trace(1.5f, c.size).console, c.console) << c.size.columns << " x " << c.size.rows;
  }
  const std::string large = Trace(1.5f, {30, 268}).console;
  EXPECT_EQ(large.size(), 268u * 9u) << "one percentage per row";
  EXPECT_EQ(large.rfind("\r     0 %\r     0 %\r     1 %\r     1 %\r     1 %\r     2 %", 0), 0u) << large.substr(0, 60);
  EXPECT_EQ(large.substr(large.size() - 18), "\r   100 %\r   100 %") << "266 / 267 is nearest to 100";
}

// A larger scene sees the same scene through the same camera: every pixel
// of the default size has a neighbour-free twin at twice the resolution
// (2W - 1 x 2H - 1: column 2n, row 2m looks the same way up to rounding).
TEST(TracerTest, TwiceTheSizeSeesTheSameScene) {
  const Trace& small = Trace15();
  const Trace large(1.5f, {201, 133});
  int same = 0;
  int total = 0;
  for (int column = 0; column < precalc::kColumns; ++column) {
    for (int row = 0; row < precalc::kRows; ++row) {
      for (int kind = 0; kind < 4; ++kind) {
        const RayPar a = small.At(kind, column, row);
        const RayPar b = large.At(kind, 2 * column, 2 * row);
        ++total;
        if (a.surface == b.surface && std::abs(a.diffuse - b.diffuse) <= 8 && std::abs(a.specular - b.specular) <= 8) {
          ++same;
        }
      }
    }
  }
  EXPECT_GT(same, total * 995 / 1000) << same << " of " << total;
}

// t is measured in lengths of the direction vector, which need not be a unit vector: from z = 1
// with direction z = -2, the floor at z = -1 is reached at t = 1. A miss sets t to 0, as the start
// value of -5 shows.
TEST(HitTest, FloorAndSphereTests) {
  float t = -5.0f;
  // Parallel to the floor within 0.001 in z: never a floor hit.
  EXPECT_FALSE(precalc::HitFloor(Ray{{0, 0, 5}, {1, 0, -0.0009f}}, t));
  EXPECT_EQ(t, 0.0f);
  EXPECT_TRUE(precalc::HitFloor(Ray{{0, 0, 5}, {1, 0, -0.0011f}}, t));
  EXPECT_FALSE(precalc::HitFloor(Ray{{0, 0, 5}, {0, 0, 1}}, t)) << "away from the floor";
  EXPECT_TRUE(precalc::HitFloor(Ray{{0, 0, 1}, {0, 0, -2}}, t));
  EXPECT_EQ(t, 1.0f) << "t counts in direction lengths";

  EXPECT_TRUE(precalc::HitSphere(Ray{{0, -3, 0}, {0, 1, 0}}, t));
  EXPECT_FLOAT_EQ(t, 2.0f);
  EXPECT_TRUE(precalc::HitSphere(Ray{{0, 0, 0}, {0, 0, 2}}, t)) << "from inside: the far root";
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FALSE(precalc::HitSphere(Ray{{0, -3, 1.01f}, {0, 1, 0}}, t)) << "passes above";
  EXPECT_FALSE(precalc::HitSphere(Ray{{0, -3, 0}, {0, -1, 0}}, t)) << "behind the ray";
  // A point on the surface looking out meets the sphere only at t = 0.
  EXPECT_FALSE(precalc::HitSphere(Ray{{0, -1, 0}, {0, -1, 0}}, t));

  // Both hit: the nearer wins.
  Ray hit;
  std::uint8_t surface = 0;
  // At this slope the ray meets the sphere at about t = 2.1 and would reach the floor at t = 5.
  ASSERT_TRUE(precalc::NearestHit(Ray{{0, -3, 0}, {0, 1, -0.2f}}, hit, t, surface));
  EXPECT_EQ(surface, kSurfaceSphere);
  // Steeper, the ray passes under the sphere without touching it and meets the floor at t = 1 /
  // 0.6. The hit's dir is the surface normal, here straight up.
  ASSERT_TRUE(precalc::NearestHit(Ray{{0, -3, 0}, {0, 1, -0.6f}}, hit, t, surface));
  EXPECT_EQ(surface, kSurfaceFloor);
  EXPECT_EQ(hit.dir, (precalc::Vector{0, 0, 1}));
  EXPECT_FALSE(precalc::NearestHit(Ray{{0, -3, 0}, {0, 1, 0.5f}}, hit, t, surface));
}

// The indexes are passed as the side the ray comes from, then the side it enters. The ray is
// changed in place, even when the result is false: it then holds the mirrored direction. That is
// why it is set again before each call.
TEST(RefractTest, SnellAndTotalInternalReflection) {
  const Ray hit{{0, 0, 1}, {0, 0, 1}};
  // Straight in: no bending, origin moves to the hit point.
  Ray ray{{0, 0, 3}, {0, 0, -1}};
  EXPECT_TRUE(precalc::RefractRay(1.0f, 1.5f, ray, hit));
  EXPECT_EQ(ray.origin, hit.origin);
  EXPECT_NEAR(ray.dir.z, -1.0, 1e-6);

  // 45 degrees from 1.5 to 1: sin = 1.06, total internal reflection.
  const float s = static_cast<float>(std::sqrt(0.5));
  ray = Ray{{0, 0, 3}, {s, 0, -s}};
  EXPECT_FALSE(precalc::RefractRay(1.5f, 1.0f, ray, hit));
  EXPECT_NEAR(ray.dir.x, s, 1e-6);
  EXPECT_NEAR(ray.dir.z, s, 1e-6) << "mirrored";

  // 45 degrees from 1 to 1.5: sin of the bent angle is 0.4714.
  ray = Ray{{0, 0, 3}, {s, 0, -s}};
  // Snell: 0.7071 / 1.5 = 0.4714 for x, and z is -sqrt(1 - 0.4714^2) = -0.8819.
  EXPECT_TRUE(precalc::RefractRay(1.0f, 1.5f, ray, hit));
  EXPECT_NEAR(ray.dir.x, 0.4714045, 1e-6);
  EXPECT_NEAR(ray.dir.z, -0.8819171, 1e-6);

  // Equal indexes leave the ray as it is, origin included.
  ray = Ray{{0, 0, 3}, {s, 0, -s}};
  // The origin stays at z = 3 here, whereas the bending case moves it to the hit point, so a
  // caller cannot count on the origin having moved.
  EXPECT_TRUE(precalc::RefractRay(1.3f, 1.3f, ray, hit));
  EXPECT_EQ(ray.origin, (precalc::Vector{0, 0, 3}));
}

// The light stands right above the sphere, so the expected cosines are exactly 1 and -1. Only
// floor points are tested for shadow; a sphere point turned away from the light gets its darkness
// from the negative diffuse term instead.
TEST(ShadeTest, ShadowAndLightTerms) {
  const precalc::Vector light{0, 0, 10};
  // Floor point right under the sphere: shadowed.
  const Ray down{{0, -5, 5}, {0, 1, -1}};
  precalc::LightResult r = precalc::ShadeHit(light, down, Ray{{0, 0, -1}, {0, 0, 1}}, kSurfaceFloor);
  EXPECT_EQ(r.diffuse, 0.0f);
  EXPECT_EQ(r.specular, 0.0f);
  // A sphere point is never shadow-tested: the top faces the light fully.
  const Ray view{{0, 0, 5}, {0, 0, -1}};
  r = precalc::ShadeHit(light, view, Ray{{0, 0, 1}, {0, 0, 1}}, kSurfaceSphere);
  EXPECT_FLOAT_EQ(r.diffuse, 1.0f);
  EXPECT_FLOAT_EQ(r.specular, 1.0f) << "the light mirrored straight back at the viewer";
  // The unlit side: negative diffuse, no specular.
  r = precalc::ShadeHit(light, view, Ray{{0, 0, -1}, {0, 0, -1}}, kSurfaceSphere);
  EXPECT_FLOAT_EQ(r.diffuse, -1.0f);
  EXPECT_EQ(r.specular, 0.0f);
}

}  // namespace
