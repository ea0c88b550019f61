#include "common/file_case.h"

#include <filesystem>
#include <system_error>

#include "common/text.h"

namespace common {

std::string ResolveNameCase(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty() || fs::exists(name, ec)) return name;
  // Names reach us upper-cased, as the old file system took them; here
  // every part of the path is looked up without regard to case, so that
  // -T/home/me/scenes/glass.pre still finds its directories and file.
  fs::path resolved;
  bool lost = false;  // a part was not found: the rest is kept as given
  for (const fs::path& part : fs::path(name)) {
    const fs::path next = resolved / part;
    if (lost || part == part.root_directory() || part == "." || part == ".." || fs::exists(next, ec)) {
      resolved = next;
      continue;
    }
    const std::string wanted = UpperCase(part.string());
    std::string best;
    fs::directory_iterator it(resolved.empty() ? fs::path(".") : resolved, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
      const std::string entry = it->path().filename().string();
      if (UpperCase(entry) == wanted && (best.empty() || entry < best)) best = entry;
    }
    if (best.empty()) {
      lost = true;
      resolved = next;
      continue;
    }
    resolved /= best;
  }
  return resolved.string();
}

bool IsHostPath(const std::string& argument) {
  namespace fs = std::filesystem;
  if (argument.size() < 2 || argument[0] != '/') return false;
  const std::string found = ResolveNameCase(argument);
  std::error_code ec;
  if (fs::exists(found, ec)) return true;
  const std::size_t slash = found.find_last_of('/');
  return slash != std::string::npos && slash > 0 && fs::is_directory(found.substr(0, slash), ec);
}

}  // namespace common
