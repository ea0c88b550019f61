#pragma once
// The precalculated scene file, the only data that passes from GLAZBAKE to
// LUSTR: a header and four blocks of per-pixel ray records.
#include <cstdint>
#include <string>
#include <vector>

#include "common/io_error.h"
#include "precalc/scene_size.h"

namespace precalc {

constexpr std::uint8_t kSurfaceNone = 0;
constexpr std::uint8_t kSurfaceFloor = 1;
constexpr std::uint8_t kSurfaceSphere = 2;

// One ray of one pixel, unpacked. In a block it is 5 little-endian bytes.
struct RayPar {
  std::int16_t specular = 0;
  std::int16_t diffuse = 0;
  std::uint8_t surface = kSurfaceNone;
  friend bool operator==(const RayPar&, const RayPar&) = default;
};

// A ParBlock is BlockBytes(size) raw bytes, column by column: record
// (column, row) at column * ColumnBytes(size) + row * 5 (335 and 5 for the
// default size).
RayPar GetRayPar(const std::uint8_t* block, SceneSize size, int column, int row);
void SetRayPar(std::uint8_t* block, SceneSize size, int column, int row, const RayPar& par);

// The file stores Round(index x 1000) as a signed 16-bit word; false when
// the index cannot be stored that way. milli gets the stored value.
bool IorToMilli(float refractionIndex, std::int16_t& milli);

// The four blocks, each BlockBytes(size) bytes, owned by the caller.
struct SceneBlocks {
  std::uint8_t* primary = nullptr;
  std::uint8_t* reflected = nullptr;
  std::uint8_t* refracted = nullptr;
  std::uint8_t* transmitted = nullptr;
  SceneSize size = kDefaultSceneSize;
};

// Four zeroed blocks of one size in memory of their own, for callers that
// keep no account of their heap. Not copyable: blocks points into bytes.
struct SceneStore {
  explicit SceneStore(SceneSize size = kDefaultSceneSize);
  SceneStore(const SceneStore&) = delete;
  SceneStore& operator=(const SceneStore&) = delete;

  std::vector<std::uint8_t> bytes;
  SceneBlocks blocks;
};

// What LoadScene tells the renderer besides the blocks.
struct SceneFlags {
  float sceneIor = 1.0f;
  bool sceneHasRefracted = false;
  bool sceneHasTransmitted = false;
};

// Writes the version-4 file of blocks.size through a temporary file renamed over the
// target, so a failed write leaves an existing file untouched.
common::FileResult SaveScene(const std::string& fileName, const SceneBlocks& blocks, float refractionIndex);

// The size a scene file's header gives, so that the blocks can be made for
// it before LoadScene; false when the file is missing, is no scene file by
// its header, or its size is not one IsValidSceneSize takes.
bool ReadSceneSize(const std::string& fileName, SceneSize& size);

// Reads the file into the caller's blocks, which must be of the file's
// size; false when it is not a sound scene file (missing, wrong magic, a
// size other than blocks.size, missing marker, ends early). On false the
// blocks and the flags are left as they were.
bool LoadScene(const std::string& fileName, SceneBlocks& blocks, SceneFlags& flags);

}  // namespace precalc
