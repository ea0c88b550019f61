// Speed of the precalculation: the trace alone, of the default scene and of
// 404 x 268 (target at most 10 ms on every core of a 15-core machine; the
// one-core figure beside it), trace and save, and the whole GLAZBAKE process
// of the default scene (target at most 5 ms of wall time).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "precalc/precalc_settings.h"
#include "precalc/scene_file.h"
#include "precalc/tracer.h"

namespace {

// Swallows the progress line.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The preview scene of GLAZBAKE's default settings, glass of index 1.5.
precalc::TraceSetup DefaultSetup(precalc::SceneSize size = precalc::kDefaultSceneSize, int threads = 0) {
  precalc::PrecalcSettings settings;
  precalc::VecNormalize(settings.camera.dir);
  precalc::TraceSetup setup;
  setup.camera = settings.camera;
  precalc::BuildScreenAxes(settings.camera, settings.aperture, settings.aspect, size, setup.axes);
  setup.lightPos = settings.lightPos;
  setup.refractionIndex = 1.5f;
  setup.threads = threads;
  return setup;
}

struct Blocks {
  precalc::SceneStore store;
  explicit Blocks(precalc::SceneSize size = precalc::kDefaultSceneSize) : store(size) {}
  precalc::SceneBlocks View() { return store.blocks; }
};

std::string ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench_precalc_XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Arguments: columns, rows, threads (0: every core the process may use).
void BM_TraceScene(benchmark::State& state) {
  const precalc::SceneSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const precalc::TraceSetup setup = DefaultSetup(size, static_cast<int>(state.range(2)));
  Blocks blocks(size);
  NullBuffer sink;
  std::ostream console(&sink);
  for (auto _ : state) {
    precalc::TraceScene(setup, blocks.View(), console);
    benchmark::DoNotOptimize(blocks.store.bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(size.Pixels()));
}
BENCHMARK(BM_TraceScene)
    ->ArgNames({"columns", "rows", "threads"})
    ->Args({101, 67, 0})
    ->Args({101, 67, 1})
    ->Args({404, 268, 0})
    ->Args({404, 268, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TraceAndSave(benchmark::State& state) {
  const precalc::TraceSetup setup = DefaultSetup();
  Blocks blocks;
  NullBuffer sink;
  std::ostream console(&sink);
  const std::string dir = ScratchDir();
  const std::string file = dir + "/TRACE.PRE";
  for (auto _ : state) {
    precalc::TraceScene(setup, blocks.View(), console);
    if (!precalc::SaveScene(file, blocks.View(), setup.refractionIndex).ok) {
      state.SkipWithError("save failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TraceAndSave)->Unit(benchmark::kMillisecond);

// One whole run: start, settings, question answered through a pipe, trace,
// save, exit.
void BM_GlazbakeProcess(benchmark::State& state) {
  const std::string dir = ScratchDir();
  for (auto _ : state) {
    int in[2];
    if (pipe(in) != 0) {
      state.SkipWithError("pipe");
      break;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      close(in[0]);
      close(in[1]);
      const int devnull = open("/dev/null", O_WRONLY);
      dup2(devnull, 1);
      if (chdir(dir.c_str()) != 0) _exit(127);
      execl(GLAZBAKE_EXE, GLAZBAKE_EXE, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    if (write(in[1], "1.5\n", 4) != 4) state.SkipWithError("write");
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("glazbake failed");
      break;
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GlazbakeProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
