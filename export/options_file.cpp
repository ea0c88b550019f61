#include "export/options_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include "common/file_open.h"
#include "common/file_write.h"
#include "common/numeric.h"
#include "common/text.h"

namespace exports {
namespace {

constexpr char kMagic[4] = {'L', 'S', 'T', 'O'};
constexpr std::size_t kNameLimit = 255;
// After the names, where the design's reader stops, records of their own
// may follow, in this order: a 4-byte tag, the length word 1, one byte.
// Each record is written only when it holds a choice, so that other files
// stay as they were. "VIEW" holds one byte, 1 for the
// true-colour view; "SHAD" one byte, 0 for the design's shading and 1 for
// the export target's.
constexpr char kViewTag[4] = {'V', 'I', 'E', 'W'};
constexpr char kShadingTag[4] = {'S', 'H', 'A', 'D'};
// Room for these records and for some of other versions.
constexpr std::size_t kRecordRoom = 1024;
// Header, three textures, link word, two bytes, two lengths, two full
// names, the records.
constexpr std::size_t kLargestFile =
    6 + 3 * shade::kTextureBytes + 2 + 2 + 2 + kNameLimit + 2 + kNameLimit + kRecordRoom;

void PutWord(std::string& out, std::int16_t w) {
  const std::uint16_t u = common::WrapU16(w);
  out.push_back(static_cast<char>(u & 0xFFu));
  out.push_back(static_cast<char>(u >> 8));
}

void PutName(std::string& out, const std::string& name) {
  const std::string cut = common::CutString(name, kNameLimit);
  PutWord(out, static_cast<std::int16_t>(cut.size()));
  out += cut;
}

// Sequential reader that fails once the bytes run out.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Bytes(std::size_t n, std::string_view& out) {
    if (bytes_.size() - pos_ < n) return false;
    out = bytes_.substr(pos_, n);
    pos_ += n;
    return true;
  }

  bool Word(std::int16_t& w) {
    std::string_view b;
    if (!Bytes(2, b)) return false;
    w = common::Wrap16(static_cast<std::uint8_t>(b[0]) | (static_cast<std::uint8_t>(b[1]) << 8));
    return true;
  }

  bool Byte(std::uint8_t& v) {
    std::string_view b;
    if (!Bytes(1, b)) return false;
    v = static_cast<std::uint8_t>(b[0]);
    return true;
  }

  // A record of one byte: the 4-byte tag, the length word 1, the byte.
  bool Record(const char (&tag)[4], std::uint8_t& v) {
    std::string_view t;
    std::int16_t length = 0;
    return Bytes(sizeof tag, t) && t == std::string_view(tag, sizeof tag) && Word(length) && length == 1 && Byte(v);
  }

  // A counted name; a length the 255-character strings cannot hold is
  // refused rather than cut, since the rest of the file would be misread.
  bool Name(std::string& name) {
    std::int16_t n = 0;
    if (!Word(n)) return false;
    const std::uint16_t length = common::WrapU16(n);
    if (length > kNameLimit) return false;
    std::string_view b;
    if (!Bytes(length, b)) return false;
    name.assign(b);
    return true;
  }

 private:
  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string EncodeOptions(const PersistentOptions& options) {
  std::string out(kMagic, sizeof kMagic);
  PutWord(out, kOptionsVersion);
  for (int i = shade::kFloorTexture; i <= shade::kLightTexture; ++i) {
    std::uint8_t bytes[shade::kTextureBytes];
    shade::StoreTextureBytes(options.textures[static_cast<std::size_t>(i)], bytes);
    out.append(reinterpret_cast<const char*>(bytes), shade::kTextureBytes);
  }
  // The total is kept in thousandths; a value beyond the word saturates
  // instead of coming back with the wrong sign.
  long milli = common::RoundHalfEven(static_cast<long double>(options.linkTotal) * 1000.0L);
  if (milli > INT16_MAX) milli = INT16_MAX;
  if (milli < INT16_MIN) milli = INT16_MIN;
  PutWord(out, static_cast<std::int16_t>(milli));
  out.push_back(static_cast<char>(options.linkMode));
  out.push_back(static_cast<char>(options.exportTarget));
  PutName(out, options.textureName);
  PutName(out, options.outputName);
  if (options.trueColourView) {
    out.append(kViewTag, sizeof kViewTag);
    PutWord(out, 1);
    out.push_back(1);
  }
  if (options.shadingTarget.has_value()) {
    out.append(kShadingTag, sizeof kShadingTag);
    PutWord(out, 1);
    out.push_back(*options.shadingTarget ? '\1' : '\0');
  }
  return out;
}

bool DecodeOptions(std::string_view bytes, PersistentOptions& options) {
  Reader in(bytes);
  std::string_view magic;
  if (!in.Bytes(sizeof kMagic, magic) || magic != std::string_view(kMagic, sizeof kMagic)) return false;
  std::int16_t version = 0;
  if (!in.Word(version) || version > kOptionsVersion) return false;

  // Everything goes into a copy first: a file that ends early changes nothing.
  PersistentOptions read = options;
  for (int i = shade::kFloorTexture; i <= shade::kLightTexture; ++i) {
    std::string_view b;
    if (!in.Bytes(shade::kTextureBytes, b)) return false;
    read.textures[static_cast<std::size_t>(i)] =
        shade::LoadTextureBytes(reinterpret_cast<const std::uint8_t*>(b.data()));
  }
  std::int16_t milli = 0;
  if (!in.Word(milli)) return false;
  read.linkTotal = static_cast<float>(static_cast<long double>(milli) / 1000.0L);
  if (!in.Byte(read.linkMode) || !in.Byte(read.exportTarget)) return false;
  if (!in.Name(read.textureName) || !in.Name(read.outputName)) return false;
  read.trueColourView = false;
  read.shadingTarget.reset();
  // The records after the names, each only as EncodeOptions writes it and
  // in its order; the first bytes that are not one end them, and the rest
  // is passed over, as the design's reader passes over all of it. So a
  // file taken is written back to the same bytes.
  std::uint8_t value = 0;
  Reader view = in;
  if (view.Record(kViewTag, value) && value == 1) {
    read.trueColourView = true;
    in = view;
  }
  Reader shading = in;
  if (shading.Record(kShadingTag, value) && value <= 1) read.shadingTarget = value == 1;
  options = read;
  return true;
}

OptionsRead ReadOptions(const std::string& fileName, PersistentOptions& options) {
  int err = 0;
  std::FILE* file = common::OpenRegularFileForReading(fileName, err);
  if (file == nullptr) {
    // A loop of links is no file to keep aside either: the save refuses it.
    return err == ENOENT || err == ENOTDIR || err == EISDIR || err == ELOOP ? OptionsRead::kMissing
                                                                            : OptionsRead::kRefused;
  }
  // No sound file is longer than this; whatever follows is never read.
  std::string bytes(kLargestFile, '\0');
  const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  const bool bad = std::ferror(file) != 0;
  std::fclose(file);
  if (bad) return OptionsRead::kRefused;
  bytes.resize(got);
  return DecodeOptions(bytes, options) ? OptionsRead::kTaken : OptionsRead::kRefused;
}

bool LoadOptions(const std::string& fileName, PersistentOptions& options) {
  return ReadOptions(fileName, options) == OptionsRead::kTaken;
}

common::FileResult KeepRefusedOptions(const std::string& fileName, const std::string& backupName) {
  if (std::rename(fileName.c_str(), backupName.c_str()) == 0) return common::FileResult{};
  const int err = errno;
  common::FileResult r;
  r.ok = false;
  r.ioError = common::IoErrorFromErrno(err, true);
  r.message = "Cannot keep " + fileName + " as " + backupName + ": " + common::IoCauseText(err, true);
  return r;
}

common::FileResult SaveOptions(const std::string& fileName, const PersistentOptions& options) {
  return common::WriteFileAtomically(fileName, EncodeOptions(options));
}

}  // namespace exports
