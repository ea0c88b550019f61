// The preview's render pass timed without Google Benchmark, so that the same
// program runs natively and in the browser (tools/web.sh builds it for the
// page bench.html): the scene TRACE.PRE (or the file named first) shaded on a
// 320 x 200 headless screen, in both display modes (and with the portable
// shading kernel where a SIMD one exists). Prints the time of one
// pass in the median and in the fastest of 21 batches of passes (20, or the
// number named second).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "gui/cursor.h"
#include "gui/screen.h"
#include "lustr/desktop.h"
#include "lustr/lustr_program.h"
#include "lustr/preview_view.h"
#include "platform/headless/headless_backend.h"
#include "platform/platform.h"
#include "shade/preview_shading.h"
#include "shade/render_pass.h"
#include "shade/shading.h"
#include "tests/lustr/baked_scene.h"

namespace {

constexpr int kBatches = 21;

struct PassTime {
  double median = 0;  // microseconds of one pass, the median batch
  double best = 0;    // and the fastest batch, the least disturbed by a busy machine
};

PassTime TimePass(bool dither, int passesPerBatch) {
  shade::RenderPass().ditherMode = dither;
  // Warm up with a whole batch: in the page the first passes may still run
  // before the browser's optimising compiler has finished.
  for (int i = 0; i < passesPerBatch; ++i) lustr::RenderPreview();
  std::vector<double> batches;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < passesPerBatch; ++i) lustr::RenderPreview();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    batches.push_back(took.count() / passesPerBatch);
  }
  std::sort(batches.begin(), batches.end());
  return PassTime{batches[kBatches / 2], batches.front()};
}

}  // namespace

int main(int argc, char** argv) {
  const char* sceneFile = argc > 1 ? argv[1] : "TRACE.PRE";
  const int passes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  lustr::ResetAllModules();
  platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
  gui::InitScreen("none.cfg");  // no such file: the 320 x 200 default
  gui::InitCursor();
  gui::ShowCursor();
  lustr::DrawDesktop();
  lustr_test::LoadedScene scene;
  if (!scene.Load(sceneFile)) {
    std::printf("cannot load the scene %s\n", sceneFile);
    return 1;
  }
  shade::Shading().scene = scene.scene;
  std::vector<std::uint8_t> store(27068);
  shade::RenderPass().colourStore = store.data();
  const PassTime optimal = TimePass(false, passes);
  const PassTime dither = TimePass(true, passes);
  std::printf("render pass, optimal map: %.1f us (best batch %.1f us)\n", optimal.median, optimal.best);
  std::printf("render pass, dither: %.1f us (best batch %.1f us)\n", dither.median, dither.best);
  // What the SIMD shading kernel saves, where there is one.
  if (shade::SimdShadingAvailable()) {
    shade::Shading().path = shade::ShadingPath::kPortable;
    const PassTime portable = TimePass(false, passes);
    std::printf("render pass, optimal map, portable kernel: %.1f us (best batch %.1f us)\n", portable.median,
                portable.best);
  }
  lustr::ResetAllModules();
  return 0;
}
