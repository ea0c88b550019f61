/*
 * Reads the program's arguments into a scene name and a menu file name, and finds the files that
 * those upper-cased names stand for. ParseCommandLine changes a name just where an argument gives
 * one, the last one winning, so the caller sets the defaults first. ResolveNameCase is a separate
 * step after it and hands back the name it was given when nothing matches.
 */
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
    // A leading slash marks a switch too, so an absolute path has to follow -T or -C: /home/a.pre
    // alone is read as switch H and refused.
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
  // Names reach us upper-cased, as the old file system took them; here
  // every part of the path is looked up without regard to case, so that
  // -T/home/me/scenes/glass.pre still finds its directories and file.
  fs::path resolved;
  for (const fs::path& part : fs::path(name)) {
    const fs::path next = resolved / part;
    // The root, . and .. are taken as they stand, because a directory listing does not contain
    // them.
    if (part == part.root_directory() || part == "." || part == ".." || fs::exists(next, ec)) {
      resolved = next;
      continue;
    }
    const std::string wanted = common::UpperCase(part.string());
    std::string best;
    fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string entry = it->path().filename().string();
      // If Glass.pre and GLASS.PRE both match, the lower in byte order (GLASS.PRE) wins, so the
      // answer does not depend on the order of the listing.
      if (common::UpperCase(entry) == wanted && (best.empty() || entry < best)) best = entry;
    }
    if (best.empty()) return name;
    resolved /= best;
  }
  return resolved.string();
}

}  // namespace render
