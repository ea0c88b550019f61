// The options file on arbitrary bytes, decoded in memory and through
// LoadOptions: a sound file comes back byte for byte when written again (its
// version word aside); anything else leaves the options as they were.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "export/options_file.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("LUSTR.OPT");
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  exports::PersistentOptions before;
  before.textureName = "UNTOUCHED";
  before.linkMode = 9;
  exports::PersistentOptions decoded = before;
  const bool taken = exports::DecodeOptions(bytes, decoded);
  if (!taken) {
    fuzz::Require(decoded == before, "refused file changed the options");
  } else {
    fuzz::Require(decoded.textures[0] == before.textures[0], "entry 0 changed");
    fuzz::Require(decoded.textureName.size() <= 255 && decoded.outputName.size() <= 255, "name too long");
    std::string again = exports::EncodeOptions(decoded);
    fuzz::Require(again.size() <= size, "encoding longer than the file");
    std::string expected = bytes.substr(0, again.size());
    expected[4] = again[4];
    expected[5] = again[5];
    fuzz::Require(again == expected, "decoded options do not encode back to the file");
  }

  // The same verdict from the file.
  fuzz::WriteScratch(path, bytes);
  exports::PersistentOptions fromFile = before;
  fuzz::Require(exports::LoadOptions(path, fromFile) == taken, "file and memory disagree");
  fuzz::Require(fromFile == decoded, "file and memory give different options");
  return 0;
}
