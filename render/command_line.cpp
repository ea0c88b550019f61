#include "render/command_line.h"

#include <filesystem>
#include <system_error>

#include "common/text.h"

namespace render {

namespace {

std::string FileName(const std::string& name, const char* extension) {
  return common::CutString(common::WithDefaultExtension(name, extension), kMaxFileName);
}

}  // namespace

std::int16_t ParseCommandLine(const std::vector<std::string>& args, std::string& sceneName,
                              std::string& configName) {
  for (const std::string& raw : args) {
    std::string arg = common::UpperCase(raw);
    if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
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

std::string ResolveNameCase(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || fs::exists(name, ec)) return name;
  const fs::path path(name);
  const fs::path dir = path.parent_path();
  const std::string wanted = common::UpperCase(path.filename().string());
  std::string best;
  fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (common::UpperCase(entry) == wanted && (best.empty() || entry < best)) best = entry;
  }
  if (best.empty()) return name;
  return dir.empty() ? best : (dir / best).string();
}

}  // namespace render
