#include "common/config_lookup.h"

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

#include "common/file_case.h"

namespace common {

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// The source directory a CMake build tree was configured from, read from
// its cache; empty when the file has no such entry.
std::string SourceDirOfBuild(const fs::path& cache) {
  std::ifstream in(cache);
  std::string line;
  constexpr std::string_view kKey = "lustr_SOURCE_DIR:STATIC=";
  while (std::getline(in, line)) {
    if (line.rfind(kKey, 0) == 0) return line.substr(kKey.size());
  }
  return "";
}

}  // namespace

std::string ShippedFileFor(const std::string& exePath, const std::string& name) {
  if (exePath.empty()) return "";
  const fs::path bin = fs::path(exePath).parent_path();
  const fs::path installed = bin / ".." / "share" / "lustr" / name;
  if (IsFile(installed)) return installed.lexically_normal().string();
  // A build tree: the programs lie in sub-directories of the directory that
  // holds CMakeCache.txt.
  for (fs::path dir = bin; !dir.empty(); dir = dir.parent_path()) {
    const fs::path cache = dir / "CMakeCache.txt";
    if (IsFile(cache)) {
      const fs::path built = dir / "data" / name;
      if (IsFile(built)) return built.string();
      const std::string source = SourceDirOfBuild(cache);
      if (source.empty()) return "";
      const fs::path data = fs::path(source) / "data" / name;
      return IsFile(data) ? data.string() : "";
    }
    if (dir == dir.root_path()) break;
  }
  return "";
}

std::string ShippedFile(const std::string& name) {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  return ShippedFileFor(self.string(), name);
}

std::string ChooseFile(const std::string& name, bool named, const std::string& shippedName) {
  const std::string found = ResolveNameCase(name);
  // Anything of that name here, even one that cannot be read, is the
  // user's: it is read (and fails) rather than passed over.
  std::error_code ec;
  if (named || fs::exists(found, ec)) return found;
  const std::string shipped = ShippedFile(shippedName);
  return shipped.empty() ? found : shipped;
}

std::string ShippedConfigFor(const std::string& exePath) { return ShippedFileFor(exePath, kDefaultConfigName); }

std::string ShippedConfig() { return ShippedFile(kDefaultConfigName); }

std::string ChooseConfigFile(const std::string& name, bool named) {
  return ChooseFile(name, named, kDefaultConfigName);
}

}  // namespace common
