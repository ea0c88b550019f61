#pragma once
// The options file "LUSTR.OPT": the three textures, the slider link, the
// export target and the two names the exporter remembers, kept from one run
// to the next.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/io_error.h"
#include "export/export_text.h"
#include "shade/texture.h"

namespace exports {

constexpr const char* kOptionsFileName = "LUSTR.OPT";
constexpr std::int16_t kOptionsVersion = 256;

// The values the file carries. The main program copies its own state in
// before SaveOptions and out after LoadOptions.
struct PersistentOptions {
  shade::TextureTable textures = shade::StartupTextures();  // entries 1..3 are stored
  float linkTotal = 1.0f;
  std::uint8_t linkMode = 0;
  std::uint8_t exportTarget = kDefaultExportTarget;
  std::string textureName;      // at most 255 characters
  std::string outputName;       // at most 255 characters
  bool trueColourView = false;  // after the design's fields, which its reader stops at
  // The shading the user last chose (true: as the export target renders),
  // when one was chosen; also after the design's fields.
  std::optional<bool> shadingTarget;
  friend bool operator==(const PersistentOptions&, const PersistentOptions&) = default;
};

// The bytes of the file for options (names cut to 255 characters), the
// view and the shading choice, when there are any, after the old program's
// fields.
std::string EncodeOptions(const PersistentOptions& options);

// Decodes a whole file. False, options untouched, when the magic is wrong,
// the version is above 256, a name length is above 255 or the bytes end
// before the last field; textures[0] is never changed.
bool DecodeOptions(std::string_view bytes, PersistentOptions& options);

// Reads fileName into options when it is there and sound; otherwise options
// stay as they were. True when the file was taken.
bool LoadOptions(const std::string& fileName, PersistentOptions& options);

// What reading the options file found: a file taken, nothing there (or a
// directory or a loop of links, which no save replaces), or a file that is
// there but cannot be used (a version not known, a damaged or unreadable
// file, a FIFO or a device) and that a save must not overwrite unasked.
enum class OptionsRead { kTaken, kMissing, kRefused };
OptionsRead ReadOptions(const std::string& fileName, PersistentOptions& options);

// Moves a refused options file aside to backupName (an older backup is
// replaced; a link is moved as the link), so that the save that follows
// does not destroy it. The result names both files and the cause when it
// cannot.
common::FileResult KeepRefusedOptions(const std::string& fileName, const std::string& backupName);

// Writes the file through a temporary renamed over the old one, so a failed
// save leaves the previous file intact; the result names the cause.
common::FileResult SaveOptions(const std::string& fileName, const PersistentOptions& options);

}  // namespace exports
