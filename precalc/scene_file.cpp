#include "precalc/scene_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_open.h"
#include "common/file_write.h"
#include "common/numeric.h"

namespace precalc {

namespace {

// The magic "GLZD" and the marker "OK" as the little-endian words both
// programs compare.
constexpr std::uint16_t kMagicLow = 'G' | ('L' << 8);
constexpr std::uint16_t kMagicHigh = 'Z' | ('D' << 8);
constexpr std::uint16_t kMarker = 'O' | ('K' << 8);
constexpr std::int16_t kVersion = 4;

void PutWord(std::string& out, std::uint16_t w) {
  out.push_back(static_cast<char>(w & 0xFFu));
  out.push_back(static_cast<char>(w >> 8));
}

// Sequential reader that fails as soon as the file has fewer bytes than a
// read asks for, so a file ending inside the header or a block is refused.
class Reader {
 public:
  explicit Reader(std::FILE* f) : f_(f) {}

  bool Bytes(std::uint8_t* dest, std::size_t n) { return std::fread(dest, 1, n, f_) == n; }

  bool Word(std::uint16_t& w) {
    std::uint8_t b[2];
    if (!Bytes(b, 2)) {
      return false;
    }
    w = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
  }

  bool Expect(std::uint16_t wanted) {
    std::uint16_t w = 0;
    return Word(w) && w == wanted;
  }

  // One block followed by its marker.
  bool Block(std::uint8_t* dest) { return Bytes(dest, kParBlockSize) && Expect(kMarker); }

 private:
  std::FILE* f_;
};

struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f != nullptr) {
      std::fclose(f);
    }
  }
};

}  // namespace

RayPar GetRayPar(const std::uint8_t* block, int column, int row) {
  const std::uint8_t* p = block + column * kColumnSize + row * kRayParSize;
  RayPar par;
  par.specular = common::Wrap16(p[0] | (p[1] << 8));
  par.diffuse = common::Wrap16(p[2] | (p[3] << 8));
  par.surface = p[4];
  return par;
}

void SetRayPar(std::uint8_t* block, int column, int row, const RayPar& par) {
  std::uint8_t* p = block + column * kColumnSize + row * kRayParSize;
  const std::uint16_t specular = common::WrapU16(par.specular);
  const std::uint16_t diffuse = common::WrapU16(par.diffuse);
  p[0] = static_cast<std::uint8_t>(specular & 0xFFu);
  p[1] = static_cast<std::uint8_t>(specular >> 8);
  p[2] = static_cast<std::uint8_t>(diffuse & 0xFFu);
  p[3] = static_cast<std::uint8_t>(diffuse >> 8);
  p[4] = par.surface;
}

bool IorToMilli(float refractionIndex, std::int16_t& milli) {
  const long double scaled = static_cast<long double>(refractionIndex) * 1000.0L;
  if (!(scaled > -32768.5L && scaled < 32767.5L)) {
    return false;  // also refuses NaN
  }
  const long rounded = common::RoundHalfEven(scaled);
  if (rounded < -32768 || rounded > 32767) {
    return false;
  }
  milli = static_cast<std::int16_t>(rounded);
  return true;
}

common::FileResult SaveScene(const std::string& fileName, const SceneBlocks& blocks, float refractionIndex) {
  std::int16_t milli = 0;
  if (!IorToMilli(refractionIndex, milli)) {
    common::FileResult r;
    r.ok = false;
    r.ioError = common::kIoInvalidNumeric;
    r.message = "Cannot write " + fileName + ": index of refraction out of range (-32.768 to 32.767)";
    return r;
  }
  std::string bytes;
  bytes.reserve(kSceneFileSize);
  PutWord(bytes, kMagicLow);
  PutWord(bytes, kMagicHigh);
  PutWord(bytes, static_cast<std::uint16_t>(kVersion));
  PutWord(bytes, common::WrapU16(milli));
  PutWord(bytes, kColumns - 1);
  PutWord(bytes, kRows - 1);
  for (const std::uint8_t* block : {blocks.primary, blocks.reflected, blocks.refracted, blocks.transmitted}) {
    if (block != nullptr) {
      bytes.append(reinterpret_cast<const char*>(block), kParBlockSize);
    } else {
      bytes.append(kParBlockSize, '\0');
    }
    PutWord(bytes, kMarker);
  }
  return common::WriteFileAtomically(fileName, bytes);
}

bool LoadScene(const std::string& fileName, SceneBlocks& blocks, SceneFlags& flags) {
  int err = 0;
  std::FILE* f = common::OpenRegularFileForReading(fileName, err);
  if (f == nullptr) {
    return false;
  }
  FileCloser closer{f};
  Reader in(f);

  if (!in.Expect(kMagicLow) || !in.Expect(kMagicHigh)) {
    return false;
  }
  std::uint16_t versionWord = 0;
  if (!in.Word(versionWord)) {
    return false;
  }
  const std::int16_t version = common::Wrap16(versionWord);
  SceneFlags read = flags;
  read.sceneHasRefracted = version > 1;
  read.sceneHasTransmitted = version > 2;
  if (version > 3) {
    std::uint16_t milli = 0;
    if (!in.Word(milli)) {
      return false;
    }
    read.sceneIor = static_cast<float>(static_cast<long double>(common::Wrap16(milli)) / 1000.0L);
  }
  if (!in.Expect(kColumns - 1) || !in.Expect(kRows - 1)) {
    return false;
  }

  // Read into a copy so that a file refused half way leaves the caller's
  // blocks as they were.
  const int count = version > 1 ? 4 : 2;
  std::uint8_t* const targets[4] = {blocks.primary, blocks.reflected, blocks.refracted, blocks.transmitted};
  std::string staging(static_cast<std::size_t>(count) * kParBlockSize, '\0');
  std::uint8_t* const base = reinterpret_cast<std::uint8_t*>(staging.data());
  for (int k = 0; k < count; ++k) {
    if (targets[k] == nullptr || !in.Block(base + k * kParBlockSize)) {
      return false;
    }
  }
  for (int k = 0; k < count; ++k) {
    std::memcpy(targets[k], base + k * kParBlockSize, kParBlockSize);
  }
  flags = read;
  return true;
}

}  // namespace precalc
