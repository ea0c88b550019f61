#include "lustr/command_line.h"

#include "common/text.h"

namespace lustr {

namespace {

std::string FileName(const std::string& name, const char* extension) {
  return common::CutString(common::WithDefaultExtension(name, extension), kMaxFileName);
}

}  // namespace

std::int16_t ParseCommandLine(const std::vector<std::string>& args, std::string& sceneName, std::string& configName) {
  for (const std::string& raw : args) {
    std::string arg = common::UpperCase(raw);
    // "/" starts a switch as on DOS, unless the argument is a path here.
    if (!arg.empty() && (arg[0] == '-' || (arg[0] == '/' && !common::IsHostPath(raw)))) {
      arg.erase(0, 1);
      if (arg == "?" || arg == "HELP") return kCommandLineHelp;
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

}  // namespace lustr
