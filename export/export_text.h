#pragma once
// Texture declarations for the ray tracers the designer exports to, and the
// append of one declaration to a text file.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "common/io_error.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace exports {

// Values of exportTarget.
constexpr int kExportRayce = 0;
constexpr int kExportPolyRay = 1;
constexpr int kExportPov05 = 2;
constexpr int kExportPov10 = 3;
constexpr int kExportVivid = 4;
constexpr int kExportPov37 = 5;
constexpr int kExportTargetCount = 6;
constexpr int kDefaultExportTarget = kExportPov10;

// What a see-through PolyRay texture multiplies its ambient, diffuse,
// specular and reflection by: 1 where the ray meets the surface from
// outside, 0 where it leaves it (-(N . I) / |I| is the cosine between the
// ray and the outer normal; ceil of its half is 1 for a positive cosine).
constexpr std::string_view kPolyRayFrontFaceMask = " * ceil(-(N . I) / (2 * |I|))";

// The texture name offered in the dialog is cut to this many characters.
constexpr std::size_t kTextureNameOffered = 50;

// "RAYCE", "PolyRay 1.0", "PoV 0.5", "PoV 1.0", "Vivid 2.0", "PoV 3.7";
// empty for a target outside 0..5.
std::string_view ExportTargetName(int target);

// "WLD", "PL", "DAT", "DAT", "V", "INC"; empty for a target outside 0..5.
std::string_view ExportExtension(int target);
// The same in lower case when lowerCase (SETTINGS EXTENSIONS LOWER).
std::string ExportExtension(int target, bool lowerCase);

// True for the targets whose declaration carries a texture name (the PoV
// formats and PolyRay): the exporter asks for it.
bool ExportNeedsTextureName(int target);

// The shading that shows what target makes of the export: POV-Ray 3.7's
// or PolyRay's, and the design's for the targets without a measured model.
shade::ShadingModel TargetShadingModel(int target);
// The shading the preview shows: the target's model when asTarget (the
// user's choice, else the configuration's SHADING setting), else the
// design's.
shade::ShadingModel ShadingShown(bool asTarget, int target);

// Every blank becomes "_".
void BlanksToUnderscores(std::string& s);

// Writes the declaration of texture t in the syntax of target. name is the
// texture name as typed (blanks are written as "_"); the named targets use
// it and precision (decimals; negative gives scientific notation).
// Lines end with "\n". Unknown targets write nothing, nor does a named
// target whose name TextureNameProblem refuses. With comment, the
// targets that have a comment syntax get ExportCommentLine after their
// opening empty line.
void WriteTextureDeclaration(std::ostream& out, int target, const shade::TextureParams& t, std::string_view name,
                             std::int16_t precision, float sceneIor, bool comment = false);

// The same text as a string.
std::string TextureDeclaration(int target, const shade::TextureParams& t, std::string_view name, std::int16_t precision,
                               float sceneIor, bool comment = false);

// The line that keeps the texture's exact fields in an export, so that it
// can be read back whole: "LUSTR texture" and the words ambient to
// saturation in the record's layout order, in the target's comment syntax
// ("// ..." or, for PoV 0.5, "{ ... }"), with its line end. Empty for
// RAYCE, which has no comment, and for unknown targets.
std::string ExportCommentLine(int target, const shade::TextureParams& t);

// The number of words the comment line holds: ambient to saturation.
constexpr std::size_t kCommentWords = 15;

// Opens fileName for appending (creating it when missing), writes text,
// and closes it: common::AppendToFile, which locks the file against other
// appenders. Empty text still creates the file. On failure the result
// names the file and the cause; what the file held before stays.
common::FileResult AppendTextFile(const std::string& fileName, std::string_view text);

// AppendTextFile of TextureDeclaration.
common::FileResult AppendTextureDeclaration(const std::string& fileName, int target, const shade::TextureParams& t,
                                            std::string_view name, std::int16_t precision, float sceneIor,
                                            bool comment = false);

}  // namespace exports
