#pragma once
// The scene the LUSTR tests and benchmarks shade: the file GLAZBAKE writes
// when the index of refraction 1.5 is typed, loaded into memory of its own.
// Header only, so that the benchmarks can use it without GoogleTest.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "precalc/scene_file.h"
#include "shade/shading.h"

namespace lustr_test {

// Runs GLAZBAKE in dir; true when it ended normally and wrote TRACE.PRE there.
inline bool BakeScene(const std::filesystem::path& dir) {
  const std::string command = "cd '" + dir.string() + "' && echo 1.5 | '" GLAZBAKE_EXE "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0 && std::filesystem::exists(dir / "TRACE.PRE");
}

// TRACE.PRE of the given size made by GLAZBAKE in dir, with the default
// camera and light, ASPECT 1.0 and index 1.5; false when it failed.
inline bool BakeSizedScene(const std::filesystem::path& dir, int columns, int rows) {
  {
    std::ofstream cfg(dir / "GLAZSIZE.CFG", std::ios::binary | std::ios::trunc);
    cfg << "[PRECALC]\nLIGHTPOS 5 -5 6\nCAMERAPOS 0 -6 1.3\nCAMERADIR -0.07 1 -0.2\nAPERTURE 15\nASPECT 1.0\nSIZE "
        << columns << " " << rows << "\n";
  }
  const std::string command =
      "cd '" + dir.string() + "' && echo 1.5 | '" GLAZBAKE_EXE "' -CGLAZSIZE.CFG >/dev/null 2>&1";
  const bool made = std::system(command.c_str()) == 0;
  std::error_code ec;
  std::filesystem::remove(dir / "GLAZSIZE.CFG", ec);
  return made && std::filesystem::exists(dir / "TRACE.PRE");
}

// A scene file in four blocks of its own. scene.blocks points into blocks,
// so the record is neither copied nor moved.
struct LoadedScene {
  std::array<std::vector<std::uint8_t>, 4> blocks;
  shade::ShadingScene scene;

  LoadedScene() {
    for (std::vector<std::uint8_t>& b : blocks) b.assign(precalc::kParBlockSize, 0);
    scene.blocks = precalc::SceneBlocks{blocks[0].data(), blocks[1].data(), blocks[2].data(), blocks[3].data()};
  }
  LoadedScene(const LoadedScene&) = delete;
  LoadedScene& operator=(const LoadedScene&) = delete;

  // False when the file cannot be loaded. The blocks take the file's size.
  bool Load(const std::string& file) {
    precalc::SceneSize size = precalc::kDefaultSceneSize;
    if (precalc::ReadSceneSize(file, size) && !(size == scene.blocks.size)) {
      for (std::vector<std::uint8_t>& b : blocks) b.assign(precalc::BlockBytes(size), 0);
      scene.blocks = precalc::SceneBlocks{blocks[0].data(), blocks[1].data(), blocks[2].data(), blocks[3].data(), size};
    }
    return precalc::LoadScene(file, scene.blocks, scene.flags);
  }
};

}  // namespace lustr_test
