#pragma once
// Reading exported texture declarations back: the texts LUSTR writes for
// its six targets, as a person or another program may have edited them.
// A declaration that carries LUSTR's comment line gives back its exact
// fields; without it the export's mapping is inverted, and the fields the
// text does not determine are estimated and named.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shade/texture.h"

namespace exports {

// The syntaxes a file can hold; the PoV family holds PoV 0.5, 1.0 and 3.7.
enum class ExportFamily { kUnknown, kPov, kPolyRay, kVivid, kRayce };

// By the file name's extension, in any case: DAT, INC and POV are the PoV
// family, PL PolyRay, V Vivid, WLD RAYCE; anything else kUnknown.
ExportFamily FamilyOfFileName(std::string_view fileName);

// For a file of unknown extension: the family its text looks like.
ExportFamily GuessFamily(std::string_view text);

// One texture declaration found in a file.
struct ReadDeclaration {
  int target = -1;               // kExport...
  std::string name;              // as written; empty for RAYCE and Vivid
  int position = 0;              // 1 for the file's first texture declaration
  int line = 0;                  // the line it starts on, from 1
  bool mapped = false;           // false: problem says why
  std::string problem;           // one line naming the first item it cannot map
  shade::TextureParams texture;  // ambient to saturation; the shaded colour 0
  bool fromComment = false;
  // The fields the text could only estimate, by their slider names
  // ("refraction", "phong-size", ...), in the record's layout order.
  std::vector<std::string> estimated;
  // Why a comment line was set aside, or empty.
  std::string commentNote;
};

// Every texture declaration of text in the syntax of family, in file order.
// Other declarations and statements are passed over.
std::vector<ReadDeclaration> ReadDeclarations(std::string_view text, ExportFamily family);

// The one line a lustr-batch import or the library shows beside a read
// declaration: empty when every field was read exactly, else the fields
// estimated and any comment note.
std::string EstimateNote(const ReadDeclaration& d);

// The editable fields (ambient to saturation) of read, put into t; t's
// shaded colour stays.
void ApplyReadTexture(shade::TextureParams& t, const shade::TextureParams& read);

}  // namespace exports
