#pragma once
// GLAZBAKE's command line and its PRECALC settings: camera, light and the
// field of view, with the defaults of the preview scene.
#include <ostream>
#include <string>
#include <vector>

#include "precalc/scene_size.h"
#include "precalc/vector.h"

namespace precalc {

struct CommandLine {
  bool showUsage = false;  // the old usage text: "?", "HELP" and the like
  bool showHelp = false;   // --help or -h anywhere: this program's own usage
  bool showVersion = false;
  std::string traceFileName = "TRACE.PRE";
  std::string configFileName = "LUSTR.CFG";
  bool configNamed = false;  // a -C switch named the configuration file
};

// params are the parameters after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& params);
void WriteUsage(std::ostream& out);
// The usage of --help, which names the program as it is installed.
void WriteHelp(std::ostream& out);
extern const char* const kVersionLine;

struct PrecalcSettings {
  Vector lightPos{5.0f, -5.0f, 6.0f};
  Ray camera{{0.0f, -6.0f, 1.3f}, {-0.07f, 1.0f, -0.2f}};
  float aperture = 15.0f;  // horizontal half-angle, degrees
  float aspect = 1.33333f;
  SceneSize size = kDefaultSceneSize;
  // Why the last SIZE line was not taken; empty when it was, or when there
  // was none.
  std::string sizeNote;
  // The keyword that last set the camera direction; empty for the default.
  std::string directionKeyword;
  // The direction was (0, 0, 0) before normalising; else a direction that
  // normalises to nothing was too long for a float to hold its length.
  bool zeroDirection = false;
};

// Puts the defaults in settings, overrides them from the PRECALC section of
// the configuration file (a missing file or section keeps them) and
// normalises the camera direction.
void ReadPrecalcSettings(const std::string& configFileName, PrecalcSettings& settings);

// Empty when the camera direction has screen axes; else why it has none,
// naming the setting. The direction must be normalised already.
std::string CameraProblem(const PrecalcSettings& settings);

// The note on a SIZE line not taken, if any, then the settings lines and
// the empty line after them.
void WriteSettings(const PrecalcSettings& settings, std::ostream& out);

}  // namespace precalc
