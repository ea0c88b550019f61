/*
 * Turns the program's parameters into file names and switches, reads camera, light and preview
 * size from a configuration file, and prints them. ParseCommandLine yields the configuration name
 * that ReadPrecalcSettings opens; that function starts from the defaults, overrides them line by
 * line and normalises the camera direction last. CameraProblem judges that normalised direction,
 * so it has to run afterwards. The position in the configuration is held by the common functions,
 * not by an object passed around here, so the order of the calls decides which field each one
 * gets.
 */
#include "precalc/precalc_settings.h"

#include <charconv>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "common/config.h"
#include "common/file_case.h"
#include "common/format.h"
#include "common/text.h"
#include "precalc/scene_file.h"

namespace precalc {

namespace {

// The words are in capitals because the caller upper-cases the parameter first. The whole
// parameter has to match, so HELP.PRE is still a file name.
bool IsHelp(const std::string& p) {
  for (const char* h : {"?", "/?", "-?", "HELP", "/HELP", "-HELP"}) {
    if (p == h) {
      return true;
    }
  }
  return false;
}

// Separate statements fix the order x, y, z in which the fields are taken from the current line.
Vector ReadVector() {
  Vector v;
  v.x = common::GetReal();
  v.y = common::GetReal();
  v.z = common::GetReal();
  return v;
}

bool Finite(const Vector& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The comparison is exact. A NaN component makes it false, which is why CameraProblem asks Finite
// as well.
bool Zero(const Vector& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// A side of the preview: a plain decimal whole number.
bool ParseSide(const std::string& field, int& side) {
  // Nine characters at most keep the value within an int: 999999999 is below 2147483647.
  if (field.empty() || field.size() > 9) return false;
  const char* end = field.data() + field.size();
  const std::from_chars_result r = std::from_chars(field.data(), end, side);
  // The whole field must be used up: 12x stops at the x and is refused. A leading minus does
  // parse; the range check in ReadSize refuses it.
  return r.ec == std::errc() && r.ptr == end;
}

// The rest of a SIZE line: columns and rows, and nothing after them. text
// gets the line as read, for the note when it is not taken.
bool ReadSize(SceneSize& size, std::string& text) {
  const std::string columns = common::GetWord();
  const std::string rows = common::GetWord();
  const std::string extra = common::GetWord();
  text = "SIZE";
  for (const std::string* field : {&columns, &rows, &extra}) {
    if (!field->empty()) text += " " + *field;
  }
  // Parsed into a local, so a line refused at its second field leaves size alone.
  SceneSize read;
  if (!extra.empty() || !ParseSide(columns, read.columns) || !ParseSide(rows, read.rows) || !IsValidSceneSize(read)) {
    return false;
  }
  size = read;
  return true;
}

std::string SizeNote(const std::string& line) {
  return "Invalid preview size <" + line + ">: the default " + std::to_string(kDefaultSceneSize.columns) + " x " +
         std::to_string(kDefaultSceneSize.rows) + " is used (columns and rows from " + std::to_string(kMinSceneSide) +
         " to " + std::to_string(kMaxSceneSide) + ", at most " + std::to_string(kMaxScenePixels) + " pixels).";
}

std::string Triple(const Vector& v) {
  return common::FormatFixed(v.x, 7, 2) + common::FormatFixed(v.y, 7, 2) + common::FormatFixed(v.z, 7, 2);
}

}  // namespace

const char* const kVersionLine = "glazbake 1.0 (LUSTR 1.5)";

CommandLine ParseCommandLine(const std::vector<std::string>& params) {
  CommandLine cl;
  // Before anything is read or asked, wherever they stand.
  for (const std::string& p : params) {
    if (p == "--help" || p == "-h") {
      cl.showHelp = true;
      return cl;
    }
    if (p == "--version") {
      cl.showVersion = true;
      return cl;
    }
  }
  if (params.empty()) {
    return cl;
  }
  // Upper-cased so that help words and the switch match in either case; a scene name given first
  // is changed with them.
  cl.traceFileName = common::CutString(common::UpperCase(params[0]));
  if (IsHelp(cl.traceFileName)) {
    cl.showUsage = true;
    return cl;
  }
  // A reference, not a copy: it changes when traceFileName does. For an empty parameter first[0]
  // is the terminating null character, so that is no switch.
  const std::string& first = cl.traceFileName;
  // "/" starts a switch as on DOS, unless the parameter is a path here.
  const bool isSwitch = first[0] == '-' || (first[0] == '/' && !common::IsHostPath(params[0]));
  if (first.size() >= 2 && isSwitch && common::UpCaseChar(first[1]) == 'C') {
    // Must come before traceFileName is assigned below, since first refers to that string. From
    // -Cmenu this takes MENU, which gets its CFG extension further down.
    cl.configFileName = first.substr(2);
    cl.configNamed = true;
    cl.traceFileName = params.size() >= 2 ? common::CutString(params[1]) : std::string("TRACE.PRE");
  }
  cl.traceFileName = common::CutString(common::WithDefaultExtension(cl.traceFileName, "PRE"));
  cl.configFileName = common::CutString(common::WithDefaultExtension(cl.configFileName, "CFG"));
  return cl;
}

void WriteUsage(std::ostream& out) {
  out << "      Usage : GLAZ [ -Cmenu[.CFG] ] [ tracefile[.PRE] ]\n"
         "              This program creates the precalculated data files that\n"
         "              LUSTR uses to render the Image.\n"
         "              The default filename is TRACE.PRE.\n"
         "              If the precalc settings are not in LUSTR.CFG you can specify\n"
         "              the name of the CFG file by using the -C switch.\n";
}

void WriteHelp(std::ostream& out) {
  out << "Usage: glazbake [-Cconfig[.CFG]] [scene[.PRE]]\n"
         "Traces the preview scene of LUSTR once (a sphere on a floor, one light) and\n"
         "writes the scene file LUSTR shades its preview from (default TRACE.PRE; a\n"
         "name without extension gets .PRE). The camera and the light come from the\n"
         "PRECALC section of the configuration (default LUSTR.CFG: the one in the\n"
         "working directory, else the shipped one). Then it asks \"Refraction ?\" for\n"
         "the sphere's index of refraction; 0 aborts.\n"
         "  -Cconfig     read the PRECALC settings from config (first argument only)\n"
         "  --help, -h   print this text and exit\n"
         "  --version    print the version and exit\n"
         "Example: echo 1.5 | glazbake glass    (GLASS.PRE, a glass sphere)\n"
         "Exit codes: 0 done, 1 not enough memory, 3 aborted, 4 a camera without screen\n"
         "axes, 106 an answer that is not a usable number, else the I/O error number of\n"
         "a scene file that could not be written.\n";
}

// Keywords not listed here are passed over, and when one is repeated the later line wins.
void ReadPrecalcSettings(const std::string& configFileName, PrecalcSettings& settings) {
  settings = PrecalcSettings{};
  if (common::OpenConfig(configFileName)) {
    if (common::FindSection("PRECALC")) {
      common::NextConfigLine();
      while (!common::EndOfSection()) {
        const std::string keyword = common::GetWord();
        if (keyword == "LIGHTPOS") {
          settings.lightPos = ReadVector();
        } else if (keyword == "CAMERAPOS") {
          settings.camera.origin = ReadVector();
        } else if (keyword == "CAMERAAT") {
          // Measured from the camera position as it stands on this line.
          const Vector at = ReadVector();
          const Vector& from = settings.camera.origin;
          // With the camera at (0, -6, 1.3) and the point (0, 0, 0) the direction is (0, 6, -1.3).
          // A CAMERAPOS line further down moves the camera but leaves this direction as it is.
          settings.camera.dir = Vector{static_cast<float>(static_cast<long double>(at.x) - from.x),
                                       static_cast<float>(static_cast<long double>(at.y) - from.y),
                                       static_cast<float>(static_cast<long double>(at.z) - from.z)};
          settings.directionKeyword = keyword;
        } else if (keyword == "CAMERADIR") {
          settings.camera.dir = ReadVector();
          settings.directionKeyword = keyword;
        } else if (keyword == "APERTURE") {
          settings.aperture = common::GetReal();
        } else if (keyword == "ASPECT") {
          settings.aspect = common::GetReal();
        } else if (keyword == "SIZE") {
          std::string text;
          // Cleared first, so a good SIZE line drops the note left by an earlier bad one.
          settings.sizeNote.clear();
          if (!ReadSize(settings.size, text)) {
            // ReadSize leaves the size alone on failure, so it is reset here; otherwise the size
            // of an earlier good line would stay while the note speaks of the default.
            settings.size = kDefaultSceneSize;
            settings.sizeNote = SizeNote(text);
          }
        }
        common::NextConfigLine();
      }
    }
    common::CloseConfig();
  }
  // Has to be taken before normalising, which turns a zero direction into NaN and so hides the
  // difference from one that was too long. Both steps also run when no configuration was opened,
  // because the default direction is not of unit length.
  settings.zeroDirection = Zero(settings.camera.dir);
  VecNormalize(settings.camera.dir);
}

std::string CameraProblem(const PrecalcSettings& settings) {
  const bool at = settings.directionKeyword == "CAMERAAT";
  const Vector& dir = settings.camera.dir;
  // A zero direction normalises to NaN; one too long for a float to hold
  // its length normalises to zero or NaN.
  if (!Finite(dir) || Zero(dir)) {
    if (settings.zeroDirection) {
      return at ? "Invalid camera setting: the CAMERAAT point is the camera position."
                : "Invalid camera setting: CAMERADIR gives no direction.";
    }
    return at ? "Invalid camera setting: the CAMERAAT point is too far from the camera position."
              : "Invalid camera setting: CAMERADIR is too long.";
  }
  // The screen's horizontal is at right angles to the direction; looking
  // straight up or down there is none.
  Vector right{dir.y, -dir.x, 0.0f};
  // For the direction (0.6, 0.8, 0) this vector is (0.8, -0.6, 0), and their product is 0.48 -
  // 0.48 = 0. For (0, 0, -1) it is the zero vector, which cannot be normalised.
  VecNormalize(right);
  if (!Finite(right) || Zero(right)) {
    return at ? "Invalid camera setting: the CAMERAAT point lies straight above or below the camera."
              : "Invalid camera setting: CAMERADIR points straight up or down.";
  }
  return std::string();
}

void WriteSettings(const PrecalcSettings& settings, std::ostream& out) {
  if (!settings.sizeNote.empty()) {
    out << settings.sizeNote << '\n';
  }
  out << "Light Position     : " << Triple(settings.lightPos) << '\n';
  out << "Camera Position    : " << Triple(settings.camera.origin) << '\n';
  // The normalised direction, so the figures can differ from those in the configuration: the
  // default (-0.07, 1, -0.2) has length 1.022 and shows as -0.07, 0.98, -0.20.
  out << "Camera Direction   : " << Triple(settings.camera.dir) << '\n';
  out << "Camera Aperture    : " << common::FormatFixed(settings.aperture, 4, 1) << " degrees\n";
  out << "Aspect Ratio       : " << common::FormatFixed(settings.aspect, 6, 4) << '\n';
  // These are the largest indices, as in the scene file, not the counts: the default 101 x 67
  // shows as 100x66.
  out << "Preview Size       : " << settings.size.LastColumn() << 'x' << settings.size.LastRow() << '\n';
  out << '\n';
}

}  // namespace precalc
