// What the export dialog offers and says: the remembered name with the
// target's extension, the title and the status line.
#include "lustr/export_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "export/export_text.h"
#include "gui/font.h"

namespace {

// One row of the table: the first three fields are passed to lustr::OfferedOutputName in this
// order, and the last is the name it must return.
struct OfferCase {
  std::string remembered;
  int target;
  // Sets the case of a swapped-in extension only; the stem keeps its own, so GLASS.INC with true
  // becomes GLASS.pl.
  bool lower;
  std::string offered;
};

class OfferedOutputName : public testing::TestWithParam<OfferCase> {};

// Runs once per row and compares whole strings, so a change to the stem or the directory part
// fails as well.
TEST_P(OfferedOutputName, SwapsOnlyAnotherTargetsExtension) {
  const OfferCase& c = GetParam();
  EXPECT_EQ(lustr::OfferedOutputName(c.remembered, c.target, c.lower), c.offered);
}

INSTANTIATE_TEST_SUITE_P(Names, OfferedOutputName,
                         testing::Values(OfferCase{"GLASS.INC", exports::kExportPolyRay, false, "GLASS.PL"},
                                         OfferCase{"GLASS.INC", exports::kExportPolyRay, true, "GLASS.pl"},
                                         OfferCase{"glass.inc", exports::kExportVivid, true, "glass.v"},
                                         OfferCase{"GLASS.WLD", exports::kExportPov37, false, "GLASS.INC"},
                                         // The target's own extension, in either case, stays as it is.
                                         OfferCase{"glass.DAT", exports::kExportPov05, true, "glass.DAT"},
                                         OfferCase{"GLASS.DAT", exports::kExportPov10, false, "GLASS.DAT"},
                                         // Extensions of no target, and no extension, stay.
                                         OfferCase{"NOTES.TXT", exports::kExportPov37, false, "NOTES.TXT"},
                                         OfferCase{"GLASS", exports::kExportPov37, false, "GLASS"},
                                         OfferCase{"", exports::kExportPov37, false, ""},
                                         // The dot of a directory is no extension.
                                         OfferCase{"OUT.V/GLASS", exports::kExportPov37, false, "OUT.V/GLASS"}));

// Steps the width down through three forms of the title: the full one, a shorter one that still
// has target and extension, and the bare words.
TEST(OutputNameTitle, NamesTheTargetAndItsExtensionAsFarAsItFits) {
  gui::ResetFontState();
  const std::string full = "Output Filename (PoV 3.7, .INC)";
  // Measured rather than written as a number, so the limit follows the font. A title exactly this
  // wide must still fit, and one unit less must give the next form.
  const int fullWidth = gui::FontTextWidth(full);
  EXPECT_EQ(lustr::OutputNameTitle(exports::kExportPov37, false, fullWidth), full);
  EXPECT_EQ(lustr::OutputNameTitle(exports::kExportPolyRay, true, 10000), "Output Filename (PolyRay 1.0, .pl)");
  EXPECT_EQ(lustr::OutputNameTitle(exports::kExportPov37, false, fullWidth - 1), "PoV 3.7 file (.INC)");
  // The shortest form has nothing left to drop, so it comes back even for a width as small as 10.
  EXPECT_EQ(lustr::OutputNameTitle(exports::kExportPov37, false, 10), "Output Filename");
}

// The bool argument picks the texture named in the line: false gives Sphere, true gives Floor.
TEST(ExportedLine, ShortensToFitCuttingTheFileNameAtItsFront) {
  gui::ResetFontState();
  EXPECT_EQ(lustr::ExportedLine(exports::kExportPov37, "glass.inc", false, 10000), "Sphere as PoV 3.7 in glass.inc");
  EXPECT_EQ(lustr::ExportedLine(exports::kExportVivid, "v.V", true, 10000), "Floor as Vivid 2.0 in v.V");
  // Just too narrow for the long form: the short one.
  const int shortWidth = gui::FontTextWidth("Sphere as PoV 3.7 in glass.inc") - 1;
  EXPECT_EQ(lustr::ExportedLine(exports::kExportPov37, "glass.inc", false, shortWidth), "Sphere: PoV 3.7, glass.inc");
  // Same limit as the line before, but Floor takes less room than Sphere, so the long form still
  // fits.
  EXPECT_EQ(lustr::ExportedLine(exports::kExportPov37, "glass.inc", true, shortWidth), "Floor as PoV 3.7 in glass.inc");
  const std::string file = "textures/glass/very/long/name/glass.inc";
  // The width of the expected result itself: the dots replace textures/glass/very/ and the end of
  // the path, with the file name, survives.
  const int width = gui::FontTextWidth("Sphere: PoV 3.7, ...long/name/glass.inc");
  const std::string cut = lustr::ExportedLine(exports::kExportPov37, file, false, width);
  EXPECT_EQ(cut, "Sphere: PoV 3.7, ...long/name/glass.inc");
  EXPECT_LE(gui::FontTextWidth(cut), width);
}

}  // namespace
