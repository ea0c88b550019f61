#include "batch/batch_program.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "batch/batch_command_line.h"
#include "batch/library_commands.h"
#include "batch/preview_image.h"
#include "batch/texture_fields.h"
#include "colour/quantiser.h"
#include "common/config.h"
#include "common/config_lookup.h"
#include "common/file_case.h"
#include "common/file_write.h"
#include "common/io_error.h"
#include "common/png_writer.h"
#include "common/text.h"
#include "export/export_text.h"
#include "export/options_file.h"
#include "export/pov_scene.h"
#include "export/texture_name.h"
#include "platform/heap.h"
#include "precalc/precalc_settings.h"
#include "precalc/scene_file.h"
#include "shade/render_pass.h"
#include "shade/renderer_settings.h"
#include "shade/shading.h"
#include "shade/texture.h"

namespace batch {

const char* const kVersionLine = "lustr-batch 1.5";

namespace {

constexpr const char* kProgram = "lustr-batch: ";

// The four blocks, made for the size the scene file's header gives (the
// design's when it gives none: the load then refuses the file).
precalc::SceneBlocks BlocksFor(const std::string& sceneFile) {
  static std::unique_ptr<precalc::SceneStore> store;
  precalc::SceneSize size = precalc::kDefaultSceneSize;
  if (!precalc::ReadSceneSize(sceneFile, size)) size = precalc::kDefaultSceneSize;
  if (store == nullptr || !(store->blocks.size == size)) store = std::make_unique<precalc::SceneStore>(size);
  return store->blocks;
}

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

shade::TextureTable& Table() { return shade::Textures().textures; }

// What the run carries besides the textures: the options file's other
// fields and the configuration's settings.
struct RunState {
  exports::PersistentOptions options;
  std::int16_t precision = 2;
  bool transmitIsFlag = false;
  bool exportComment = false;
  bool lowerExtensions = false;
  shade::ShadingModel shown = shade::ShadingModel::kDesign;  // the shading LUSTR shows
  precalc::PrecalcSettings camera;                           // the configuration's PRECALC settings, for scene
  bool optionsRefused = false;  // the options file is there but cannot be used: kept aside before a save
};

bool HasCommand(const BatchCommandLine& cl, CommandKind kind) {
  for (const Command& c : cl.commands) {
    if (c.kind == kind) return true;
  }
  return false;
}

bool NeedsScene(const BatchCommandLine& cl) {
  for (const Command& c : cl.commands) {
    if (c.kind == CommandKind::kRender || c.kind == CommandKind::kExport || c.kind == CommandKind::kScene) {
      return true;
    }
  }
  return false;
}

// A PoV export without --name takes the remembered name, which an earlier
// export of the same run may have set: checked before anything is written,
// and refused unless it is an identifier of the target, since it lands in
// the scene text as one.
bool CheckTextureNames(const BatchCommandLine& cl, std::string remembered, std::string& error) {
  for (const Command& c : cl.commands) {
    if (c.kind != CommandKind::kExport || !exports::ExportNeedsTextureName(c.target)) continue;
    const std::string what = "export " + ExportTargetWord(c.target);
    if (c.name.has_value()) {
      remembered = *c.name;
    } else if (remembered.empty()) {
      error = what + " needs a texture name: give --name NAME (" + cl.optionsName + " remembers none)";
      return false;
    }
    const std::string name = c.name.has_value() ? *c.name : common::CutString(remembered, exports::kTextureNameOffered);
    std::string problem = exports::TextureNameProblem(c.target, name);
    if (problem.empty()) continue;
    if (name.empty()) {
      error = what + " needs a texture name: --name is empty";
    } else {
      problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(problem[0])));
      error = what + ": the texture name " + ShownText(name) + (c.name.has_value() ? "" : " from " + cl.optionsName) +
              " is refused: " + problem;
    }
    return false;
  }
  return true;
}

void ApplySet(const Command& c, const RunState& run) {
  for (const Assignment& a : c.assignments) {
    if (a.light) {
      shade::TextureParams& light = Table()[shade::kLightTexture];
      light.red = a.rgb[0];
      light.green = a.rgb[1];
      light.blue = a.rgb[2];
    } else {
      StoreSliderValue(Table()[static_cast<std::size_t>(a.texture)], *a.field, a.value, run.transmitIsFlag);
    }
  }
}

bool WriteOrSay(const common::FileResult& r, std::ostream& err) {
  if (r.ok) return true;
  err << kProgram << OneLine(r.message) << "\n";
  return false;
}

bool Render(const Command& c, const RunState& run, std::ostream& err) {
  shade::Shading().model = c.as.value_or(run.shown);
  const PreviewKind kind =
      c.trueColour ? PreviewKind::kTrueColour : (c.dither ? PreviewKind::kDithered : PreviewKind::kOptimalMap);
  std::string bytes;
  std::string why;
  // A large scene at a large scale is a picture of hundreds of megabytes;
  // without the memory for it the file is not written, and the old one stays.
  try {
    const RgbImage image = ScaleImage(RenderPreviewImage(kind), c.scale);
    if (!common::EncodeRgbPng(image.width, image.height, image.rgb.data(), bytes, why)) {
      err << kProgram << "cannot write " << c.file << ": " << why << "\n";
      return false;
    }
  } catch (const std::bad_alloc&) {
    const precalc::SceneSize size = shade::Shading().scene.blocks.size;
    err << kProgram << "cannot write " << c.file << ": not enough memory for a picture of "
        << static_cast<long>(size.columns) * c.scale << " x " << static_cast<long>(size.rows) * c.scale << " pixels\n";
    return false;
  }
  return WriteOrSay(common::WriteFileAtomically(c.file, bytes), err);
}

bool Export(const Command& c, RunState& run, std::ostream& err) {
  exports::PersistentOptions& o = run.options;
  const std::string name =
      common::CutString(common::WithDefaultExtension(c.file, exports::ExportExtension(c.target, run.lowerExtensions)));
  // As LUSTR remembers it: upper-cased, or as typed with EXTENSIONS LOWER.
  o.outputName = run.lowerExtensions ? name : common::UpperCase(name);
  std::string tn;
  if (exports::ExportNeedsTextureName(c.target)) {
    tn = c.name.has_value() ? *c.name : common::CutString(o.textureName, exports::kTextureNameOffered);
    o.textureName = tn;
  }
  const shade::TextureParams& t = Table()[c.floor ? shade::kFloorTexture : shade::kSphereTexture];
  const std::string text = exports::TextureDeclaration(c.target, t, tn, run.precision,
                                                       shade::Shading().scene.flags.sceneIor, run.exportComment);
  return WriteOrSay(exports::AppendTextFile(common::ResolveNameCase(name), text), err);
}

bool Scene(const Command& c, const RunState& run, std::ostream& err) {
  const std::string text = exports::PovPreviewScene(
      run.camera, Table()[shade::kLightTexture], Table()[shade::kFloorTexture], Table()[shade::kSphereTexture],
      shade::Shading().scene.flags.sceneIor, c.file, shade::Shading().scene.blocks.size);
  return WriteOrSay(common::WriteFileAtomically(c.file, text), err);
}

void ShowTable(std::ostream& out) {
  const shade::TextureParams& sphere = Table()[shade::kSphereTexture];
  const shade::TextureParams& floor = Table()[shade::kFloorTexture];
  out << "field          sphere   floor\n";
  for (const SliderField& f : SliderFields()) {
    std::string line(f.name);
    line.resize(12, ' ');
    std::string a = ShownValue(sphere, f);
    std::string b = ShownValue(floor, f);
    line += std::string(a.size() < 8 ? 8 - a.size() : 0, ' ') + a;
    line += std::string(b.size() < 8 ? 8 - b.size() : 0, ' ') + b;
    out << line << "\n";
  }
  const shade::TextureParams& light = Table()[shade::kLightTexture];
  out << "light       " << light.red << "," << light.green << "," << light.blue << "\n";
}

// The scene's size comes from its file's header; null when there is no
// scene file to read it from.
void ShowJson(const RunState& run, std::ostream& out, const std::string& sceneFile) {
  auto object = [&out](const shade::TextureParams& t) { out << ShownJson(t); };
  out << "{\"sphere\": ";
  object(Table()[shade::kSphereTexture]);
  out << ", \"floor\": ";
  object(Table()[shade::kFloorTexture]);
  precalc::SceneSize size;
  if (precalc::ReadSceneSize(sceneFile, size)) {
    out << ", \"size\": {\"columns\": " << size.columns << ", \"rows\": " << size.rows << "}";
  } else {
    out << ", \"size\": null";
  }
  const shade::TextureParams& light = Table()[shade::kLightTexture];
  out << ", \"light\": {\"red\": " << light.red << ", \"green\": " << light.green << ", \"blue\": " << light.blue
      << "}";
  // The shading LUSTR shows with these options and this configuration.
  out << ", \"shading\": \"" << ShadingWord(run.shown) << "\"}\n";
}

bool Save(const BatchCommandLine& cl, RunState& run, std::ostream& err) {
  exports::PersistentOptions o = run.options;
  o.textures = Table();
  // LUSTR starts every run with the link off; so does its saved file.
  o.linkMode = 0;
  o.linkTotal = 1.0f;
  const std::string file = common::ResolveNameCase(cl.optionsName);
  std::string note;
  if (run.optionsRefused) {
    // A file of a later version, or one that could not be read, is the
    // user's too: kept aside as LUSTR keeps it, or nothing is written over it.
    const std::string backup = file + ".BAK";
    if (!WriteOrSay(exports::KeepRefusedOptions(file, backup), err)) return false;
    run.optionsRefused = false;
    note = "The options file " + file + " could not be used; it is kept as " + backup + ".";
  }
  const bool saved = WriteOrSay(exports::SaveOptions(file, o), err);
  if (!note.empty()) err << kProgram << note << "\n";
  return saved;
}

// The values of the sets against the sliders of the configuration's menu,
// before anything is read or written.
bool CheckSetValues(const BatchCommandLine& cl, std::string& error) {
  for (const Command& c : cl.commands) {
    for (const Assignment& a : c.assignments) {
      if (a.light) continue;
      const std::size_t eq = a.text.find('=');
      std::string why;
      if (!SliderTakes(*a.field, a.value, a.text.substr(eq + 1), why)) {
        error = "set: " + a.text.substr(0, eq) + ": " + why;
        return false;
      }
    }
  }
  return true;
}

// Every module the run uses back to its program-start state (tests run
// the program more than once in one process).
void ResetModules() {
  common::ResetConfigState();
  colour::ResetQuantState();
  shade::ResetTextureState();
  shade::ResetShadingState();
  shade::ResetRenderPassState();
  ResetPreviewImage();
  ResetSliderRanges();
  platform::SetHeapLimit(-1);
}

int Fail(std::ostream& err, int code, const std::string& message) {
  err << kProgram << OneLine(message) << "\n";
  return code;
}

}  // namespace

std::string UsageText() {
  return "Usage: lustr-batch [-Tscene[.PRE]] [-Cconfig[.CFG]] [-Ooptions[.OPT]] COMMAND [ARGS] [COMMAND [ARGS] ...]\n"
         "LUSTR's textures, preview and exports from the command line; commands run in the order given.\n"
         "\n"
         "  set FIELD=VALUE ...     change a texture: sphere.NAME or floor.NAME, NAME one of\n"
         "                          ambient diffuse phong phong-size red green blue hue lightness\n"
         "                          saturation alpha reflection brilliance transmit refraction\n"
         "                          (case, - and _ aside; the floor has no alpha), the value as the\n"
         "                          slider shows it; or light=R,G,B (0 to 255)\n"
         "  render OUT.png [--dither] [--scale N] [--true-colour] [--as pov37|polyray|design]\n"
         "                          the preview at the scene's size as LUSTR shows it (the dither\n"
         "                          as without a PREVIEWRECT), N times larger; --as shades it as\n"
         "                          POV-Ray 3.7 or PolyRay renders the export, or as designed,\n"
         "                          whatever LUSTR's own choice\n"
         "  export TARGET FILE [--name NAME] [--floor]\n"
         "                          append the sphere's (or the floor's) texture to FILE; TARGET is\n"
         "                          rayce, polyray, pov05, pov10, vivid, pov37 or its number\n"
         "  scene pov37 FILE        the preview scene for POV-Ray 3.7, camera and light as GLAZBAKE's\n"
         "  show [--json]           both textures and the light (--json: and the shading shown)\n"
         "  save                    write the options file with the textures as changed\n"
         "  import FILE [--name NAME | --index K] [--floor]\n"
         "                          set the sphere's (or the floor's) texture from a declaration of\n"
         "                          an export file: the one named NAME, the Kth, or the last one\n"
         "  list FILE ... [--json]  the texture declarations of export files\n"
         "\n"
         "Files default to TRACE.PRE, LUSTR.CFG and LUSTR.OPT in the working directory; without a\n"
         "LUSTR.CFG there, the installed one is read.\n"
         "Exit codes: 0 done, 1 a file could not be written, 2 a bad command line, or an import whose\n"
         "declaration is not there or cannot be read into the sliders, 3 the scene, a named\n"
         "configuration or an export file to import or list could not be read, or the\n"
         "configuration's camera has no screen axes.\n";
}

int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  BatchCommandLine cl;
  std::string error;
  if (!ParseBatchCommandLine(args, cl, error)) {
    return Fail(err, kExitUsage, error + " (lustr-batch --help lists the commands)");
  }
  if (cl.help) {
    out << UsageText();
    return kExitOk;
  }
  if (cl.version) {
    out << kVersionLine << "\n";
    return kExitOk;
  }

  ResetModules();
  RunState run;

  const std::string configFile = common::ChooseConfigFile(cl.configName, cl.configNamed);
  if (cl.configNamed && !IsFile(configFile)) {
    return Fail(err, kExitReadFailed, "cannot read the configuration " + cl.configName);
  }
  ReadSliderRanges(configFile);
  if (!CheckSetValues(cl, error)) return Fail(err, kExitUsage, error + " (lustr-batch --help lists the commands)");
  // The options file first, then the configuration's settings, whose light
  // colour wins: LUSTR's order.
  const std::string optionsFile = common::ResolveNameCase(cl.optionsName);
  run.options.textures = Table();
  const exports::OptionsRead read = exports::ReadOptions(optionsFile, run.options);
  run.optionsRefused = read == exports::OptionsRead::kRefused;
  if (read == exports::OptionsRead::kTaken) {
    Table()[shade::kFloorTexture] = run.options.textures[shade::kFloorTexture];
    Table()[shade::kSphereTexture] = run.options.textures[shade::kSphereTexture];
    Table()[shade::kLightTexture] = run.options.textures[shade::kLightTexture];
  } else if (Exists(optionsFile)) {
    err << kProgram << cl.optionsName << " is not an options file LUSTR can read; the start-up textures are used\n";
  } else if (cl.optionsNamed) {
    // A missing LUSTR.OPT is the first run; a missing file named with -O is
    // more likely a typing mistake, which would look like lost textures.
    err << kProgram << "the options file " << cl.optionsName << " does not exist; the start-up textures are used"
        << (HasCommand(cl, CommandKind::kSave) ? " (save creates it)" : "") << "\n";
  }
  shade::RendererSettings settings;
  shade::ReadRendererSettings(configFile, Table()[shade::kLightTexture], settings, stderr);
  // The shading LUSTR would show: the choice kept in the options file, else
  // the configuration's setting, for the options' export target.
  run.shown =
      exports::ShadingShown(run.options.shadingTarget.value_or(settings.shadingTarget), run.options.exportTarget);
  run.precision = settings.precision;
  run.transmitIsFlag = settings.transmitIsFlag;
  run.exportComment = settings.exportComment;
  run.lowerExtensions = settings.lowerExtensions;

  if (!CheckTextureNames(cl, run.options.textureName, error)) return Fail(err, kExitUsage, error);
  if (HasCommand(cl, CommandKind::kScene)) {
    // The camera of the scene is GLAZBAKE's, from the same configuration.
    precalc::ReadPrecalcSettings(configFile, run.camera);
    const std::string problem = precalc::CameraProblem(run.camera);
    if (!problem.empty()) return Fail(err, kExitReadFailed, "scene: " + problem);
  }

  if (NeedsScene(cl)) {
    const std::string sceneFile = common::ResolveNameCase(cl.sceneName);
    shade::ShadingScene& scene = shade::Shading().scene;
    scene.blocks = BlocksFor(sceneFile);
    if (!precalc::LoadScene(sceneFile, scene.blocks, scene.flags)) {
      return Fail(err, kExitReadFailed, "cannot load scene " + cl.sceneName);
    }
  }

  for (const Command& c : cl.commands) {
    switch (c.kind) {
      case CommandKind::kSet:
        ApplySet(c, run);
        break;
      case CommandKind::kRender:
        if (!Render(c, run, err)) return kExitWriteFailed;
        break;
      case CommandKind::kExport:
        if (!Export(c, run, err)) return kExitWriteFailed;
        break;
      case CommandKind::kScene:
        if (!Scene(c, run, err)) return kExitWriteFailed;
        break;
      case CommandKind::kShow:
        if (c.json) {
          ShowJson(run, out, common::ResolveNameCase(cl.sceneName));
        } else {
          ShowTable(out);
        }
        break;
      case CommandKind::kSave:
        if (!Save(cl, run, err)) return kExitWriteFailed;
        break;
      case CommandKind::kImport:
        if (const int code = ImportTexture(c, run.transmitIsFlag, err); code != kExitOk) return code;
        break;
      case CommandKind::kList:
        if (const int code = ListDeclarations(c, out); code != kExitOk) {
          out.flush();
          return code;
        }
        break;
    }
  }
  out.flush();
  return kExitOk;
}

}  // namespace batch
