#include "render/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  EXPECT_EQ(render::ParseCommandLine(c.args, scene, config), c.code);
  EXPECT_EQ(scene, c.scene);
  EXPECT_EQ(config, c.config);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTest,
    testing::Values(
        Case{{}, 0, "TRACE.PRE", "LUSTR.CFG"},
        Case{{"-Tscene"}, 0, "SCENE.PRE", "LUSTR.CFG"},
        Case{{"-tscene.dat"}, 0, "SCENE.DAT", "LUSTR.CFG"},
        Case{{"/cmenu"}, 0, "TRACE.PRE", "MENU.CFG"},
        Case{{"-Cmy.ini"}, 0, "TRACE.PRE", "MY.INI"},
        Case{{"x"}, 0, "X.PRE", "LUSTR.CFG"},
        // Later arguments override earlier ones.
        Case{{"a", "-Tb", "-cone", "/Ctwo"}, 0, "B.PRE", "TWO.CFG"},
        Case{{"-?"}, 1, "TRACE.PRE", "LUSTR.CFG"},
        Case{{"/help"}, 1, "TRACE.PRE", "LUSTR.CFG"},
        Case{{"help"}, 1, "TRACE.PRE", "LUSTR.CFG"},
        Case{{"?"}, 1, "TRACE.PRE", "LUSTR.CFG"},
        Case{{"-x"}, 2, "TRACE.PRE", "LUSTR.CFG"},
        Case{{"-"}, 2, "TRACE.PRE", "LUSTR.CFG"},
        // The scan stops at the argument that ends the program.
        Case{{"-Tfirst", "-Q", "-Tlater"}, 2, "FIRST.PRE", "LUSTR.CFG"},
        Case{{"-T" + std::string(120, 'a')}, 0, std::string(100, 'A'), "LUSTR.CFG"}));

}  // namespace
