/*
 * Turns the program's arguments into file names, option flags and usage text. TakeLongOptions has
 * to run before ParseCommandLine, because the parser strips a single dash: "--help" would become
 * "-HELP" there and be answered as a bad switch. What the first function leaves in the vector is
 * the input of the second, while HelpText depends on neither and only builds a string.
 */
#include "lustr/command_line.h"

#include "common/text.h"

namespace lustr {

namespace {

// The cut comes after the extension is added, so the limit of kMaxFileName holds for the whole
// name.
std::string FileName(const std::string& name, const char* extension) {
  return common::CutString(common::WithDefaultExtension(name, extension), kMaxFileName);
}

}  // namespace

std::int16_t ParseCommandLine(const std::vector<std::string>& args, std::string& sceneName, std::string& configName) {
  for (const std::string& raw : args) {
    // "-tball" becomes "-TBALL", then 'T' and "BALL", which names the scene BALL.PRE. The raw
    // spelling is kept because the path test below needs it.
    std::string arg = common::UpperCase(raw);
    // "/" starts a switch as on DOS, unless the argument is a path here.
    if (!arg.empty() && (arg[0] == '-' || (arg[0] == '/' && !common::IsHostPath(raw)))) {
      arg.erase(0, 1);
      // Whole words come before the single letter, as "-HELP" would otherwise be read as the
      // unknown switch H.
      if (arg == "?" || arg == "HELP") return kCommandLineHelp;
      // A lone "-" ends here, before arg[0] is taken as the switch letter.
      if (arg.empty()) return kCommandLineBadSwitch;
      const char which = arg[0];
      arg.erase(0, 1);
      if (which == 'T') {
        sceneName = FileName(arg, "PRE");
      } else if (which == 'C') {
        configName = FileName(arg, "CFG");
      } else {
        return kCommandLineBadSwitch;
      }
    } else if (arg == "HELP" || arg == "?") {
      return kCommandLineHelp;
    } else {
      sceneName = FileName(arg, "PRE");
    }
  }
  return kCommandLineOk;
}

const char* const kVersionLine = "lustr 1.5";

LongOptions TakeLongOptions(std::vector<std::string>& args) {
  LongOptions o;
  std::vector<std::string> rest;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--user-folder") {
      o.userFolder = true;
    } else {
      rest.push_back(a);
    }
  }
  // Replaced only after the loop, which is still reading args until then.
  args = std::move(rest);
  return o;
}

std::string HelpText(const std::string& shippedDir, const std::string& userFolder) {
  std::string s =
      "Usage: lustr [-Tscene[.PRE]] [-Cconfig[.CFG]] [scene[.PRE]]\n"
      "LUSTR designs the textures of a sphere and a floor on a preview shaded from\n"
      "a scene file that glazbake traced, and appends the texture being edited (the\n"
      "sphere's or the floor's) to a file for a ray tracer.\n"
      "  -Tscene        the scene file (default TRACE.PRE); make one with glazbake:\n"
      "                 echo 1.5 | glazbake TRACE.PRE   (1.5: the sphere's index)\n"
      "  -Cconfig       the menus, the screen mode and the settings (default LUSTR.CFG)\n"
      "  --user-folder  run in a folder of your own, made on the first start (the\n"
      "                 desktop entry starts LUSTR so): ";
  s += userFolder.empty() ? std::string("$XDG_DATA_HOME/lustr") : userFolder;
  s += "\n"
       "  --help, -h     print this text and exit\n"
       "  --version      print the version and exit\n"
       "Without a TRACE.PRE or a LUSTR.CFG in the working directory LUSTR uses the\n"
       "shipped ones";
  s += shippedDir.empty() ? std::string(" (share/lustr beside the program)") : " in " + shippedDir;
  s += ".\n"
       "The options (LUSTR.OPT) and the exports are written in the working directory.\n";
  return s;
}

}  // namespace lustr
