/*
 * Moves the four blocks of ray records between memory and a scene file. SaveScene builds the whole
 * file in memory and hands it over in one write. ReadSceneSize and LoadScene share one header
 * reader; a caller can use the first to make blocks of the right size for the second to fill.
 * Records in a block have the same byte layout as in the file, so whole blocks are copied
 * unconverted, and GetRayPar and SetRayPar do the packing for single records.
 */
#include "precalc/scene_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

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
// The version SaveScene writes; LoadScene also takes older ones, which hold less.
constexpr std::int16_t kVersion = 4;

// Low byte first, whatever the machine's own order: 100 becomes the bytes 64 00 in hexadecimal.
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

  // A mismatch has already used up the word, so callers give up and do not try again.
  bool Expect(std::uint16_t wanted) {
    std::uint16_t w = 0;
    return Word(w) && w == wanted;
  }

  // One block followed by its marker.
  bool Block(std::uint8_t* dest, std::size_t blockBytes) { return Bytes(dest, blockBytes) && Expect(kMarker); }

 private:
  // Borrowed; the FileCloser beside the reader closes it.
  std::FILE* f_;
};

// Closes the file on every return path of the function that holds it.
struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f != nullptr) {
      std::fclose(f);
    }
  }
};

// What comes before the blocks.
struct Header {
  std::int16_t version = 0;
  bool hasIor = false;
  std::int16_t iorMilli = 0;
  SceneSize size;
};

// The header as far as the size; false when the magic is wrong or the file
// ends first. The size is not checked here.
bool ReadHeader(Reader& in, Header& header) {
  if (!in.Expect(kMagicLow) || !in.Expect(kMagicHigh)) {
    return false;
  }
  std::uint16_t word = 0;
  if (!in.Word(word)) {
    return false;
  }
  header.version = common::Wrap16(word);
  // Older files have no index word: their size follows the version directly, and reading an index
  // there would shift all later fields by two bytes.
  header.hasIor = header.version > 3;
  if (header.hasIor) {
    if (!in.Word(word)) {
      return false;
    }
    header.iorMilli = common::Wrap16(word);
  }
  std::uint16_t lastColumn = 0;
  std::uint16_t lastRow = 0;
  if (!in.Word(lastColumn) || !in.Word(lastRow)) {
    return false;
  }
  // The file holds the largest indices, so 100 and 66 give 101 x 67. A word is at most 65535, so
  // adding one cannot overflow.
  header.size = SceneSize{lastColumn + 1, lastRow + 1};
  return true;
}

// In the default size, column 2 and row 3 give 2 * 335 + 3 * 5 = 685. Nothing is checked here;
// column and row must lie within size.
std::size_t RecordOffset(SceneSize size, int column, int row) {
  return static_cast<std::size_t>(column) * ColumnBytes(size) + static_cast<std::size_t>(row) * kRayParSize;
}

}  // namespace

// One allocation holds the blocks end to end, at 0, 33835, 67670 and 101505 for the default size.
// Resizing bytes later could move the memory and leave the pointers in blocks dangling.
SceneStore::SceneStore(SceneSize size) : bytes(4 * BlockBytes(size), 0) {
  const std::size_t block = BlockBytes(size);
  blocks = SceneBlocks{bytes.data(), bytes.data() + block, bytes.data() + 2 * block, bytes.data() + 3 * block, size};
}

RayPar GetRayPar(const std::uint8_t* block, SceneSize size, int column, int row) {
  const std::uint8_t* p = block + RecordOffset(size, column, row);
  RayPar par;
  par.specular = common::Wrap16(p[0] | (p[1] << 8));
  par.diffuse = common::Wrap16(p[2] | (p[3] << 8));
  par.surface = p[4];
  return par;
}

// Splits the values as unsigned words, so negative ones keep their bit pattern: -2 is stored as FE
// FF.
void SetRayPar(std::uint8_t* block, SceneSize size, int column, int row, const RayPar& par) {
  std::uint8_t* p = block + RecordOffset(size, column, row);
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
  // Tested before rounding, so that no huge value reaches the conversion to long. An index of 1.5
  // gives 1500; 32.7674 still rounds to 32767, while 32.7676 is refused.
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
  // Both checks come before any writing, so a refusal leaves an existing file as it is.
  if (!IorToMilli(refractionIndex, milli)) {
    common::FileResult r;
    r.ok = false;
    r.ioError = common::kIoInvalidNumeric;
    r.message = "Cannot write " + fileName + ": index of refraction out of range (-32.768 to 32.767)";
    return r;
  }
  const SceneSize size = blocks.size;
  if (!IsValidSceneSize(size)) {
    common::FileResult r;
    r.ok = false;
    r.ioError = common::kIoInvalidNumeric;
    r.message = "Cannot write " + fileName + ": a scene of " + std::to_string(size.columns) + " x " +
                std::to_string(size.rows) + " pixels cannot be stored";
    return r;
  }
  const std::size_t blockBytes = BlockBytes(size);
  std::string bytes;
  bytes.reserve(SceneFileBytes(size));
  PutWord(bytes, kMagicLow);
  PutWord(bytes, kMagicHigh);
  PutWord(bytes, static_cast<std::uint16_t>(kVersion));
  PutWord(bytes, common::WrapU16(milli));
  PutWord(bytes, static_cast<std::uint16_t>(size.LastColumn()));
  PutWord(bytes, static_cast<std::uint16_t>(size.LastRow()));
  // LoadScene relies on this same order of blocks.
  for (const std::uint8_t* block : {blocks.primary, blocks.reflected, blocks.refracted, blocks.transmitted}) {
    if (block != nullptr) {
      bytes.append(reinterpret_cast<const char*>(block), blockBytes);
    } else {
      // A missing block is written as zeros, which read back as records with kSurfaceNone, so the
      // file keeps its full length.
      bytes.append(blockBytes, '\0');
    }
    PutWord(bytes, kMarker);
  }
  return common::WriteFileAtomically(fileName, bytes);
}

bool ReadSceneSize(const std::string& fileName, SceneSize& size) {
  int err = 0;
  std::FILE* f = common::OpenRegularFileForReading(fileName, err);
  if (f == nullptr) {
    return false;
  }
  FileCloser closer{f};
  Reader in(f);
  Header header;
  if (!ReadHeader(in, header) || !IsValidSceneSize(header.size)) {
    return false;
  }
  size = header.size;
  return true;
}

bool LoadScene(const std::string& fileName, SceneBlocks& blocks, SceneFlags& flags) {
  int err = 0;
  std::FILE* f = common::OpenRegularFileForReading(fileName, err);
  if (f == nullptr) {
    return false;
  }
  FileCloser closer{f};
  Reader in(f);
  Header header;
  // The caller's blocks have room for blocks.size only; a larger scene would overrun them.
  if (!ReadHeader(in, header) || !IsValidSceneSize(header.size) || header.size != blocks.size) {
    return false;
  }
  // Starts from the caller's flags, so a file without an index keeps the sceneIor already there.
  SceneFlags read = flags;
  read.sceneHasRefracted = header.version > 1;
  read.sceneHasTransmitted = header.version > 2;
  if (header.hasIor) {
    read.sceneIor = static_cast<float>(static_cast<long double>(header.iorMilli) / 1000.0L);
  }

  // Read into a copy so that a file refused half way leaves the caller's
  // blocks as they were.
  const std::size_t blockBytes = BlockBytes(header.size);
  // Version 2 files already hold four blocks, though the transmitted one is flagged as present
  // only from version 3.
  const int count = header.version > 1 ? 4 : 2;
  std::uint8_t* const targets[4] = {blocks.primary, blocks.reflected, blocks.refracted, blocks.transmitted};
  const std::unique_ptr<std::uint8_t[]> staging(new std::uint8_t[static_cast<std::size_t>(count) * blockBytes]);
  for (int k = 0; k < count; ++k) {
    // A null target is refused only if the file has a block for it; a version 1 file needs just
    // the first two.
    if (targets[k] == nullptr || !in.Block(staging.get() + k * blockBytes, blockBytes)) {
      return false;
    }
  }
  for (int k = 0; k < count; ++k) {
    std::memcpy(targets[k], staging.get() + k * blockBytes, blockBytes);
  }
  flags = read;
  return true;
}

}  // namespace precalc
