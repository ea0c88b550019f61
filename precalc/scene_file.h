#pragma once
// The precalculated scene file, the only data that passes from GLAZBAKE to
// LUSTR: a header and four blocks of per-pixel ray records.
#include <cstdint>
#include <string>

#include "common/io_error.h"

namespace precalc {

constexpr int kColumns = 101;
constexpr int kRows = 67;
constexpr int kRayParSize = 5;
constexpr int kColumnSize = kRows * kRayParSize;              // 335
constexpr int kParBlockSize = kColumns * kColumnSize;         // 33835
constexpr int kSceneFileSize = 12 + 4 * (kParBlockSize + 2);  // 135360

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

// A ParBlock is kParBlockSize raw bytes, column by column:
// record (column, row) at column * 335 + row * 5.
RayPar GetRayPar(const std::uint8_t* block, int column, int row);
void SetRayPar(std::uint8_t* block, int column, int row, const RayPar& par);

// The file stores Round(index x 1000) as a signed 16-bit word; false when
// the index cannot be stored that way. milli gets the stored value.
bool IorToMilli(float refractionIndex, std::int16_t& milli);

// The four blocks, each kParBlockSize bytes, owned by the caller.
struct SceneBlocks {
  std::uint8_t* primary = nullptr;
  std::uint8_t* reflected = nullptr;
  std::uint8_t* refracted = nullptr;
  std::uint8_t* transmitted = nullptr;
};

// What LoadScene tells the renderer besides the blocks.
struct SceneFlags {
  float sceneIor = 1.0f;
  bool sceneHasRefracted = false;
  bool sceneHasTransmitted = false;
};

// Writes the version-4 file through a temporary file renamed over the
// target, so a failed write leaves an existing file untouched.
common::FileResult SaveScene(const std::string& fileName, const SceneBlocks& blocks, float refractionIndex);

// Reads the file into the caller's blocks; false when it is not a sound
// scene file (missing, wrong magic or size, missing marker, ends early).
// On false the flags are left as they were.
bool LoadScene(const std::string& fileName, SceneBlocks& blocks, SceneFlags& flags);

}  // namespace precalc
