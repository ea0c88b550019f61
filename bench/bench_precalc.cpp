// Speed of the precalculation: the trace alone (target under 5 ms), trace
// and save, and the whole GLAZBAKE process (target under 20 ms).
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
precalc::TraceSetup DefaultSetup() {
  precalc::PrecalcSettings settings;
  precalc::VecNormalize(settings.camera.dir);
  precalc::TraceSetup setup;
  setup.camera = settings.camera;
  precalc::BuildScreenAxes(settings.camera, settings.aperture, settings.aspect, precalc::kDefaultSceneSize, setup.axes);
  setup.lightPos = settings.lightPos;
  setup.refractionIndex = 1.5f;
  return setup;
}

struct Blocks {
  std::vector<std::uint8_t> data[4];
  Blocks() {
    for (std::vector<std::uint8_t>& b : data) b.assign(precalc::kParBlockSize, 0);
  }
  precalc::SceneBlocks View() { return {data[0].data(), data[1].data(), data[2].data(), data[3].data()}; }
};

std::string ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bench_precalc_XXXXXX").string();
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void BM_TraceScene(benchmark::State& state) {
  const precalc::TraceSetup setup = DefaultSetup();
  Blocks blocks;
  NullBuffer sink;
  std::ostream console(&sink);
  for (auto _ : state) {
    precalc::TraceScene(setup, blocks.View(), console);
    benchmark::DoNotOptimize(blocks.data[0].data());
  }
}
BENCHMARK(BM_TraceScene)->Unit(benchmark::kMillisecond);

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
