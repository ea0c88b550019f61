// lustr-batch render as a whole process: start, load the configuration,
// options and scene, render the preview and write the PNG (target: under
// 10 ms). Beside it the PNG writer's part (encoding and the atomic write of
// the 101 x 67 picture) and the render into memory without the writer.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/preview_image.h"
#include "common/file_write.h"
#include "common/io_error.h"
#include "common/png_writer.h"
#include "lustr/lustr_program.h"
#include "precalc/scene_file.h"
#include "shade/shading.h"
#include "tests/lustr/baked_scene.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path Workspace() {
  static const fs::path dir = [] {
    std::error_code ec;
    fs::path d = fs::temp_directory_path(ec) / ("bench_batch_" + std::to_string(::getpid()));
    fs::remove_all(d, ec);
    fs::create_directories(d, ec);
    if (!lustr_test::BakeScene(d)) return fs::path();
    fs::copy_file(fs::path(LUSTR_SOURCE_DIR) / "data" / "LUSTR.CFG", d / "LUSTR.CFG",
                  fs::copy_options::overwrite_existing, ec);
    return d;
  }();
  return dir;
}

void BM_BatchRenderProcess(benchmark::State& state) {
  const fs::path dir = Workspace();
  if (dir.empty()) {
    state.SkipWithError("GLAZBAKE did not make a scene");
    return;
  }
  const std::string out = (dir / "bench.png").string();
  const std::string scene = "-T" + (dir / "TRACE.PRE").string();
  const std::string config = "-C" + (dir / "LUSTR.CFG").string();
  const std::string options = "-O" + (dir / "LUSTR.OPT").string();
  std::vector<char*> argv = {const_cast<char*>(LUSTR_BATCH_EXE),
                             const_cast<char*>(scene.c_str()),
                             const_cast<char*>(config.c_str()),
                             const_cast<char*>(options.c_str()),
                             const_cast<char*>("render"),
                             const_cast<char*>(out.c_str()),
                             nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, LUSTR_BATCH_EXE, nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("cannot start lustr-batch");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("lustr-batch render failed");
      return;
    }
  }
}
BENCHMARK(BM_BatchRenderProcess)->Unit(benchmark::kMillisecond);

// What starting any process costs here, for comparison: /bin/true.
void BM_SpawnTrue(benchmark::State& state) {
  char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start /bin/true");
      return;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_SpawnTrue)->Unit(benchmark::kMillisecond);

// A render of the preview into memory as lustr-batch makes it, without the
// PNG.
void RenderInMemory(benchmark::State& state, batch::PreviewKind kind) {
  const fs::path dir = Workspace();
  lustr_test::LoadedScene scene;
  if (dir.empty() || !scene.Load((dir / "TRACE.PRE").string())) {
    state.SkipWithError("no scene");
    return;
  }
  shade::Shading().scene = scene.scene;
  for (auto _ : state) {
    benchmark::DoNotOptimize(batch::RenderPreviewImage(kind));
  }
  batch::ResetPreviewImage();
  lustr::ResetAllModules();
}

// The optimal map's image in the display's colours.
void BM_BatchRenderInMemory(benchmark::State& state) { RenderInMemory(state, batch::PreviewKind::kOptimalMap); }
BENCHMARK(BM_BatchRenderInMemory)->Unit(benchmark::kMicrosecond);

// render --true-colour: the render pass's own shading.
void BM_BatchTrueColourInMemory(benchmark::State& state) { RenderInMemory(state, batch::PreviewKind::kTrueColour); }
BENCHMARK(BM_BatchTrueColourInMemory)->Unit(benchmark::kMicrosecond);

// The PNG writer's share: encoding the picture and writing it atomically.
void BM_BatchPngWriter(benchmark::State& state) {
  const fs::path dir = Workspace();
  lustr_test::LoadedScene scene;
  if (dir.empty() || !scene.Load((dir / "TRACE.PRE").string())) {
    state.SkipWithError("no scene");
    return;
  }
  shade::Shading().scene = scene.scene;
  const batch::RgbImage image = batch::RenderPreviewImage(batch::PreviewKind::kOptimalMap);
  const std::string path = (dir / "writer.png").string();
  for (auto _ : state) {
    std::string bytes;
    std::string error;
    common::EncodeRgbPng(image.width, image.height, image.rgb.data(), bytes, error);
    const common::FileResult r = common::WriteFileAtomically(path, bytes);
    if (!r.ok) {
      state.SkipWithError(r.message.c_str());
      break;
    }
  }
  batch::ResetPreviewImage();
  lustr::ResetAllModules();
}
BENCHMARK(BM_BatchPngWriter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
