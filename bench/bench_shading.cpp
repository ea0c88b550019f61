// One shading pass of the whole preview over a scene file that GLAZBAKE
// writes for an index of refraction of 1.5: pixel by pixel (101 x 67
// ShadePixel calls), and in one pass over the prepared arrays with each
// kernel. Targets for the one-pass shading with the SIMD kernel: under
// 20 us with the start-up textures and under 50 us at the highest exponents.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_textures.h"
#include "precalc/scene_file.h"
#include "shade/preview_shading.h"
#include "shade/shading.h"
#include "tests/lustr/baked_scene.h"

namespace {

struct BenchScene {
  lustr_test::LoadedScene loaded;
  std::string error;
};

// Runs GLAZBAKE in a fresh directory and loads what it wrote.
BenchScene& Scene() {
  static BenchScene s;
  static bool made = false;
  if (made) return s;
  made = true;
  std::error_code ec;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path(ec) / ("bench_shading_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir, ec);
  if (!std::filesystem::create_directories(dir, ec)) {
    s.error = "cannot create " + dir.string();
    return s;
  }
  const std::string exe = GLAZBAKE_EXE;
  const std::string file = (dir / "TRACE.PRE").string();
  if (!std::filesystem::exists(exe)) {
    s.error = "GLAZBAKE is not built: " + exe;
  } else if (!lustr_test::BakeScene(dir)) {
    s.error = "GLAZBAKE did not write " + file;
  } else if (!s.loaded.Load(file)) {
    s.error = "cannot load " + file;
  }
  std::filesystem::remove_all(dir, ec);
  return s;
}

void ShadingPass(benchmark::State& state, const shade::TextureTable& start) {
  BenchScene& s = Scene();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const shade::ShadingScene& scene = s.loaded.scene;
  shade::TextureTable textures = start;
  const std::uint8_t* primary = scene.blocks.primary;
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        const std::uint8_t code = primary[x * precalc::kColumnSize + y * precalc::kRayParSize + 4];
        shade::Rgb colour{};
        if (shade::ShadePixel(scene, textures, x, y, code, colour)) {
          sum += static_cast<std::uint32_t>(colour.red + colour.green + colour.blue);
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * precalc::kColumns * precalc::kRows);
}

using bench::GlassSphere;

// The slider's ends: brilliance 100 and phong size 200 on both surfaces,
// the longest exponent chains the main menu can ask for.
shade::TextureTable HighestExponents() {
  shade::TextureTable textures = shade::StartupTextures();
  for (int i : {shade::kFloorTexture, shade::kSphereTexture}) {
    textures[static_cast<std::size_t>(i)].brilliance = 100;
    textures[static_cast<std::size_t>(i)].phongSize = 200;
  }
  return textures;
}

void BM_ShadingPassDefaultTextures(benchmark::State& state) { ShadingPass(state, shade::StartupTextures()); }
void BM_ShadingPassGlassSphere(benchmark::State& state) { ShadingPass(state, GlassSphere()); }
void BM_ShadingPassHighestExponents(benchmark::State& state) { ShadingPass(state, HighestExponents()); }

BENCHMARK(BM_ShadingPassDefaultTextures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadingPassGlassSphere)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadingPassHighestExponents)->Unit(benchmark::kMicrosecond);

// The whole preview in one pass over the arrays prepared from the scene.
void OnePass(benchmark::State& state, const shade::TextureTable& start, shade::ShadingPath path,
             shade::ShadingModel model = shade::ShadingModel::kDesign) {
  BenchScene& s = Scene();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  if (path == shade::ShadingPath::kSimd && !shade::SimdShadingAvailable()) {
    state.SkipWithError("this CPU has no AVX2");
    return;
  }
  static const std::unique_ptr<shade::PreparedScene> prepared = [&s] {
    auto p = std::make_unique<shade::PreparedScene>();
    shade::PrepareScene(s.loaded.scene, *p);
    return p;
  }();
  shade::TextureTable textures = start;
  std::vector<shade::PackedRgb> colours(shade::kPreviewPixels);
  for (auto _ : state) {
    shade::ShadePreview(*prepared, s.loaded.scene.flags, textures, colours.data(), path, model);
    benchmark::DoNotOptimize(colours.data());
  }
  state.SetItemsProcessed(state.iterations() * shade::kPreviewPixels);
}

void BM_OnePassDefaultTextures(benchmark::State& state, shade::ShadingPath path) {
  OnePass(state, shade::StartupTextures(), path);
}
void BM_OnePassGlassSphere(benchmark::State& state, shade::ShadingPath path) { OnePass(state, GlassSphere(), path); }
void BM_OnePassHighestExponents(benchmark::State& state, shade::ShadingPath path) {
  OnePass(state, HighestExponents(), path);
}
BENCHMARK_CAPTURE(BM_OnePassDefaultTextures, portable, shade::ShadingPath::kPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassDefaultTextures, simd, shade::ShadingPath::kSimd)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassGlassSphere, portable, shade::ShadingPath::kPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassGlassSphere, simd, shade::ShadingPath::kSimd)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassHighestExponents, portable, shade::ShadingPath::kPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassHighestExponents, simd, shade::ShadingPath::kSimd)->Unit(benchmark::kMicrosecond);

// The glass sphere shaded as the targets render it, beside the design's
// shading above: one record seen through twice instead of two once, and
// nothing through the floor.
struct ModelPath {
  shade::ShadingModel model;
  shade::ShadingPath path;
};
void BM_OnePassGlassSphereAsTarget(benchmark::State& state, ModelPath m) {
  OnePass(state, GlassSphere(), m.path, m.model);
}
BENCHMARK_CAPTURE(BM_OnePassGlassSphereAsTarget, pov37_portable,
                  ModelPath{shade::ShadingModel::kPov37, shade::ShadingPath::kPortable})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassGlassSphereAsTarget, pov37_simd,
                  ModelPath{shade::ShadingModel::kPov37, shade::ShadingPath::kSimd})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassGlassSphereAsTarget, polyray_portable,
                  ModelPath{shade::ShadingModel::kPolyRay, shade::ShadingPath::kPortable})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OnePassGlassSphereAsTarget, polyray_simd,
                  ModelPath{shade::ShadingModel::kPolyRay, shade::ShadingPath::kSimd})
    ->Unit(benchmark::kMicrosecond);

// Copying the records into the arrays, once per loaded scene.
void BM_PrepareScene(benchmark::State& state) {
  BenchScene& s = Scene();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  auto prepared = std::make_unique<shade::PreparedScene>();
  for (auto _ : state) {
    shade::PrepareScene(s.loaded.scene, *prepared);
    benchmark::DoNotOptimize(prepared.get());
  }
}
BENCHMARK(BM_PrepareScene)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
