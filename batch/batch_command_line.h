#pragma once
// The command line of lustr-batch: the file switches, then commands with
// their arguments, run in the order given. Parsing checks every command
// and value, so a mistake anywhere stops the run before anything is
// written.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch/texture_fields.h"
#include "shade/shading.h"

namespace batch {

// One change of a `set`: a slider field of a texture, or the light colour.
struct Assignment {
  bool light = false;
  int texture = 0;  // shade::kFloorTexture or kSphereTexture
  const SliderField* field = nullptr;
  float value = 0.0f;
  std::array<std::int16_t, 3> rgb{};  // the light colour
  std::string text;                   // as typed, for messages
};

enum class CommandKind { kSet, kRender, kExport, kScene, kShow, kSave, kImport, kList };

struct Command {
  CommandKind kind = CommandKind::kShow;
  std::vector<Assignment> assignments;  // set
  std::string file;                     // render, export, scene, import
  std::vector<std::string> files;       // list
  bool dither = false;                  // render
  bool trueColour = false;
  int scale = 1;
  std::optional<shade::ShadingModel> as;  // render --as; else the shading LUSTR shows
  int target = 0;                         // export: exports::kExport...
  std::optional<std::string> name;        // export and import --name
  int index = 0;                          // import --index, from 1; 0 for none
  bool floor = false;                     // export and import --floor
  bool json = false;                      // show and list --json
};

struct BatchCommandLine {
  bool help = false;
  bool version = false;
  std::string sceneName = "TRACE.PRE";
  std::string configName = "LUSTR.CFG";
  std::string optionsName = "LUSTR.OPT";
  bool configNamed = false;
  bool optionsNamed = false;
  std::vector<Command> commands;
};

// False with a message naming the argument at fault in error.
bool ParseBatchCommandLine(const std::vector<std::string>& args, BatchCommandLine& cl, std::string& error);

// s in double quotes for a message of one line: a control character,
// a byte above 126, a quote and a backslash written as C escapes.
std::string ShownText(std::string_view s);

// A message as one line: its control characters (an argument typed into
// it may hold a line end) written as C escapes, the rest as it is.
std::string OneLine(std::string_view s);

// The export target for a number (0 to the last target) or a name
// ("rayce", "polyray", "pov05", "pov10", "vivid", "pov37"); -1 when unknown.
int ParseExportTarget(const std::string& text);
// The command-line name of a target ("pov10"); empty when unknown.
std::string ExportTargetWord(int target);

// The words of render --as and of show --json: "design", "pov37",
// "polyray".
std::string ShadingWord(shade::ShadingModel model);

}  // namespace batch
