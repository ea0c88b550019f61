// The export reader on arbitrary text, the first byte choosing the syntax:
// every declaration found has its place, a refused one says why in one
// line, and what was read comes back exactly when LUSTR exports it again
// with its comment line and reads that.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/export_reader.h"
#include "export/export_text.h"
#include "export/texture_name.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr exports::ExportFamily kFamilies[] = {exports::ExportFamily::kUnknown, exports::ExportFamily::kPov,
                                                 exports::ExportFamily::kPolyRay, exports::ExportFamily::kVivid,
                                                 exports::ExportFamily::kRayce};
  const exports::ExportFamily family = kFamilies[data[0] % 5];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<exports::ReadDeclaration> found = exports::ReadDeclarations(text, family);
  for (std::size_t i = 0; i < found.size(); ++i) {
    const exports::ReadDeclaration& d = found[i];
    fuzz::Require(d.position == static_cast<int>(i) + 1, "positions out of order");
    fuzz::Require(d.target >= 0 && d.target < exports::kExportTargetCount, "no target");
    fuzz::Require(d.mapped == d.problem.empty(), "a refusal without its reason, or a reason without a refusal");
    fuzz::Require(d.problem.find('\n') == std::string::npos, "a reason of more than one line");
    if (!d.mapped || d.target == exports::kExportRayce) continue;
    fuzz::Require(!d.fromComment || d.estimated.empty(), "exact fields named as estimated");
    // The reader takes any name a hand-edited file gives; the export only
    // identifiers of the target, so a name it refuses is exported as "T".
    const std::string name = exports::TextureNameProblem(d.target, d.name).empty() ? d.name : "T";
    const std::string again = exports::TextureDeclaration(d.target, d.texture, name, 4, 1.5f, true);
    const std::vector<exports::ReadDeclaration> back = exports::ReadDeclarations(again, exports::GuessFamily(again));
    fuzz::Require(back.size() == 1 && back[0].mapped && back[0].fromComment, "an export of it does not read back");
    fuzz::Require(back[0].texture == d.texture, "an export of it reads back other fields");
  }
  return 0;
}
