#include "shade/preview_shading.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace shade {
namespace {

constexpr int kFirstHit = precalc::kSurfaceFloor;  // hit codes 1..3 shade with textures 1..3
constexpr int kLastHit = kLightTexture;

bool PrimaryHit(std::uint8_t code) { return code == precalc::kSurfaceFloor || code == precalc::kSurfaceSphere; }
bool SecondaryHit(std::uint8_t code) { return code >= kFirstHit && code <= kLastHit; }

struct Module {
  std::unique_ptr<PreparedScene> prepared = std::make_unique<PreparedScene>();
  std::vector<PackedRgb> out;  // one group's shaded rays
};

Module& State() {
  static Module module;
  return module;
}

const std::uint8_t* Block(const precalc::SceneBlocks& b, int kind) {
  switch (kind) {
    case 0:
      return b.primary;
    case 1:
      return b.reflected;
    case 2:
      return b.refracted;
    default:
      return b.transmitted;
  }
}

// What the pixels whose primary ray hit texture p do with the other rays:
// ShadePixel's conditions, which depend only on that texture, the flags
// and the model. Each step shades the rays of one kind and adds them with
// one weight, in the order ShadePixel adds them; a target adds the one
// record it sees through the sphere once per weight.
struct PixelPlan {
  struct Step {
    int kind = 0;
    std::uint16_t weight = 255;
  };
  Step steps[kRayKinds];
  int count = 0;
  Rgba filter{255, 255, 255, 255};  // after the surface, for the rays through it
  ShadingModel model = ShadingModel::kDesign;
  void Add(int kind, std::uint16_t weight) { steps[count++] = Step{kind, weight}; }
};

PixelPlan PlanFor(int p, const TextureParams& t, const precalc::SceneFlags& flags, ShadingModel model) {
  PixelPlan plan;
  plan.model = model;
  plan.Add(0, 255);
  if (t.reflection != 0) plan.Add(1, Word(t.reflection));
  plan.filter = Rgba{ByteModulate(255, Word(t.red)), ByteModulate(255, Word(t.green)), ByteModulate(255, Word(t.blue)),
                     ByteModulate(255, Word(t.alpha))};
  const bool through = plan.filter.alpha != 0 && flags.sceneHasRefracted && flags.sceneHasTransmitted;
  if (!through) return plan;
  if (model == ShadingModel::kDesign) {
    if (t.refraction > 0) {
      plan.Add(2, Word(t.refraction));
      if (t.transmit > 0) plan.Add(3, Word(t.transmit));
    } else {
      // Plain transparency adds the straight-through light at full weight.
      plan.Add(3, 255);
    }
  } else if (p == precalc::kSurfaceSphere) {
    if (t.refraction > 0) {
      plan.Add(2, Word(t.refraction));
      if (t.transmit > 0) plan.Add(2, Word(t.transmit));
    } else {
      plan.Add(3, 255);
    }
  }
  return plan;
}

// The shader of one step's rays from pixels on texture p that hit u.
RayShader ShaderFor(const PixelPlan::Step& step, int u, const PixelPlan& plan, const TextureTable& textures) {
  const TextureParams& hit = textures[static_cast<std::size_t>(u)];
  const bool through = step.kind >= 2;
  // A target shades what it sees through the sphere as if seen directly.
  const bool filtered = through && plan.model == ShadingModel::kDesign;
  const Rgba filter = filtered ? plan.filter : Rgba{255, 255, 255, 255};
  RayShader r = MakeModelShader(plan.model, hit, SurfaceColour(hit), filter, textures[kLightTexture]);
  r.weight = step.weight;
  if (through) {
    r.tint[0] = plan.filter.red;
    r.tint[1] = plan.filter.green;
    r.tint[2] = plan.filter.blue;
    r.through = SeenThroughAlpha(plan.model, plan.filter.alpha);
  }
  return r;
}

bool UseSimd(ShadingPath path) {
  if (path == ShadingPath::kPortable) return false;
  return ShadeEntriesSimdAvailable();
}

}  // namespace

void ShadeEntriesPortable(const RayShader& r, const std::int16_t* specular, const std::int16_t* diffuse, int n,
                          PackedRgb* out) {
  for (int i = 0; i < n; ++i) {
    const Rgb c = ShadeEntry(r, specular[i], diffuse[i]);
    out[i] = Pack(Rgb{Contribution(r, 0, c.red), Contribution(r, 1, c.green), Contribution(r, 2, c.blue)});
  }
}

void PrepareScene(const ShadingScene& scene, PreparedScene& prepared) {
  const precalc::SceneBlocks& blocks = scene.blocks;
  const int pixels = scene.blocks.size.columns * scene.blocks.size.rows;
  const std::size_t capacity = static_cast<std::size_t>(pixels + kShadeLanes);
  prepared.source = blocks;
  prepared.columns = scene.blocks.size.columns;
  prepared.rows = scene.blocks.size.rows;
  prepared.valid = true;
  prepared.primarySurface.assign(static_cast<std::size_t>(pixels), precalc::kSurfaceNone);
  // Where each pixel's record of every kind starts, row order.
  const int columnSize = scene.blocks.size.rows * precalc::kRayParSize;
  std::vector<int> at(static_cast<std::size_t>(pixels));
  for (int y = 0; y < scene.blocks.size.rows; ++y) {
    for (int x = 0; x < scene.blocks.size.columns; ++x) {
      at[static_cast<std::size_t>(y * scene.blocks.size.columns + x)] = x * columnSize + y * precalc::kRayParSize;
    }
  }
  for (int i = 0; i < pixels; ++i) {
    prepared.primarySurface[static_cast<std::size_t>(i)] =
        blocks.primary == nullptr ? precalc::kSurfaceNone : blocks.primary[at[static_cast<std::size_t>(i)] + 4];
  }
  std::vector<std::int8_t> group(static_cast<std::size_t>(pixels));
  for (int kind = 0; kind < kRayKinds; ++kind) {
    const std::uint8_t* block = Block(blocks, kind);
    PreparedScene::Rays& rays = prepared.rays[static_cast<std::size_t>(kind)];
    rays.pixel.assign(capacity, 0);
    rays.specular.assign(capacity, 0);
    rays.diffuse.assign(capacity, 0);
    // The group of every pixel's ray of this kind (primary surface - 1) * 3
    // + (hit surface - 1); -1 where it is not kept.
    int count[6] = {};
    for (int i = 0; i < pixels; ++i) {
      const std::uint8_t p = prepared.primarySurface[static_cast<std::size_t>(i)];
      std::int8_t g = -1;
      if (PrimaryHit(p) && block != nullptr) {
        const std::uint8_t u = kind == 0 ? p : block[at[static_cast<std::size_t>(i)] + 4];
        if (SecondaryHit(u)) g = static_cast<std::int8_t>((p - 1) * 3 + (u - 1));
      }
      group[static_cast<std::size_t>(i)] = g;
      if (g >= 0) ++count[g];
    }
    int fill[6] = {};
    for (int g = 0, next = 0; g < 6; ++g) {
      rays.groups[g / 3][g % 3] = {next, next + count[g]};
      fill[g] = next;
      next += count[g];
    }
    for (int i = 0; i < pixels; ++i) {
      const std::int8_t g = group[static_cast<std::size_t>(i)];
      if (g < 0) continue;
      const std::size_t e = static_cast<std::size_t>(fill[g]++);
      const std::uint8_t* r = block + at[static_cast<std::size_t>(i)];
      rays.pixel[e] = static_cast<std::uint32_t>(i);
      rays.specular[e] = common::Wrap16(r[0] | (r[1] << 8));
      rays.diffuse[e] = common::Wrap16(r[2] | (r[3] << 8));
    }
  }
}

void ShadePreview(const PreparedScene& prepared, const precalc::SceneFlags& flags, TextureTable& textures,
                  PackedRgb* colours, ShadingPath path, ShadingModel model) {
  const int pixels = prepared.columns * prepared.rows;
  std::fill(colours, colours + pixels, PackedRgb{0});
  const bool simd = UseSimd(path);
  std::vector<PackedRgb>& out = State().out;
  out.resize(static_cast<std::size_t>(pixels + kShadeLanes));
  for (int p = precalc::kSurfaceFloor; p <= precalc::kSurfaceSphere; ++p) {
    const PixelPlan plan = PlanFor(p, textures[static_cast<std::size_t>(p)], flags, model);
    for (int s = 0; s < plan.count; ++s) {
      const PixelPlan::Step& step = plan.steps[s];
      const PreparedScene::Rays& rays = prepared.rays[static_cast<std::size_t>(step.kind)];
      for (int u = kFirstHit; u <= kLastHit; ++u) {
        if (step.kind == 0 && u != p) continue;
        const PreparedScene::Group g = rays.groups[p - 1][u - 1];
        const int n = g.end - g.begin;
        if (n == 0) continue;
        const RayShader shader = ShaderFor(step, u, plan, textures);
        const std::int16_t* specularIn = rays.specular.data() + g.begin;
        const std::int16_t* diffuseIn = rays.diffuse.data() + g.begin;
        if (simd) {
          ShadeEntriesSimd(shader, specularIn, diffuseIn, n, out.data());
        } else {
          ShadeEntriesPortable(shader, specularIn, diffuseIn, n, out.data());
        }
        // A pixel's primary ray comes first (its other rays are shaded in
        // this same turn of p, after it): it sets the colour. Each addition
        // after it clamps at 255; as nothing added is negative, the order of
        // the rays does not change the sum.
        const std::uint32_t* pixel = rays.pixel.data() + g.begin;
        if (step.kind == 0) {
          for (int i = 0; i < n; ++i) colours[pixel[i]] = out[static_cast<std::size_t>(i)];
        } else {
          for (int i = 0; i < n; ++i) {
            PackedRgb& c = colours[pixel[i]];
            c = AddClampedPacked(c, out[static_cast<std::size_t>(i)]);
          }
        }
      }
    }
  }
  StoreShadedThrough(prepared, flags, textures, pixels - 1, model);
}

void StoreShadedThrough(const PreparedScene& prepared, const precalc::SceneFlags& flags, TextureTable& textures,
                        int last, ShadingModel model) {
  PixelPlan plans[2];
  for (int p = 0; p < 2; ++p) plans[p] = PlanFor(p + 1, textures[static_cast<std::size_t>(p + 1)], flags, model);
  for (int u = kFirstHit; u <= kLastHit; ++u) {
    // The last ray shaded with texture u: the latest pixel, and within a
    // pixel the latest step (ShadePixel shades them in kind order; two
    // steps of one kind shade the same colour).
    int bestPixel = -1;
    int bestStep = -1;
    int bestPrimary = 0;
    int bestEntry = 0;
    for (int p = precalc::kSurfaceFloor; p <= precalc::kSurfaceSphere; ++p) {
      const PixelPlan& plan = plans[p - 1];
      for (int s = 0; s < plan.count; ++s) {
        const int kind = plan.steps[s].kind;
        if (kind == 0 && u != p) continue;
        const PreparedScene::Rays& rays = prepared.rays[static_cast<std::size_t>(kind)];
        const PreparedScene::Group g = rays.groups[p - 1][u - 1];
        const std::uint32_t* first = rays.pixel.data() + g.begin;
        const std::uint32_t* end = rays.pixel.data() + g.end;
        const std::uint32_t* after = std::upper_bound(first, end, static_cast<std::uint32_t>(std::max(last, 0)));
        if (after == first || last < 0) continue;
        const int pixel = after[-1];
        if (pixel > bestPixel || (pixel == bestPixel && s > bestStep)) {
          bestPixel = pixel;
          bestStep = s;
          bestPrimary = p;
          bestEntry = static_cast<int>(after - 1 - rays.pixel.data());
        }
      }
    }
    if (bestPixel < 0) continue;
    const PixelPlan& plan = plans[bestPrimary - 1];
    const PixelPlan::Step& step = plan.steps[bestStep];
    const PreparedScene::Rays& rays = prepared.rays[static_cast<std::size_t>(step.kind)];
    const RayShader shader = ShaderFor(step, u, plan, textures);
    const Rgb c = ShadeEntry(shader, rays.specular[static_cast<std::size_t>(bestEntry)],
                             rays.diffuse[static_cast<std::size_t>(bestEntry)]);
    TextureParams& t = textures[static_cast<std::size_t>(u)];
    StoreShaded(t.shadedRed, c.red);
    StoreShaded(t.shadedGreen, c.green);
    StoreShaded(t.shadedBlue, c.blue);
  }
}

bool SimdShadingAvailable() { return ShadeEntriesSimdAvailable(); }

const PreparedScene& PreparedShadingScene() {
  PreparedScene& prepared = *State().prepared;
  const ShadingScene& scene = Shading().scene;
  const precalc::SceneBlocks& blocks = scene.blocks;
  const precalc::SceneBlocks& from = prepared.source;
  const bool same = blocks.primary == from.primary && blocks.reflected == from.reflected &&
                    blocks.refracted == from.refracted && blocks.transmitted == from.transmitted &&
                    scene.blocks.size.columns == prepared.columns && scene.blocks.size.rows == prepared.rows;
  if (!prepared.valid || !same) PrepareScene(scene, prepared);
  return prepared;
}

void InvalidatePreparedScene() { State().prepared->valid = false; }

}  // namespace shade
