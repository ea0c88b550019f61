#include "lustr/export_dialog.h"

#include <string>

#include "common/text.h"
#include "export/export_text.h"
#include "gui/input_dialog.h"
#include "lustr/command_line.h"
#include "lustr/lustr_program.h"
#include "lustr/message_box.h"
#include "shade/shading.h"

namespace lustr {

void ExportTexture(shade::TextureParams texture, bool& lostBackground) {
  ProgramState& p = Program();
  std::string name = p.outputName;
  if (!gui::InputDialog(p.dialogRect, "Output Filename", name)) return;
  name = common::CutString(common::WithDefaultExtension(name, exports::ExportExtension(p.exportTarget)));
  // Remembered as soon as it is confirmed, even if the texture name is then
  // cancelled.
  p.outputName = common::UpperCase(name);

  // The name is remembered upper-cased and offered so next time: it must
  // find the same file, as it did on the case-blind old file system.
  name = ResolveNameCase(name);
  // The file is opened (and created when missing) before the texture name
  // is asked, so a name that cannot be written is reported at once.
  const common::FileResult opened = exports::AppendTextFile(name, "");
  if (!opened.ok) {
    if (ShowMessageBox(opened.message)) lostBackground = true;
    return;
  }
  std::string tn;
  if (exports::ExportNeedsTextureName(p.exportTarget)) {
    tn = common::CutString(p.textureName, exports::kTextureNameOffered);
    if (!gui::InputDialog(p.dialogRect, "Texture Name", tn)) return;
    p.textureName = tn;
  }
  const std::string text = exports::TextureDeclaration(p.exportTarget, texture, tn, p.precision,
                                                       shade::Shading().scene.flags.sceneIor, p.exportComment);
  if (text.empty()) return;
  const common::FileResult written = exports::AppendTextFile(name, text);
  if (!written.ok && ShowMessageBox(written.message)) lostBackground = true;
}

}  // namespace lustr
