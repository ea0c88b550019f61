// LUSTR end to end on the headless backend: one render of the preview into
// the framebuffer in both display modes (targets: under 100 us for the
// optimal map and 50 us dithered with the start-up textures, 250 us for a
// glass sphere, with the SIMD kernel), one pass of the main loop during a
// live drag (target: under 1 ms), the same at 404 x 268 (a render in each
// of the three views under 4 ms, a drag pass under 8 ms), and the start-up of the whole program up to its first
// complete frame (target: under 100 ms; the run quits right after that frame and saves its options).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_textures.h"
#include "bench/quiet_stdout.h"
#include "gui/cursor.h"
#include "gui/screen.h"
#include "lustr/desktop.h"
#include "lustr/edit_session.h"
#include "lustr/lustr_program.h"
#include "lustr/preview_view.h"
#include "lustr/startup.h"
#include "lustr/texture_widgets.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "shade/preview_shading.h"
#include "shade/render_pass.h"
#include "shade/shading.h"
#include "shade/texture.h"
#include "tests/lustr/baked_scene.h"

namespace {

namespace fs = std::filesystem;

// A directory with TRACE.PRE from GLAZBAKE and a configuration; empty on failure.
fs::path Workspace() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path d = fs::temp_directory_path(ec) / ("bench_lustr_" + std::to_string(::getpid()));
    fs::remove_all(d, ec);
    fs::create_directories(d, ec);
    if (!lustr_test::BakeScene(d)) return fs::path();
    fs::path cfg = fs::path(LUSTR_SOURCE_DIR) / "data" / "LUSTR.CFG";
    if (!fs::exists(cfg)) cfg = fs::path(LUSTR_SOURCE_DIR) / "tests" / "data" / "lustr_test.cfg";
    fs::copy_file(cfg, d / "LUSTR.CFG", fs::copy_options::overwrite_existing, ec);
    return d;
  }();
  return dir;
}

struct PreviewSetup {
  lustr_test::LoadedScene scene;
  std::vector<std::uint8_t> store = std::vector<std::uint8_t>(27068);
  bool ok = false;
};

// A 320 x 200 headless screen with the desktop and the scene loaded.
void SetUpPreview(PreviewSetup& s, const fs::path& dir) {
  lustr::ResetAllModules();
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
  gui::InitScreen((dir / "none.cfg").string());
  gui::InitCursor();
  gui::ShowCursor();
  lustr::DrawDesktop();
  s.ok = s.scene.Load((dir / "TRACE.PRE").string());
  shade::Shading().scene = s.scene.scene;
  shade::RenderPass().colourStore = s.store.data();
}

void RenderBench(benchmark::State& state, bool dither, const shade::TextureTable& textures, shade::ShadingPath path) {
  const fs::path dir = Workspace();
  if (dir.empty()) {
    state.SkipWithError("GLAZBAKE did not make a scene");
    return;
  }
  PreviewSetup s;
  SetUpPreview(s, dir);
  if (!s.ok) {
    state.SkipWithError("cannot load the scene");
    return;
  }
  if (path == shade::ShadingPath::kSimd && !shade::SimdShadingAvailable()) {
    state.SkipWithError("this CPU has no AVX2");
    return;
  }
  shade::Shading().path = path;
  shade::RenderPass().ditherMode = dither;
  shade::Textures().textures = textures;
  for (auto _ : state) {
    lustr::RenderPreview();
    benchmark::DoNotOptimize(platform::GetSurface().pixels[20 * 320 + 20]);
  }
  lustr::ResetAllModules();
}

using bench::GlassSphere;

// Each render with the shading kernel chosen as the program does (auto),
// and with each kernel forced.
void BM_RenderPreviewOptimalMap(benchmark::State& state, shade::ShadingPath path) {
  RenderBench(state, false, shade::StartupTextures(), path);
}
void BM_RenderPreviewDithered(benchmark::State& state, shade::ShadingPath path) {
  RenderBench(state, true, shade::StartupTextures(), path);
}
void BM_RenderPreviewOptimalMapGlassSphere(benchmark::State& state, shade::ShadingPath path) {
  RenderBench(state, false, GlassSphere(), path);
}
BENCHMARK_CAPTURE(BM_RenderPreviewOptimalMap, auto, shade::ShadingPath::kAuto) -> Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewOptimalMap, portable, shade::ShadingPath::kPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewOptimalMap, simd, shade::ShadingPath::kSimd)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewDithered, auto, shade::ShadingPath::kAuto) -> Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewDithered, portable, shade::ShadingPath::kPortable)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewDithered, simd, shade::ShadingPath::kSimd)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewOptimalMapGlassSphere, auto, shade::ShadingPath::kAuto)
    -> Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewOptimalMapGlassSphere, portable, shade::ShadingPath::kPortable)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RenderPreviewOptimalMapGlassSphere, simd, shade::ShadingPath::kSimd)
    ->Unit(benchmark::kMicrosecond);

using bench_support::QuietStdout;

// One pass of the main loop while the diffuse slider is dragged with
// PREVIEW LIVE: the knob at a new value, the dispatch (field, link, colour),
// the widgets synced, the preview rendered and presented to the headless
// framebuffer. With `moving` false the knob stays: the pass renders nothing.
// The program started in dir on a headless backend of its own, up to its
// main loop; the start-up's exit code (0 when it is ready).
int StartIn(const fs::path& dir, platform::HeadlessBackend*& headless) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  lustr::ResetAllModules();
  auto backend = std::make_unique<platform::HeadlessBackend>();
  backend->SetQuitTimeout(0);
  headless = backend.get();
  platform::InstallBackend(std::move(backend));
  int code = 0;
  {
    QuietStdout quiet;
    code = lustr::StartRenderer({});
  }
  fs::current_path(old);
  return code;
}

void LivePassBench(benchmark::State& state, bool moving, const fs::path& dir) {
  if (dir.empty()) {
    state.SkipWithError("GLAZBAKE did not make a scene");
    return;
  }
  platform::HeadlessBackend* headless = nullptr;
  const int code = StartIn(dir, headless);
  lustr::ProgramState& p = lustr::Program();
  if (code != 0 || p.diffuseSlider == nullptr) {
    state.SkipWithError("the program did not start");
    lustr::ResetAllModules();
    return;
  }
  p.livePreview = true;
  gui::Slider* slider = p.diffuseSlider;
  slider->pressed = true;  // held, as during a drag
  const float values[2] = {0.25f, 0.75f};
  int next = 0;
  bool lastPass = false;
  const std::uint32_t rendersBefore = shade::RenderPass().renders;
  const std::uint64_t presentsBefore = headless->PresentsNow();
  for (auto _ : state) {
    if (moving) next ^= 1;
    slider->SetValue(values[next]);
    lustr::HandleSelected(slider, lastPass);
    lustr::SyncTextureWidgets(p.mainMenu);
    lustr::RenderIfChanged();
    benchmark::DoNotOptimize(platform::GetSurface().pixels[40 * 640 + 40]);
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["renders_per_pass"] = (shade::RenderPass().renders - rendersBefore) / passes;
  state.counters["presents_per_pass"] = static_cast<double>(headless->PresentsNow() - presentsBefore) / passes;
  lustr::ResetAllModules();
}

void BM_LiveDragPass(benchmark::State& state) { LivePassBench(state, true, Workspace()); }
BENCHMARK(BM_LiveDragPass)->Unit(benchmark::kMicrosecond);

void BM_LivePassWithoutChange(benchmark::State& state) { LivePassBench(state, false, Workspace()); }
BENCHMARK(BM_LivePassWithoutChange)->Unit(benchmark::kMicrosecond);

// At 404 x 268, four times the design's preview each way, with the shipped
// layout in 800 x 600, whose preview holds it at scale 1: one render in
// each view (target: under 4 ms each) and one live drag pass (target: under
// 8 ms, the time a dragged value may take to reach the screen).
fs::path SizedWorkspace() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path d = fs::temp_directory_path(ec) / ("bench_lustr_sized_" + std::to_string(::getpid()));
    fs::remove_all(d, ec);
    fs::create_directories(d, ec);
    if (!lustr_test::BakeSizedScene(d, 404, 268)) return fs::path();
    std::ifstream in(fs::path(LUSTR_SOURCE_DIR) / "data" / "LUSTR.CFG", std::ios::binary);
    std::ofstream out(d / "LUSTR.CFG", std::ios::binary);
    out << "[SCREEN]\r\nMODE 800X600\r\n" << in.rdbuf();
    return d;
  }();
  return dir;
}

void RenderAtSizeBench(benchmark::State& state, bool dither, bool trueColour) {
  const fs::path dir = SizedWorkspace();
  if (dir.empty()) {
    state.SkipWithError("GLAZBAKE did not make the scene");
    return;
  }
  platform::HeadlessBackend* headless = nullptr;
  const int code = StartIn(dir, headless);
  if (code != 0 || shade::RenderPass().place.cut) {
    state.SkipWithError("the program did not start with the whole scene shown");
    lustr::ResetAllModules();
    return;
  }
  shade::RenderPassState& r = shade::RenderPass();
  r.ditherMode = dither;
  r.trueColourMode = trueColour;
  for (auto _ : state) {
    lustr::RenderPreview();
    platform::PresentNow();
    benchmark::DoNotOptimize(platform::GetSurface().pixels[100 * 800 + 100]);
  }
  state.counters["pixels"] = static_cast<double>(shade::Shading().scene.blocks.size.Pixels());
  lustr::ResetAllModules();
}

void BM_RenderAtSizeOptimalMap(benchmark::State& state) { RenderAtSizeBench(state, false, false); }
void BM_RenderAtSizeDithered(benchmark::State& state) { RenderAtSizeBench(state, true, false); }
void BM_RenderAtSizeTrueColour(benchmark::State& state) { RenderAtSizeBench(state, false, true); }
BENCHMARK(BM_RenderAtSizeOptimalMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAtSizeDithered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderAtSizeTrueColour)->Unit(benchmark::kMillisecond);

void BM_LiveDragPassAtSize(benchmark::State& state) {
  const fs::path dir = SizedWorkspace();
  if (dir.empty()) {
    state.SkipWithError("GLAZBAKE did not make the scene");
    return;
  }
  LivePassBench(state, true, dir);
}
BENCHMARK(BM_LiveDragPassAtSize)->Unit(benchmark::kMillisecond);

// The whole program, from the command line to the first complete frame;
// the empty script then asks it to quit.
void BM_StartupToFirstFrame(benchmark::State& state) {
  const fs::path dir = Workspace();
  if (dir.empty()) {
    state.SkipWithError("GLAZBAKE did not make a scene");
    return;
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  int code = 0;
  for (auto _ : state) {
    lustr::ResetAllModules();
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    QuietStdout quiet;
    code = lustr::RunRenderer({});
  }
  fs::current_path(old);
  lustr::ResetAllModules();
  if (code != 99) state.SkipWithError("the program did not end normally");
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
