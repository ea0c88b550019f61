// lustr-batch as a whole on fuzzed command lines (the input's bytes split at
// NUL into arguments), run in this process in a scratch directory that holds
// a scene and the shipped configuration, files written included. No
// argument may hold a "/" after its first character, so that every file the
// run writes stays in the scratch directory. Besides no crash: a known exit
// code, every error line told as lustr-batch's, nothing written on a bad
// command line, and no temporary left behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch/batch_program.h"
#include "fuzz/fuzz_file.h"
#include "precalc/scene_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxArgs = 24;

struct Fixtures {
  fs::path dir;
  std::string scene;
  std::string config;
};

// A scene whose columns show the floor, the sphere and nothing by turns,
// so that every kind of pixel is shaded, written once and kept in memory.
const Fixtures& Setup() {
  static const Fixtures fixtures = [] {
    Fixtures f;
    f.dir = fuzz::ScratchPath("batch");
    fs::create_directories(f.dir);
    precalc::SceneStore store;
    const precalc::SceneSize size = store.blocks.size;
    std::uint8_t* blocks[] = {store.blocks.primary, store.blocks.reflected, store.blocks.refracted,
                              store.blocks.transmitted};
    for (int column = 0; column < size.columns; ++column) {
      for (int row = 0; row < size.rows; ++row) {
        precalc::RayPar par;
        par.surface = static_cast<std::uint8_t>((column + row) % 3);
        par.specular = static_cast<std::int16_t>((column * 331) % 32768);
        par.diffuse = static_cast<std::int16_t>((row * 977) % 32768);
        for (std::uint8_t* b : blocks) precalc::SetRayPar(b, size, column, row, par);
      }
    }
    const std::string scenePath = (f.dir / "TRACE.PRE").string();
    if (!precalc::SaveScene(scenePath, store.blocks, 1.5f).ok) std::abort();
    std::ifstream scene(scenePath, std::ios::binary);
    f.scene.assign(std::istreambuf_iterator<char>(scene), std::istreambuf_iterator<char>());
    std::ifstream config(LUSTR_SOURCE_DIR "/data/LUSTR.CFG", std::ios::binary);
    f.config.assign(std::istreambuf_iterator<char>(config), std::istreambuf_iterator<char>());
    fuzz::Require(!f.scene.empty() && !f.config.empty(), "fixtures made");
    if (chdir(f.dir.c_str()) != 0) std::abort();
    return f;
  }();
  return fixtures;
}

// The directory as each run finds it: the scene and the configuration only.
void Reset(const Fixtures& f) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(f.dir)) fs::remove_all(e.path(), ec);
  fuzz::WriteScratch((f.dir / "TRACE.PRE").string(), f.scene);
  fuzz::WriteScratch((f.dir / "LUSTR.CFG").string(), f.config);
}

std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Fixtures& f = Setup();
  std::vector<std::string> args;
  std::string arg;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      if (arg.find('/', 1) != std::string::npos) return 0;
      args.push_back(arg);
      arg.clear();
      if (args.size() > kMaxArgs) return 0;
    } else {
      arg += static_cast<char>(data[i]);
    }
  }
  Reset(f);

  std::ostringstream out;
  std::ostringstream err;
  const int code = batch::RunBatch(args, out, err);
  fuzz::Require(code == batch::kExitOk || code == batch::kExitWriteFailed || code == batch::kExitUsage ||
                    code == batch::kExitReadFailed,
                "an exit code lustr-batch does not have");
  const std::string messages = err.str();
  fuzz::Require(messages.empty() || messages.back() == '\n', "a message without its line end");
  for (std::size_t at = 0; at < messages.size(); at = messages.find('\n', at) + 1) {
    fuzz::Require(messages.compare(at, 13, "lustr-batch: ") == 0, "a message line not told as lustr-batch's");
  }
  const std::vector<std::string> names = Entries(f.dir);
  if (code == batch::kExitUsage) {
    fuzz::Require(names.size() == 2, "a bad command line wrote a file");
  }
  for (const std::string& name : names) {
    fuzz::Require(name.rfind(".lustr-", 0) != 0, "a temporary was left behind");
  }
  return 0;
}
