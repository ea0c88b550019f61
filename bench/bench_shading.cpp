// One shading pass of the whole preview (101 x 67 ShadePixel calls) over a
// scene file that GLAZBAKE writes for an index of refraction of 1.5.
// Target: a pass well under 300 microseconds.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "precalc/scene_file.h"
#include "render/shading.h"

namespace {

struct LoadedScene {
  std::vector<std::uint8_t> blocks[4];
  render::ShadingScene scene;
  std::string error;
};

// Runs GLAZBAKE in a fresh directory and loads what it wrote.
LoadedScene MakeScene() {
  LoadedScene s;
  std::error_code ec;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path(ec) / ("bench_shading_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir, ec);
  if (!std::filesystem::create_directories(dir, ec)) {
    s.error = "cannot create " + dir.string();
    return s;
  }
  const std::string exe = GLAZBAKE_EXE;
  if (!std::filesystem::exists(exe)) {
    s.error = "GLAZBAKE is not built: " + exe;
    return s;
  }
  const std::string command = "cd '" + dir.string() + "' && echo 1.5 | '" + exe + "' >/dev/null 2>&1";
  const int rc = std::system(command.c_str());
  const std::string file = (dir / "TRACE.PRE").string();
  if (rc != 0 || !std::filesystem::exists(file)) {
    s.error = "GLAZBAKE did not write " + file;
    std::filesystem::remove_all(dir, ec);
    return s;
  }
  for (std::vector<std::uint8_t>& b : s.blocks) b.assign(precalc::kParBlockSize, 0);
  precalc::SceneBlocks blocks{s.blocks[0].data(), s.blocks[1].data(), s.blocks[2].data(), s.blocks[3].data()};
  if (!precalc::LoadScene(file, blocks, s.scene.flags)) s.error = "cannot load " + file;
  s.scene.blocks = blocks;
  std::filesystem::remove_all(dir, ec);
  return s;
}

LoadedScene& Scene() {
  static LoadedScene scene = MakeScene();
  return scene;
}

void ShadingPass(benchmark::State& state, const render::TextureTable& start) {
  LoadedScene& s = Scene();
  if (!s.error.empty()) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  render::TextureTable textures = start;
  const std::uint8_t* primary = s.scene.blocks.primary;
  for (auto _ : state) {
    std::uint32_t sum = 0;
    for (int x = 0; x < precalc::kColumns; ++x) {
      for (int y = 0; y < precalc::kRows; ++y) {
        const std::uint8_t code = primary[x * precalc::kColumnSize + y * precalc::kRayParSize + 4];
        render::Rgb colour{};
        if (render::ShadePixel(s.scene, textures, x, y, code, colour)) {
          sum += static_cast<std::uint32_t>(colour.red + colour.green + colour.blue);
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * precalc::kColumns * precalc::kRows);
}

void BM_ShadingPassDefaultTextures(benchmark::State& state) { ShadingPass(state, render::StartupTextures()); }

void BM_ShadingPassGlassSphere(benchmark::State& state) {
  render::TextureTable textures = render::StartupTextures();
  render::TextureParams& sphere = textures[render::kSphereTexture];
  sphere.alpha = 160;
  sphere.refraction = 200;
  sphere.transmit = 100;
  sphere.reflection = 128;
  ShadingPass(state, textures);
}

BENCHMARK(BM_ShadingPassDefaultTextures)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadingPassGlassSphere)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
