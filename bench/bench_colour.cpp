// Colour reduction of one preview (101 x 67 pixels): the optimal-map pass
// through the octree quantiser (target below 500 us) and the dither pass
// (target below 200 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_textures.h"
#include "colour/palette.h"
#include "colour/quantiser.h"
#include "gui/palette_display.h"
#include "gui/screen.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "shade/shading.h"
#include "shade/texture.h"
#include "tests/lustr/baked_scene.h"

namespace {

constexpr int kWidth = 101;
constexpr int kHeight = 67;

struct PreviewPixel {
  colour::Rgb colour;
  bool hit = false;
};

std::uint8_t Channel(double v) {
  if (v < 0.0) return 0;
  if (v > 255.0) return 255;
  return static_cast<std::uint8_t>(v);
}

// A shaded red sphere standing on a chequered floor under one light, black
// where nothing is hit: smooth gradients with a highlight, a shadow and
// hard edges, like the previews the renderer quantises.
std::vector<PreviewPixel> SyntheticPreview() {
  std::vector<PreviewPixel> image(kWidth * kHeight);
  const double cx = 50.0;
  const double cy = 30.0;
  const double radius = 24.0;
  const double lx = -0.5;
  const double ly = -0.6;
  const double lz = 0.62;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      PreviewPixel& p = image[static_cast<std::size_t>(y * kWidth + x)];
      const double dx = (x - cx) / radius;
      const double dy = (y - cy) / radius;
      const double d2 = dx * dx + dy * dy;
      if (d2 <= 1.0) {
        const double nz = std::sqrt(1.0 - d2);
        const double diffuse = std::fmax(0.0, dx * lx + dy * ly + nz * lz);
        const double rz = 2.0 * nz * nz - 1.0;  // reflected view ray's z against the light
        const double highlight = std::pow(std::fmax(0.0, rz * lz + 2.0 * nz * (dx * lx + dy * ly)), 20.0);
        p.colour = {Channel(30 + 200 * diffuse + 255 * highlight), Channel(8 + 50 * diffuse + 255 * highlight),
                    Channel(6 + 35 * diffuse + 255 * highlight)};
        p.hit = true;
      } else if (y >= 36) {
        // Floor: perspective chequer, darker with distance and in the
        // sphere's shadow.
        const double depth = 40.0 / (y - 33.0);
        const double u = (x - cx) * depth / 20.0;
        const bool light = (static_cast<int>(std::floor(u)) + static_cast<int>(std::floor(depth))) % 2 == 0;
        const double sx = (x - (cx + 14.0)) / 26.0;
        const double sy = (y - 58.0) / 6.0;
        const double shade = (sx * sx + sy * sy < 1.0) ? 0.45 : 1.0;
        const double fall = 1.0 / (0.6 + 0.08 * depth);
        const double base = light ? 220.0 : 70.0;
        p.colour = {Channel(base * fall * shade), Channel(base * fall * shade * 0.95),
                    Channel(base * fall * shade * 0.8 + 20)};
        p.hit = true;
      }
    }
  }
  return image;
}

const std::vector<PreviewPixel>& Preview() {
  static const std::vector<PreviewPixel> image = SyntheticPreview();
  return image;
}

void OpenHeadlessScreen() {
  platform::ResetPlatformState();
  platform::ResetGraphicsState();
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend->SetQuitTimeout(0);
  platform::InstallBackend(std::move(backend));
  std::string error;
  platform::InitGraphics(320, 200, "bench", error);
}

// The optimal-map pass of one render: count, build, map every pixel.
void BM_QuantiserPass(benchmark::State& state) {
  const std::vector<PreviewPixel>& image = Preview();
  std::vector<std::uint8_t> indices(image.size());
  colour::PaletteTable palette{};
  std::int16_t colours = 0;
  for (auto _ : state) {
    colour::QuantInit(228, 1);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const colour::Rgb c = image[static_cast<std::size_t>(y * kWidth + x)].colour;
        if (!colour::QuantAddColour(c.red, c.green, c.blue)) state.SkipWithError("quantiser out of memory");
      }
    }
    colours = colour::QuantBuildPalette();
    std::int16_t first = 0;
    std::int16_t last = 0;
    colour::QuantGetPalette(palette, first, last);
    for (std::size_t i = 0; i < image.size(); ++i) {
      const colour::Rgb c = image[i].colour;
      indices[i] = image[i].hit ? static_cast<std::uint8_t>(colour::QuantMapColour(c.red, c.green, c.blue)) : 0;
    }
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["colours"] = colours;
  state.counters["depthLimit"] = colour::Quant().depthLimit;
}
BENCHMARK(BM_QuantiserPass)->Unit(benchmark::kMicrosecond);

// The same pass over a grainy preview: every pixel differs from its
// neighbours, so there are no runs and the reduction runs far more often.
void BM_QuantiserPassGrainy(benchmark::State& state) {
  std::vector<PreviewPixel> image = Preview();
  std::uint32_t seed = 12345;
  for (PreviewPixel& p : image) {
    auto grain = [&seed](std::uint8_t v) {
      seed = seed * 1103515245u + 12345u;
      const int n = static_cast<int>((seed >> 16) % 25) - 12;
      return Channel(static_cast<double>(v) + n);
    };
    p.colour = {grain(p.colour.red), grain(p.colour.green), grain(p.colour.blue)};
  }
  std::int16_t colours = 0;
  std::uint32_t mapped = 0;
  for (auto _ : state) {
    colour::QuantInit(228, 1);
    for (const PreviewPixel& p : image) {
      if (!colour::QuantAddColour(p.colour.red, p.colour.green, p.colour.blue)) {
        state.SkipWithError("quantiser out of memory");
      }
    }
    colours = colour::QuantBuildPalette();
    for (const PreviewPixel& p : image) {
      mapped += static_cast<std::uint32_t>(colour::QuantMapColour(p.colour.red, p.colour.green, p.colour.blue));
    }
    benchmark::DoNotOptimize(mapped);
  }
  state.counters["colours"] = colours;
  state.counters["depthLimit"] = colour::Quant().depthLimit;
}
BENCHMARK(BM_QuantiserPassGrainy)->Unit(benchmark::kMicrosecond);

// The preview GLAZBAKE's scene gives with a reflecting, refracting glass
// sphere, shaded row by row as the render pass does; empty when GLAZBAKE
// cannot make the scene.
std::vector<PreviewPixel> GlassPreview() {
  std::vector<PreviewPixel> image;
  std::error_code ec;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path(ec) / ("bench_colour_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  lustr_test::LoadedScene scene;
  if (lustr_test::BakeScene(dir) && scene.Load((dir / "TRACE.PRE").string())) {
    shade::TextureTable textures = bench::GlassSphere();
    image.resize(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        PreviewPixel& p = image[static_cast<std::size_t>(y * kWidth + x)];
        const std::uint8_t code = precalc::GetRayPar(scene.scene.blocks.primary, scene.scene.blocks.size, x, y).surface;
        shade::Rgb c{};
        p.hit = shade::ShadePixel(scene.scene, textures, x, y, code, c);
        p.colour = {c.red, c.green, c.blue};
      }
    }
  }
  std::filesystem::remove_all(dir, ec);
  return image;
}

// The optimal-map pass of the glass sphere's render: over a thousand
// colours, so the reductions dominate.
void BM_QuantiserPassGlassImage(benchmark::State& state) {
  static const std::vector<PreviewPixel> image = GlassPreview();
  if (image.empty()) {
    state.SkipWithError("GLAZBAKE did not make a scene");
    return;
  }
  std::vector<std::uint8_t> indices(image.size());
  std::int16_t colours = 0;
  for (auto _ : state) {
    colour::QuantInit(228, 1);
    for (const PreviewPixel& p : image) {
      if (!colour::QuantAddColour(p.colour.red, p.colour.green, p.colour.blue)) {
        state.SkipWithError("quantiser out of memory");
      }
    }
    colours = colour::QuantBuildPalette();
    for (std::size_t i = 0; i < image.size(); ++i) {
      const colour::Rgb c = image[i].colour;
      indices[i] = image[i].hit ? static_cast<std::uint8_t>(colour::QuantMapColour(c.red, c.green, c.blue)) : 0;
    }
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["colours"] = colours;
}
BENCHMARK(BM_QuantiserPassGlassImage)->Unit(benchmark::kMicrosecond);

// The dither pass with indices computed into rows and each row copied.
void BM_DitherRows(benchmark::State& state) {
  OpenHeadlessScreen();
  gui::Screen().directVideo = true;
  const std::vector<PreviewPixel>& image = Preview();
  std::uint8_t row[kWidth];
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const colour::Rgb c = image[static_cast<std::size_t>(y * kWidth + x)].colour;
        row[x] = colour::DitherIndex(static_cast<std::int16_t>(x + 9), static_cast<std::int16_t>(y + 9), c.red, c.green,
                                     c.blue);
      }
      gui::PlotPixelRow(row, 9, static_cast<std::int16_t>(y + 9), kWidth);
    }
  }
  platform::CloseGraphics();
  platform::ResetPlatformState();
}
BENCHMARK(BM_DitherRows)->Unit(benchmark::kMicrosecond);

// The dither pass pixel by pixel, as the render pass's dithered picture.
void BM_PutDitheredPixel(benchmark::State& state) {
  OpenHeadlessScreen();
  const std::vector<PreviewPixel>& image = Preview();
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const colour::Rgb c = image[static_cast<std::size_t>(y * kWidth + x)].colour;
        gui::PutDitheredPixel(static_cast<std::int16_t>(x + 9), static_cast<std::int16_t>(y + 9), c.red, c.green,
                              c.blue);
      }
    }
  }
  platform::CloseGraphics();
  platform::ResetPlatformState();
}
BENCHMARK(BM_PutDitheredPixel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
