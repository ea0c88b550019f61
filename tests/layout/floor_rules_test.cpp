// The floors of the tree, read from the sources: what each folder's files
// may include, so that a change cannot quietly let the engine, the exports
// or lustr-batch reach up into the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The project header a line includes ("gui/screen.h"), or empty.
std::string IncludedHeader(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || line[i] != '"') return "";
  const std::size_t end = line.find('"', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

struct Include {
  std::string file;    // relative to the source root
  std::string header;  // as written
};

// Every project include of the .h and .cpp files under folder.
std::vector<Include> IncludesOf(const std::string& folder) {
  const fs::path root = LUSTR_SOURCE_DIR;
  std::vector<Include> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    while (std::getline(in, line)) {
      const std::string header = IncludedHeader(line);
      if (!header.empty()) found.push_back({rel, header});
    }
  }
  return found;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

struct FloorRule {
  const char* folder;
  // Folders (with their "/") whose headers the folder's files may include,
  // besides its own, or single headers: "platform/heap.h" and
  // "platform/cores.h" are the platform's console core, the design's heap
  // and the processor count.
  std::vector<std::string> allowed;
};

class FloorRules : public testing::TestWithParam<FloorRule> {};

TEST_P(FloorRules, IncludeOnlyTheFloorsBelow) {
  const FloorRule& rule = GetParam();
  const std::string own = std::string(rule.folder) + "/";
  std::string offenders;
  for (const Include& inc : IncludesOf(rule.folder)) {
    bool ok = StartsWith(inc.header, own);
    for (const std::string& a : rule.allowed)
      ok = ok || (a.back() == '/' ? StartsWith(inc.header, a) : inc.header == a);
    if (!ok) offenders += inc.file + ": " + inc.header + "\n";
  }
  EXPECT_TRUE(offenders.empty()) << offenders;
}

INSTANTIATE_TEST_SUITE_P(
    Tree, FloorRules,
    testing::Values(FloorRule{"common", {}}, FloorRule{"platform", {"common/"}},
                    FloorRule{"precalc", {"common/", "platform/heap.h", "platform/cores.h"}},
                    FloorRule{"colour", {"common/", "platform/heap.h"}},
                    FloorRule{"gui", {"common/", "platform/", "colour/"}},
                    FloorRule{"shade", {"common/", "platform/heap.h", "colour/", "precalc/"}},
                    FloorRule{"export", {"common/", "precalc/", "shade/"}},
                    FloorRule{"lustr", {"common/", "platform/", "colour/", "gui/", "precalc/", "shade/", "export/"}},
                    FloorRule{"batch", {"common/", "platform/heap.h", "colour/", "precalc/", "shade/", "export/"}}),
    [](const testing::TestParamInfo<FloorRule>& info) { return std::string(info.param.folder); });

// The program's state header is included by most of LUSTR's parts: it
// includes none of them, and no part of the screen.
TEST(ProgramHeader, IncludesNoPartOfTheProgramOrTheScreen) {
  std::string offenders;
  for (const Include& inc : IncludesOf("lustr")) {
    if (inc.file != "lustr/lustr_program.h") continue;
    if (StartsWith(inc.header, "lustr/") || StartsWith(inc.header, "gui/") || StartsWith(inc.header, "platform/")) {
      offenders += inc.header + "\n";
    }
  }
  EXPECT_TRUE(offenders.empty()) << offenders;
}

#ifdef LUSTR_BUILD_DIR
// lustr-batch renders without a screen: its link names none of the screen's
// libraries, whatever the headers say.
TEST(BatchLink, NamesNoScreenLibrary) {
  std::ifstream in(fs::path(LUSTR_BUILD_DIR) / "batch/CMakeFiles/lustr-batch.dir/link.txt");
  if (!in) GTEST_SKIP() << "no link.txt (not a Makefile build)";
  std::ostringstream text;
  text << in.rdbuf();
  for (const char* library : {"liblustr_platform.a", "liblustr_gui.a", "liblustr_program.a", "SDL"}) {
    EXPECT_EQ(text.str().find(library), std::string::npos) << library;
  }
}
#endif

}  // namespace
