// LUSTR end to end on the headless backend: one render of the preview into
// the framebuffer in both display modes (target: under 1 ms each), and the
// start-up of the whole program up to its first complete frame (target:
// under 100 ms; the run quits right after that frame and saves its options).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "gui/cursor.h"
#include "gui/screen.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "render/lustr_program.h"
#include "render/render_pass.h"
#include "render/shading.h"
#include "render/texture.h"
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
  render::ResetAllModules();
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
  gui::InitScreen((dir / "none.cfg").string());
  gui::InitCursor();
  gui::ShowCursor();
  render::DrawDesktop();
  s.ok = s.scene.Load((dir / "TRACE.PRE").string());
  render::Shading().scene = s.scene.scene;
  render::RenderPass().colourStore = s.store.data();
}

void RenderBench(benchmark::State& state, bool dither, const render::TextureTable& textures) {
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
  render::RenderPass().ditherMode = dither;
  render::Textures().textures = textures;
  for (auto _ : state) {
    render::RenderPreview();
    benchmark::DoNotOptimize(platform::GetSurface().pixels[20 * 320 + 20]);
  }
  render::ResetAllModules();
}

// A reflecting, refracting glass sphere: every pixel traces all four rays
// and the image has far more colours for the quantiser to reduce.
render::TextureTable GlassSphere() {
  render::TextureTable textures = render::StartupTextures();
  render::TextureParams& sphere = textures[render::kSphereTexture];
  sphere.alpha = 160;
  sphere.refraction = 200;
  sphere.transmit = 100;
  sphere.reflection = 128;
  return textures;
}

void BM_RenderPreviewOptimalMap(benchmark::State& state) { RenderBench(state, false, render::StartupTextures()); }
BENCHMARK(BM_RenderPreviewOptimalMap)->Unit(benchmark::kMicrosecond);

void BM_RenderPreviewDithered(benchmark::State& state) { RenderBench(state, true, render::StartupTextures()); }
BENCHMARK(BM_RenderPreviewDithered)->Unit(benchmark::kMicrosecond);

void BM_RenderPreviewOptimalMapGlassSphere(benchmark::State& state) { RenderBench(state, false, GlassSphere()); }
BENCHMARK(BM_RenderPreviewOptimalMapGlassSphere)->Unit(benchmark::kMicrosecond);

// Standard output goes to /dev/null while the program talks.
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    ::dup2(saved_, 1);
    ::close(saved_);
  }

 private:
  int saved_ = -1;
};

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
    render::ResetAllModules();
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    QuietStdout quiet;
    code = render::RunRenderer({});
  }
  fs::current_path(old);
  render::ResetAllModules();
  if (code != 99) state.SkipWithError("the program did not end normally");
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
