#include "lustr/export_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>

#include "common/file_open.h"
#include "common/file_write.h"
#include "common/text.h"
#include "export/export_text.h"
#include "export/texture_name.h"
#include "gui/font.h"
#include "gui/input_dialog.h"
#include "gui/widgets.h"
#include "lustr/command_line.h"
#include "lustr/lustr_program.h"
#include "lustr/message_box.h"
#include "shade/shading.h"

namespace lustr {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether the text can be appended to fileName, creating nothing: an
// existing file must open for appending, a new one needs its directory.
common::FileResult CheckAppendable(const std::string& fileName) {
  int err = 0;
  const int fd = common::OpenRegularFile(fileName, O_WRONLY | O_APPEND, err);
  if (fd >= 0) {
    close(fd);
    return {};
  }
  if (err != ENOENT) return common::WriteFailure(fileName, err);
  return common::CheckWritableName(fileName);
}

// Tells in the status line of the main menu what the export appended where.
void ShowExported(int target, const std::string& file, bool floor) {
  ProgramState& p = Program();
  if (p.mainMenu == nullptr) return;
  auto* line = dynamic_cast<gui::Label*>(p.mainMenu->FindById(ids::kStatusLine));
  if (line == nullptr) return;
  const int width = line->bounds.x2 - line->bounds.x1 + 1 - 4 * line->frameWidth;
  line->SetCaption(ExportedLine(target, file, floor, width));
}

}  // namespace

std::string OfferedOutputName(const std::string& remembered, int target, bool lowerExtensions) {
  int dot = 0;
  if (!common::FindExtensionDot(remembered, dot)) return remembered;
  // dot is the 1-based place of the extension's dot.
  const std::string ext = Lower(remembered.substr(static_cast<std::size_t>(dot)));
  const std::string wanted = exports::ExportExtension(target, lowerExtensions);
  if (ext == Lower(wanted)) return remembered;
  for (int t = 0; t < exports::kExportTargetCount; ++t) {
    if (ext == Lower(std::string(exports::ExportExtension(t)))) {
      return remembered.substr(0, static_cast<std::size_t>(dot)) + wanted;
    }
  }
  return remembered;
}

std::string OutputNameTitle(int target, bool lowerExtensions, int width) {
  const std::string name(exports::ExportTargetName(target));
  const std::string ext = exports::ExportExtension(target, lowerExtensions);
  for (const std::string& title : {"Output Filename (" + name + ", ." + ext + ")", name + " file (." + ext + ")"}) {
    if (gui::FontTextWidth(title) <= width) return title;
  }
  return "Output Filename";
}

std::string ExportedLine(int target, const std::string& file, bool floor, int width) {
  const std::string what = floor ? "Floor" : "Sphere";
  const std::string targetName(exports::ExportTargetName(target));
  const std::string full = what + " as " + targetName + " in " + file;
  if (gui::FontTextWidth(full) <= width) return full;
  // The short form, then the file name cut at its front.
  const std::string start = what + ": " + targetName + ", ";
  std::string shown = file;
  for (std::size_t cut = 1; cut < file.size() && gui::FontTextWidth(start + shown) > width; ++cut) {
    shown = "..." + file.substr(cut);
  }
  return start + shown;
}

void ExportTexture(shade::TextureParams texture, bool& lostBackground) {
  ProgramState& p = Program();
  const bool floor = p.activeTexture == shade::kFloorTexture;
  std::string name = OfferedOutputName(p.outputName, p.exportTarget, p.lowerExtensions);
  // The title's room: the dialog inside its bevel, less the margins.
  const int titleWidth = p.dialogRect.x2 - p.dialogRect.x1 - 1 - 24;
  if (!gui::InputDialog(p.dialogRect, OutputNameTitle(p.exportTarget, p.lowerExtensions, titleWidth), name)) return;
  name = common::CutString(
      common::WithDefaultExtension(name, exports::ExportExtension(p.exportTarget, p.lowerExtensions)));
  // Remembered as soon as it is confirmed, even if the texture name is then
  // cancelled; upper-cased as on the old system unless the extensions are
  // asked for in lower case, where the name stays as typed.
  p.outputName = p.lowerExtensions ? name : common::UpperCase(name);

  // The remembered name must find the same file, as it did on the
  // case-blind old file system.
  name = ResolveNameCase(name);
  // A name that cannot be written is reported at once, before the texture
  // name is asked, without creating the file.
  const common::FileResult usable = CheckAppendable(name);
  if (!usable.ok) {
    if (ShowMessageBox(usable.message)) lostBackground = true;
    return;
  }
  std::string tn;
  if (exports::ExportNeedsTextureName(p.exportTarget)) {
    tn = common::CutString(p.textureName, exports::kTextureNameOffered);
    // The name lands in the scene text as an identifier: anything else
    // would be read as scene text of its own, so the dialog refuses it.
    const int target = p.exportTarget;
    const gui::InputCheck identifier = [target](const std::string& typed) {
      return exports::TextureNameProblem(target, typed);
    };
    if (!gui::InputDialog(p.dialogRect, "Texture Name", tn, identifier)) return;
    p.textureName = tn;
  }
  const std::string text = exports::TextureDeclaration(p.exportTarget, texture, tn, p.precision,
                                                       shade::Shading().scene.flags.sceneIor, p.exportComment);
  if (text.empty()) return;
  const common::FileResult written = exports::AppendTextFile(name, text);
  if (!written.ok) {
    if (ShowMessageBox(written.message)) lostBackground = true;
    return;
  }
  ShowExported(p.exportTarget, name, floor);
}

}  // namespace lustr
