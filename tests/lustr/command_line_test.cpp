#include "lustr/command_line.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/text.h"

namespace {

struct Case {
  std::vector<std::string> args;
  std::int16_t code;
  std::string scene;
  std::string config;
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, SetsNamesOrEnds) {
  const Case& c = GetParam();
  std::string scene = "TRACE.PRE";
  std::string config = "LUSTR.CFG";
  EXPECT_EQ(lustr::ParseCommandLine(c.args, scene, config), c.code);
  EXPECT_EQ(scene, c.scene);
  EXPECT_EQ(config, c.config);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(Case{{}, 0, "TRACE.PRE", "LUSTR.CFG"}, Case{{"-Tscene"}, 0, "SCENE.PRE", "LUSTR.CFG"},
                    Case{{"-tscene.dat"}, 0, "SCENE.DAT", "LUSTR.CFG"}, Case{{"/cmenu"}, 0, "TRACE.PRE", "MENU.CFG"},
                    Case{{"-Cmy.ini"}, 0, "TRACE.PRE", "MY.INI"}, Case{{"x"}, 0, "X.PRE", "LUSTR.CFG"},
                    // Later arguments override earlier ones.
                    Case{{"a", "-Tb", "-cone", "/Ctwo"}, 0, "B.PRE", "TWO.CFG"},
                    Case{{"-?"}, 1, "TRACE.PRE", "LUSTR.CFG"}, Case{{"/help"}, 1, "TRACE.PRE", "LUSTR.CFG"},
                    Case{{"help"}, 1, "TRACE.PRE", "LUSTR.CFG"}, Case{{"?"}, 1, "TRACE.PRE", "LUSTR.CFG"},
                    Case{{"-x"}, 2, "TRACE.PRE", "LUSTR.CFG"}, Case{{"-"}, 2, "TRACE.PRE", "LUSTR.CFG"},
                    // The scan stops at the argument that ends the program.
                    Case{{"-Tfirst", "-Q", "-Tlater"}, 2, "FIRST.PRE", "LUSTR.CFG"},
                    Case{{"-T" + std::string(120, 'a')}, 0, std::string(100, 'A'), "LUSTR.CFG"}));

}  // namespace

namespace {

namespace fs = std::filesystem;

struct CaseName {
  std::string name;
  std::string resolved;
};

class ResolveNameCaseTest : public testing::TestWithParam<CaseName> {
 protected:
  static void SetUpTestSuite() {
    dir_ = fs::temp_directory_path() / ("lustr_names_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    for (const char* f : {"trace.pre", "Mixed.Cfg", "BOTH.PRE", "both.pre", "sub/inner.pre", "twin.A", "twin.a"}) {
      std::ofstream(dir_ / f) << "x";
    }
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }
  static fs::path dir_;
};

fs::path ResolveNameCaseTest::dir_;

TEST_P(ResolveNameCaseTest, FindsTheFileWhateverItsCase) {
  const std::string base = dir_.string() + "/";
  EXPECT_EQ(lustr::ResolveNameCase(base + GetParam().name), base + GetParam().resolved);
}

// A whole absolute path upper-cased, as the command line gives it.
TEST_F(ResolveNameCaseTest, FindsTheDirectoriesOfAnUpperCasedPath) {
  const std::string upper = common::UpperCase(dir_.string());
  EXPECT_EQ(lustr::ResolveNameCase(upper + "/SUB/INNER.PRE"), dir_.string() + "/sub/inner.pre");
  EXPECT_EQ(lustr::ResolveNameCase(upper + "/SUB/NEW.PRE"), dir_.string() + "/sub/NEW.PRE");
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResolveNameCaseTest,
    testing::Values(CaseName{"TRACE.PRE", "trace.pre"}, CaseName{"MIXED.CFG", "Mixed.Cfg"},
                    // An exact match wins; among several the first in order.
                    CaseName{"BOTH.PRE", "BOTH.PRE"}, CaseName{"Both.pre", "BOTH.PRE"}, CaseName{"TWIN.A", "twin.A"},
                    // Every part of a path is looked up.
                    CaseName{"sub/INNER.PRE", "sub/inner.pre"}, CaseName{"SUB/INNER.PRE", "sub/inner.pre"},
                    // A new file lands in the directory found; from the first
                    // part found nowhere on, the name is kept as given.
                    CaseName{"SUB/MISSING.PRE", "sub/MISSING.PRE"}, CaseName{"NODIR/X.PRE", "NODIR/X.PRE"},
                    CaseName{"SUB/NODIR/SUB", "sub/NODIR/SUB"}, CaseName{"MISSING.PRE", "MISSING.PRE"}));

}  // namespace

namespace {

// An argument that begins with "/" and is a path here names the scene file;
// anything else that begins with "/" keeps the switch rule.
TEST(CommandLinePathTest, AnExistingPathIsNoSwitch) {
  const fs::path dir = fs::temp_directory_path() / ("lustr_args_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "x.pre") << "x";
  const std::string d = dir.string();
  const std::string upper = common::UpperCase(d);
  struct PathCase {
    std::string arg;
    std::string scene;
    std::string config;
  };
  const PathCase cases[] = {
      {d + "/x.pre", upper + "/X.PRE", "LUSTR.CFG"},          // an existing file
      {d + "/sub/new", upper + "/SUB/NEW.PRE", "LUSTR.CFG"},  // a new name in an existing directory
      {d + "/sub", upper + "/SUB.PRE", "LUSTR.CFG"},          // an existing directory
      {"/cnosuch_dir/x", "TRACE.PRE", "NOSUCH_DIR/X.CFG"},    // no such directory: a switch
      {"/tnosuch", "NOSUCH.PRE", "LUSTR.CFG"},
      {"/", "TRACE.PRE", "LUSTR.CFG"},
  };
  for (const PathCase& c : cases) {
    std::string scene = "TRACE.PRE";
    std::string config = "LUSTR.CFG";
    const std::int16_t code = lustr::ParseCommandLine({c.arg}, scene, config);
    EXPECT_EQ(code, c.arg == "/" ? lustr::kCommandLineBadSwitch : lustr::kCommandLineOk) << c.arg;
    EXPECT_EQ(scene, c.scene) << c.arg;
    EXPECT_EQ(config, c.config) << c.arg;
    // The name found on the disk is the file as it is there.
    if (c.arg == d + "/x.pre") {
      EXPECT_EQ(lustr::ResolveNameCase(scene), d + "/x.pre");
    }
  }
  fs::remove_all(dir);
}

}  // namespace
