#include "precalc/tracer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "common/format.h"
#include "common/numeric.h"
#include "platform/cores.h"

namespace precalc {

namespace {

using LD = long double;

float F(LD v) { return static_cast<float>(v); }

constexpr Vector kFloorNormal{0.0f, 0.0f, 1.0f};

struct Triple {
  LightResult terms;
  std::uint8_t surface = kSurfaceNone;
};

// Round(32767 x term), halves to even. The product is exact in a double (24
// + 15 significant bits), and adding and taking away 1.5 * 2^52 rounds it to
// a whole number in the default rounding mode; the library's nearbyintl
// saves and restores the whole floating-point environment on every call,
// which was most of the trace's time.
long ScaledTerm(float term) {
  constexpr double kRounder = 6755399441055744.0;
  const double scaled = 32767.0 * static_cast<double>(term);
  if (!(std::fabs(scaled) < 1e15)) {
    return common::RoundHalfEven(scaled);
  }
  const double rounded = (scaled + kRounder) - kRounder;
  return static_cast<long>(rounded);
}

std::int16_t Scale(float term) { return common::Wrap16(ScaledTerm(term)); }

// The floor point of ray, when it reaches the floor.
bool FloorHit(const Ray& ray, Ray& hit) {
  float t = 0.0f;
  if (!HitFloor(ray, t)) {
    return false;
  }
  RayPoint(ray, t, hit.origin);
  hit.dir = kFloorNormal;
  return true;
}

// The ray bent into the sphere at the eye hit, out again and on to the
// floor; triple stays empty when the ray leaves that path, and console gets
// the message of a ray lost on the way.
void Refracted(const TraceSetup& setup, const Ray& eye, const Ray& eyeHit, Triple& triple, std::string& console) {
  Ray bent = eye;
  if (!RefractRay(1.0f, setup.refractionIndex, bent, eyeHit)) {
    return;  // total internal reflection on entry: no message
  }
  VecNormalize(bent.dir);
  float t = 0.0f;
  if (!HitSphere(bent, t)) {
    console += "Missed!\n";
    return;
  }
  Ray exitHit;
  RayPoint(bent, t, exitHit.origin);
  exitHit.dir = Vector{-exitHit.origin.x, -exitHit.origin.y, -exitHit.origin.z};
  if (!RefractRay(setup.refractionIndex, 1.0f, bent, exitHit)) {
    console += "Tot Internal\n";
    return;
  }
  Ray floorHit;
  if (FloorHit(bent, floorHit)) {
    triple = Triple{ShadeHit(setup.lightPos, bent, floorHit, kSurfaceFloor), kSurfaceFloor};
  }
}

// The four records of every pixel of one row; console gets the row's
// messages.
void TraceRow(const TraceSetup& setup, const SceneBlocks& blocks, int row, std::string& console) {
  std::uint8_t* const targets[4] = {blocks.primary, blocks.reflected, blocks.refracted, blocks.transmitted};
  for (int column = 0; column < blocks.size.columns; ++column) {
    Triple primary;
    Triple reflected;
    Triple refracted;
    Triple transmitted;

    Ray eye;
    PrimaryRay(setup.camera, setup.axes, blocks.size, column, row, eye);
    Ray eyeHit;
    float t = 0.0f;
    std::uint8_t surface = kSurfaceNone;
    if (NearestHit(eye, eyeHit, t, surface)) {
      primary = Triple{ShadeHit(setup.lightPos, eye, eyeHit, surface), surface};

      // Straight on to the floor, through the sphere as if it were not there.
      Ray floorHit;
      if (FloorHit(eye, floorHit)) {
        transmitted = Triple{ShadeHit(setup.lightPos, eye, floorHit, kSurfaceFloor), kSurfaceFloor};
      }

      Ray mirrored = eye;
      mirrored.origin = eyeHit.origin;
      ReflectDir(mirrored.dir, eyeHit.dir);
      mirrored.origin =
          Vector{F(LD{mirrored.origin.x} + kSmall * mirrored.dir.x), F(LD{mirrored.origin.y} + kSmall * mirrored.dir.y),
                 F(LD{mirrored.origin.z} + kSmall * mirrored.dir.z)};
      Ray mirroredHit;
      std::uint8_t mirroredSurface = kSurfaceNone;
      if (NearestHit(mirrored, mirroredHit, t, mirroredSurface)) {
        reflected = Triple{ShadeHit(setup.lightPos, mirrored, mirroredHit, mirroredSurface), mirroredSurface};
      }

      if (surface == kSurfaceSphere) {
        Refracted(setup, eye, eyeHit, refracted, console);
      }
    }
    const Triple* triples[4] = {&primary, &reflected, &refracted, &transmitted};
    for (int k = 0; k < 4; ++k) {
      const RayPar par{Scale(triples[k]->terms.specular), Scale(triples[k]->terms.diffuse), triples[k]->surface};
      SetRayPar(targets[k], blocks.size, column, row, par);
    }
  }
}

// A pixel takes about 0.3 us; starting and joining a thread up to 0.1 ms
// on a busy machine. Each thread gets at least this many pixels to be worth
// its start, so that small scenes do not wait for threads they do not need.
constexpr std::size_t kPixelsPerThread = 1024;

// Every core the process may use, for a scene large enough to share.
int DefaultThreads(SceneSize size) {
  const std::size_t worth = std::max<std::size_t>(1, size.Pixels() / kPixelsPerThread);
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(platform::UsableCores()), worth));
}

}  // namespace

bool HitSphere(const Ray& ray, float& t) {
  const Vector& o = ray.origin;
  const Vector& d = ray.dir;
  const float dd = VecDot(d, d);
  const float len = F(std::sqrt(LD{dd}));
  const float b = F(((-LD{o.z} * d.z) - LD{o.y} * d.y) - LD{o.x} * d.x);
  const float mid = F(LD{b} / dd);
  t = mid;
  const float q = F((LD{o.y} * o.y + LD{o.z} * o.z + LD{o.x} * o.x) - (LD{mid} * len) * (LD{mid} * len));
  if (q > 1.0f) {
    return false;
  }
  const float s = F(std::sqrt(1.0L - q) / len);
  t = F(LD{mid} - s);
  if (t > kSmall) {
    return true;
  }
  t = F(LD{mid} + s);
  return t > kSmall;
}

bool HitFloor(const Ray& ray, float& t) {
  if (std::fabs(LD{ray.dir.z}) < kSmall) {
    t = 0.0f;
    return false;
  }
  t = F((-1.0L - ray.origin.z) / ray.dir.z);
  return t > 0.0f;
}

bool NearestHit(const Ray& ray, Ray& hit, float& t, std::uint8_t& surface) {
  float tS = 0.0f;
  float tF = 0.0f;
  const bool sphere = HitSphere(ray, tS);
  const bool floor = HitFloor(ray, tF);
  if (floor && (!sphere || tS > tF)) {
    t = tF;
    RayPoint(ray, tF, hit.origin);
    hit.dir = kFloorNormal;
    surface = kSurfaceFloor;
    return true;
  }
  if (sphere) {
    t = tS;
    RayPoint(ray, tS, hit.origin);
    hit.dir = hit.origin;
    VecNormalize(hit.dir);
    surface = kSurfaceSphere;
    return true;
  }
  return false;
}

void LightTerms(const Vector& lightPos, const Ray& ray, const Ray& hit, LightResult& terms) {
  Ray light;
  MakeRay(lightPos, hit.origin, light);
  terms.diffuse = -VecDot(hit.dir, light.dir);
  if (terms.diffuse > 0.0f) {
    Vector r = light.dir;
    ReflectDir(r, hit.dir);
    terms.specular = -VecDot(r, ray.dir);
  }
}

LightResult ShadeHit(const Vector& lightPos, const Ray& ray, const Ray& hit, std::uint8_t surface) {
  LightResult terms;
  if (surface == kSurfaceFloor) {
    // Shadowed when the line from the light through the point meets the
    // sphere anywhere past the small distance.
    Ray toPoint;
    MakeRay(lightPos, hit.origin, toPoint);
    float t = 0.0f;
    if (HitSphere(toPoint, t)) {
      return terms;
    }
  }
  LightTerms(lightPos, ray, hit, terms);
  // A stored specular of -1 would read as a light term in LUSTR's shading.
  if (ScaledTerm(terms.specular) == -1) {
    terms.specular = 0.0f;
  }
  return terms;
}

bool RefractRay(float indexIn, float indexOut, Ray& ray, const Ray& hit) {
  if (indexIn == indexOut) {
    return true;
  }
  const float eta = F(LD{indexIn} / indexOut);
  const float c1 = -VecDot(ray.dir, hit.dir);
  const float k = F(1.0L - LD{eta} * eta * (1.0L - LD{c1} * c1));
  if (k < 0.0f) {
    MirrorDir(ray.dir, hit.dir, ray.dir);
    ray.origin = hit.origin;
    return false;
  }
  VecCombine(eta, ray.dir, F(LD{eta} * c1 - std::sqrt(LD{k})), hit.dir, ray.dir);
  ray.origin = hit.origin;
  return true;
}

void TraceScene(const TraceSetup& setup, const SceneBlocks& blocks, std::ostream& console) {
  const SceneSize size = blocks.size;
  const int threads = std::clamp(setup.threads > 0 ? setup.threads : DefaultThreads(size), 1, size.rows);
  // What each row adds to the console after its percentage.
  std::vector<std::string> messages(static_cast<std::size_t>(size.rows));
  auto percentage = [&](int row) {
    console << '\r' << common::FormatFixed(static_cast<LD>(row) / (size.rows - 1) * 100.0L, 6, 0) << " %" << std::flush;
  };

  // The threads take rows in turn. This thread also tells the console the
  // finished rows in order, so that it reads as if one thread had traced
  // them all; it alone writes, as one thread did.
  std::atomic<int> nextRow{0};
  std::mutex doneMutex;
  std::vector<char> done(static_cast<std::size_t>(size.rows), 0);
  auto trace = [&](int row) {
    TraceRow(setup, blocks, row, messages[static_cast<std::size_t>(row)]);
    const std::lock_guard<std::mutex> lock(doneMutex);
    done[static_cast<std::size_t>(row)] = 1;
  };
  int told = 0;
  auto tell = [&] {
    int ready = told;
    {
      const std::lock_guard<std::mutex> lock(doneMutex);
      while (ready < size.rows && done[static_cast<std::size_t>(ready)] != 0) ++ready;
    }
    for (; told < ready; ++told) {
      percentage(told);
      console << messages[static_cast<std::size_t>(told)];
    }
  };
  std::vector<std::thread> helpers;
  helpers.reserve(static_cast<std::size_t>(threads - 1));
  // Starting a thread takes a while; once the rows are all taken, the
  // threads already running are enough.
  for (int k = 1; k < threads && nextRow < size.rows; ++k) {
    try {
      helpers.emplace_back([&] {
        for (int row = nextRow++; row < size.rows; row = nextRow++) trace(row);
      });
    } catch (const std::system_error&) {
      break;  // the system gives no more threads: the rows are shared by fewer
    }
  }
  for (int row = nextRow++; row < size.rows; row = nextRow++) {
    trace(row);
    tell();
  }
  for (std::thread& helper : helpers) {
    helper.join();
  }
  tell();
}

}  // namespace precalc
