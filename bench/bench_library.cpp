// The texture library: the Open pop-up's scan of a working folder of a
// hundred export files holding a thousand declarations, all six targets,
// half with LUSTR's comment line (target: well under a second; under
// 100 ms). Beside it the reader alone on one file of ten declarations.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "export/export_reader.h"
#include "export/export_text.h"
#include "export/texture_library.h"
#include "shade/texture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100;
constexpr int kPerFile = 10;

shade::TextureParams RandomTexture(std::mt19937& rng) {
  std::uniform_int_distribution<int> byte(0, 255);
  shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.ambient = static_cast<std::int16_t>(byte(rng));
  t.diffuse = static_cast<std::int16_t>(byte(rng));
  t.phong = static_cast<std::int16_t>(byte(rng));
  t.reflection = static_cast<std::int16_t>(byte(rng) / 2);
  t.alpha = static_cast<std::int16_t>(byte(rng) / 2);
  t.refraction = static_cast<std::int16_t>(byte(rng));
  t.transmit = static_cast<std::int16_t>(byte(rng) / 3);
  t.red = static_cast<std::int16_t>(byte(rng));
  t.green = static_cast<std::int16_t>(byte(rng));
  t.blue = static_cast<std::int16_t>(byte(rng));
  t.phongSize = static_cast<std::int16_t>(1 + byte(rng) % 200);
  t.brilliance = static_cast<std::int16_t>(1 + byte(rng) % 10);
  shade::UpdateHlsFromColour(t);
  return t;
}

// One file's text: kPerFile declarations for target, every other one with
// the comment line.
std::string FileText(int target, std::mt19937& rng) {
  std::string text;
  for (int k = 0; k < kPerFile; ++k) {
    text += exports::TextureDeclaration(target, RandomTexture(rng), "Tex " + std::to_string(k), 2, 1.5f, k % 2 == 0);
  }
  return text;
}

// Removed again when the program ends.
struct ScratchFolder {
  fs::path path;
  ~ScratchFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

fs::path Folder() {
  static const ScratchFolder dir{[] {
    std::error_code ec;
    fs::path d = fs::temp_directory_path(ec) / ("bench_library_" + std::to_string(::getpid()));
    fs::remove_all(d, ec);
    fs::create_directories(d, ec);
    std::mt19937 rng(100);
    for (int f = 0; f < kFiles; ++f) {
      const int target = f % exports::kExportTargetCount;
      const std::string name = "LIB" + std::to_string(f) + "." + std::string(exports::ExportExtension(target));
      std::ofstream(d / name, std::ios::binary) << FileText(target, rng);
    }
    return d;
  }()};
  return dir.path;
}

void BM_ScanFolderOfAThousandDeclarations(benchmark::State& state) {
  const std::string folder = Folder().string();
  std::size_t found = 0;
  for (auto _ : state) {
    const std::vector<exports::LibraryFile> files = exports::ScanLibraryFolder(folder);
    found = exports::LibraryEntries(files).size();
    benchmark::DoNotOptimize(found);
  }
  if (found != static_cast<std::size_t>(kFiles * kPerFile)) state.SkipWithError("not every declaration was found");
}
BENCHMARK(BM_ScanFolderOfAThousandDeclarations)->Unit(benchmark::kMillisecond);

void BM_ReadOneFile(benchmark::State& state) {
  const int target = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  const std::string text = FileText(target, rng);
  const exports::ExportFamily family = exports::GuessFamily(text);
  for (auto _ : state) benchmark::DoNotOptimize(exports::ReadDeclarations(text, family));
  state.SetLabel(std::string(exports::ExportTargetName(target)));
}
BENCHMARK(BM_ReadOneFile)->DenseRange(0, exports::kExportTargetCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
