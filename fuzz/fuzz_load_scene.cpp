// LoadScene on arbitrary files: it either takes the whole file or refuses
// it and leaves the caller's blocks and flags as they were.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "precalc/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("scene.pre");
  fuzz::WriteScratch(path, std::string(reinterpret_cast<const char*>(data), size));

  constexpr std::uint8_t kUntouched = 0xA5;
  std::vector<std::uint8_t> memory(4 * precalc::kParBlockSize, kUntouched);
  precalc::SceneBlocks blocks{memory.data(), memory.data() + precalc::kParBlockSize,
                              memory.data() + 2 * precalc::kParBlockSize, memory.data() + 3 * precalc::kParBlockSize};
  precalc::SceneFlags flags;
  flags.sceneIor = 7.0f;  // a value no file can give with these flags
  flags.sceneHasRefracted = true;
  flags.sceneHasTransmitted = false;

  if (!precalc::LoadScene(path, blocks, flags)) {
    for (std::uint8_t b : memory) fuzz::Require(b == kUntouched, "refused file changed a block");
    fuzz::Require(flags.sceneIor == 7.0f && flags.sceneHasRefracted && !flags.sceneHasTransmitted,
                  "refused file changed the flags");
    return 0;
  }
  // Taken: every block is the file's bytes at its place.
  fuzz::Require(size >= 10 && std::memcmp(data, "GLZD", 4) == 0, "taken without the magic");
  const std::int16_t version = static_cast<std::int16_t>(data[4] | (data[5] << 8));
  const std::size_t header = version > 3 ? 12 : 10;
  const int count = version > 1 ? 4 : 2;
  fuzz::Require(size >= header + count * (precalc::kParBlockSize + 2), "taken though it ends early");
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* at = data + header + k * (precalc::kParBlockSize + 2);
    fuzz::Require(std::memcmp(at, blocks.primary + k * precalc::kParBlockSize, precalc::kParBlockSize) == 0,
                  "block differs from the file");
    fuzz::Require(at[precalc::kParBlockSize] == 'O' && at[precalc::kParBlockSize + 1] == 'K', "marker missing");
  }
  for (int k = count; k < 4; ++k)
    for (int i = 0; i < precalc::kParBlockSize; ++i)
      fuzz::Require(memory[k * precalc::kParBlockSize + i] == kUntouched, "absent block overwritten");
  fuzz::Require(flags.sceneHasRefracted == (version > 1) && flags.sceneHasTransmitted == (version > 2),
                "flags do not follow the version");
  return 0;
}
