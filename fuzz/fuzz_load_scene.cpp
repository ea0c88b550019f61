// LoadScene on arbitrary files: it either takes the whole file or refuses
// it and leaves the caller's blocks and flags as they were. The blocks are
// made for the size the header gives, as LUSTR makes them, so small scenes
// let the fuzzer reach the markers and the ends of the blocks.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "precalc/scene_file.h"

namespace {

constexpr std::uint8_t kUntouched = 0xA5;

precalc::SceneBlocks BlocksIn(std::vector<std::uint8_t>& memory, precalc::SceneSize size) {
  const std::size_t block = precalc::BlockBytes(size);
  std::uint8_t* const m = memory.data();
  return precalc::SceneBlocks{m, m + block, m + 2 * block, m + 3 * block, size};
}

precalc::SceneFlags Untouched() {
  precalc::SceneFlags flags;
  flags.sceneIor = 7.0f;  // a value no file can give with these flags
  flags.sceneHasRefracted = true;
  flags.sceneHasTransmitted = false;
  return flags;
}

void RequireRefusedCleanly(const std::string& path, precalc::SceneSize size, const char* what) {
  std::vector<std::uint8_t> memory(4 * precalc::BlockBytes(size), kUntouched);
  precalc::SceneBlocks blocks = BlocksIn(memory, size);
  precalc::SceneFlags flags = Untouched();
  fuzz::Require(!precalc::LoadScene(path, blocks, flags), what);
  for (std::uint8_t b : memory) fuzz::Require(b == kUntouched, "refused file changed a block");
  fuzz::Require(flags.sceneIor == 7.0f && flags.sceneHasRefracted && !flags.sceneHasTransmitted,
                "refused file changed the flags");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("scene.pre");
  fuzz::WriteScratch(path, std::string(reinterpret_cast<const char*>(data), size));

  precalc::SceneSize sceneSize;
  if (!precalc::ReadSceneSize(path, sceneSize)) {
    RequireRefusedCleanly(path, precalc::kDefaultSceneSize, "taken though its header was refused");
    return 0;
  }
  fuzz::Require(precalc::IsValidSceneSize(sceneSize), "a size beyond the limits");
  const std::int16_t version = static_cast<std::int16_t>(data[4] | (data[5] << 8));
  const std::size_t header = version > 3 ? 12 : 10;
  fuzz::Require(size >= header && std::memcmp(data, "GLZD", 4) == 0, "a size read without the magic");
  fuzz::Require(data[header - 4] + (data[header - 3] << 8) + 1 == sceneSize.columns &&
                    data[header - 2] + (data[header - 1] << 8) + 1 == sceneSize.rows,
                "a size other than the header's");
  // Blocks of any other size refuse the file.
  RequireRefusedCleanly(path, precalc::SceneSize{sceneSize.columns, sceneSize.rows == 2 ? 3 : sceneSize.rows - 1},
                        "taken into blocks of another size");

  const std::size_t block = precalc::BlockBytes(sceneSize);
  std::vector<std::uint8_t> memory(4 * block, kUntouched);
  precalc::SceneBlocks blocks = BlocksIn(memory, sceneSize);
  precalc::SceneFlags flags = Untouched();
  if (!precalc::LoadScene(path, blocks, flags)) {
    for (std::uint8_t b : memory) fuzz::Require(b == kUntouched, "refused file changed a block");
    fuzz::Require(flags.sceneIor == 7.0f && flags.sceneHasRefracted && !flags.sceneHasTransmitted,
                  "refused file changed the flags");
    return 0;
  }
  // Taken: every block is the file's bytes at its place.
  const int count = version > 1 ? 4 : 2;
  fuzz::Require(size >= header + count * (block + 2), "taken though it ends early");
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* at = data + header + k * (block + 2);
    fuzz::Require(std::memcmp(at, blocks.primary + k * block, block) == 0, "block differs from the file");
    fuzz::Require(at[block] == 'O' && at[block + 1] == 'K', "marker missing");
  }
  for (std::size_t i = count * block; i < memory.size(); ++i) {
    fuzz::Require(memory[i] == kUntouched, "absent block overwritten");
  }
  fuzz::Require(flags.sceneHasRefracted == (version > 1) && flags.sceneHasTransmitted == (version > 2),
                "flags do not follow the version");
  return 0;
}
