// The program's ends, run as a process: exit code and the exact lines on
// standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "lustr_support.h"

namespace {

using lustr_test::Lines;

const std::string kBanner = "LUSTR    V1.5  Texture designer for ray tracers";
const std::string kClosing = "LUSTR     V1.5  Texture designer for ray tracers";
const std::vector<std::string> kUsage = {"     Usage : LUSTR [ -Tdatafile[.PRE] ] [ -Cmenu[.CFG]",
                                         "             -T specifies the scene file, created with GLAZBAKE.EXE.",
                                         "                Default is TRACE.PRE",
                                         "             -C specifies the menu definition file. Default is LUSTR.CFG"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Case {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  int code;
  std::vector<std::string> lines;
};

class ExitCodeTest : public testing::TestWithParam<Case> {};

// Buffer sizes: colour store 27068, then four blocks of 33835 bytes.
constexpr long kStore = 27068;
constexpr long kBlock = 33835;

std::string Limit(long bytes) { return std::to_string(bytes); }

TEST_P(ExitCodeTest, WritesItsLines) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready) << "GLAZBAKE did not make a scene";
  ws.WriteFile("NOMENU.CFG", "[SETTINGS]\nPRECISION 2\n");
  const Case& c = GetParam();
  const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, c.args, "", c.env);
  EXPECT_EQ(r.exitCode, c.code);
  EXPECT_EQ(Lines(r.out), c.lines);
  // Only a normal end writes the options file.
  EXPECT_EQ(ws.Exists("LUSTR.OPT"), c.code == 99);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, ExitCodeTest,
    testing::Values(
        Case{"Help", {"-?"}, {}, 1, Join({kBanner}, kUsage)},
        Case{"HelpWord", {"help"}, {}, 1, Join({kBanner}, kUsage)},
        Case{"BadSwitch", {"-x"}, {}, 2, Join({kBanner}, kUsage)},
        Case{"NoColourStore",
             {},
             {{"LUSTR_HEAP_LIMIT", Limit(kStore - 1)}},
             3,
             {kBanner, "Not enough memory for Colors!"}},
        Case{"NoPrimary",
             {},
             {{"LUSTR_HEAP_LIMIT", Limit(kStore + kBlock - 1)}},
             4,
             {kBanner, "Not enough memory for Primary Rays !"}},
        Case{"NoReflected",
             {},
             {{"LUSTR_HEAP_LIMIT", Limit(kStore + 2 * kBlock - 1)}},
             5,
             {kBanner, "Not enough memory for Reflected Rays !"}},
        Case{"NoRefracted",
             {},
             {{"LUSTR_HEAP_LIMIT", Limit(kStore + 3 * kBlock - 1)}},
             6,
             {kBanner, "Not enough memory for Refracted Rays !"}},
        Case{"NoTransmitted",
             {},
             {{"LUSTR_HEAP_LIMIT", Limit(kStore + 4 * kBlock - 1)}},
             9,
             {kBanner, "Not enough memory for Transmitted Rays !"}},
        Case{"NoMainMenu", {"-Cnomenu"}, {}, 7, {kBanner, kClosing, "Cannot load main menu! ([RENDER] in NOMENU.CFG)"}},
        Case{"NoScene",
             {"missing"},
             {},
             8,
             {kBanner, kClosing, "Cannot load scene MISSING.PRE!",
              "GLAZBAKE makes one: echo 1.5 | glazbake MISSING.PRE   (1.5 is the sphere's index of refraction)"}},
        Case{"NormalEnd", {}, {}, 99, {kBanner, kClosing, "", "Options saved in LUSTR.OPT.", ""}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The names are upper-cased, yet files named in lower case are found, as
// on the old case-blind file system; the messages keep the upper case.
TEST(ExitCode, LowerCaseFilesAreFound) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.WriteFile("myscene.pre", ws.ReadFile("TRACE.PRE"));
  ws.WriteFile("my.cfg", ws.ReadFile("LUSTR.CFG"));
  EXPECT_EQ(lustr_test::RunLustr(ws, {"-tmyscene", "-cmy"}, "").exitCode, 99);
  const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, {"-tother", "-cmy"}, "");
  EXPECT_EQ(r.exitCode, 8);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "Cannot load scene OTHER.PRE!");
}

// A scene file that is not one ends like a missing one.
TEST(ExitCode, DamagedSceneEndsWithEight) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  std::string scene = ws.ReadFile("TRACE.PRE");
  scene.resize(scene.size() / 2);
  ws.WriteFile("HALF.PRE", scene);
  const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, {"-Thalf"}, "");
  EXPECT_EQ(r.exitCode, 8);
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{
                kBanner, kClosing, "Cannot load scene HALF.PRE!",
                "GLAZBAKE makes one: echo 1.5 | glazbake HALF.PRE   (1.5 is the sphere's index of refraction)"}));
}

// The options file cannot be replaced (its name is a directory): the
// textures are not thrown away silently.
TEST(ExitCode, FailedOptionsSaveIsReported) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  std::filesystem::create_directory(ws.Dir() / "LUSTR.OPT");
  const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, {}, "");
  EXPECT_NE(r.exitCode, 99);
  EXPECT_NE(r.exitCode, 0);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  EXPECT_EQ(lines[0], kBanner);
  EXPECT_EQ(lines[1], kClosing);
  EXPECT_EQ(lines[2].rfind("Cannot write LUSTR.OPT: ", 0), 0u) << lines[2];
}

// --help, -h and --version, wherever they stand, answer before the banner
// with exit code 0, and nothing is read or written.
TEST(ExitCode, HelpAndVersionOptions) {
  struct OptionCase {
    std::vector<std::string> args;
    const char* firstLine;
  };
  const OptionCase cases[] = {
      {{"--help"}, "Usage: lustr [-Tscene[.PRE]] [-Cconfig[.CFG]] [scene[.PRE]]"},
      {{"-Tmissing", "-h"}, "Usage: lustr [-Tscene[.PRE]] [-Cconfig[.CFG]] [scene[.PRE]]"},
      {{"--version"}, "lustr 1.5"},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.args.back());
    lustr_test::Workspace ws;
    ASSERT_TRUE(ws.ready);
    const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, c.args, "");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.firstLine);
    EXPECT_EQ(r.out.find("LUSTR    V1.5"), std::string::npos) << r.out;
    EXPECT_FALSE(ws.Exists("LUSTR.OPT"));
  }
  // The usage tells how to make a scene and where the shipped files are.
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  const std::string help = lustr_test::RunLustr(ws, {"--help"}, "").out;
  EXPECT_NE(help.find("echo 1.5 | glazbake TRACE.PRE"), std::string::npos) << help;
  EXPECT_NE(help.find("--user-folder"), std::string::npos) << help;
  EXPECT_NE(help.find("shipped ones in /"), std::string::npos) << help;
}

// Without a scene in the working directory, and none named, the shipped
// one (here the build's) is used; a named scene that is missing still ends
// the program.
TEST(ExitCode, TheShippedSceneWhenTheDirectoryHasNone) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  std::filesystem::remove(ws.Dir() / "TRACE.PRE");
  const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, {}, "");
  EXPECT_EQ(r.exitCode, 99) << r.out;
  EXPECT_EQ(lustr_test::RunLustr(ws, {"-Ttrace"}, "").exitCode, 8);
  EXPECT_FALSE(ws.Exists("TRACE.PRE"));
}

// --user-folder: LUSTR runs in $XDG_DATA_HOME/lustr, or in
// ~/.local/share/lustr without an absolute XDG_DATA_HOME, made on the first
// start; there it finds neither configuration nor scene and takes the
// shipped ones, and its options file lands there.
TEST(ExitCode, UserFolderIsMadeAndUsed) {
  struct FolderCase {
    const char* xdg;  // relative to the workspace; "" empty, "rel" a relative path
    const char* folder;
  };
  const FolderCase cases[] = {
      {"data", "data/lustr"},
      {"", "home/.local/share/lustr"},
      {"rel", "home/.local/share/lustr"},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.folder);
    lustr_test::Workspace ws;
    ASSERT_TRUE(ws.ready);
    const std::string xdg = std::string(c.xdg) == "data" ? ws.Path("data") : c.xdg;
    const lustr_test::ProcessResult r = lustr_test::RunLustr(
        ws, {"--user-folder"}, "",
        {{"XDG_DATA_HOME", xdg}, {"HOME", ws.Path("home")}, {"LUSTR_SCRIPT", ws.Path("script.txt")}});
    EXPECT_EQ(r.exitCode, 99) << r.out;
    EXPECT_TRUE(ws.Exists(std::string(c.folder) + "/LUSTR.OPT")) << r.out;
    EXPECT_FALSE(ws.Exists("LUSTR.OPT"));
  }
  // A folder that cannot be made is told, and nothing starts.
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ws.WriteFile("plain", "");
  const lustr_test::ProcessResult r =
      lustr_test::RunLustr(ws, {"--user-folder"}, "", {{"XDG_DATA_HOME", ws.Path("plain")}});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.exitCode, 99);
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0].rfind("Cannot use the folder " + ws.Path("plain") + "/lustr: ", 0), 0u) << lines[0];
}

}  // namespace

namespace {

struct QuitCase {
  const char* name;
  std::string script;
};

class QuitTest : public testing::TestWithParam<QuitCase> {};

// The window closed (or the script ran out) while a modal loop was running:
// every loop ends and the program quits like its quit button, saving the
// options, instead of rendering again for ever.
TEST_P(QuitTest, EndsLikeTheQuitButton) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  const lustr_test::ProcessResult r = lustr_test::RunLustr(ws, {}, GetParam().script);
  EXPECT_EQ(r.exitCode, 99) << r.out;
  EXPECT_TRUE(ws.Exists("LUSTR.OPT"));
}

INSTANTIATE_TEST_SUITE_P(
    Loops, QuitTest,
    testing::Values(QuitCase{"MainMenu", "wait 10\nquit\n"},
                    QuitCase{"QuitButton", lustr_test::Click(lustr_test::kQuitButton) + "wait 5000\n"},
                    QuitCase{"QuitHotkey", "key q\nwait 5000\n"},
                    QuitCase{"Help", lustr_test::Click(lustr_test::kHelpButton) + "quit\n"},
                    QuitCase{"Options", lustr_test::Click(lustr_test::kOptionsButton) + "quit\n"},
                    QuitCase{"Link", lustr_test::Click(lustr_test::kLinkButton) + "quit\n"},
                    QuitCase{"FileNameDialog", lustr_test::Click(lustr_test::kExportButton) + "quit\n"},
                    QuitCase{"TextureNameDialog",
                             lustr_test::Click(lustr_test::kExportButton) + "type n\nkey Enter\nwait 20\nquit\n"},
                    QuitCase{"MessageBox", lustr_test::Click(lustr_test::kExportButton) +
                                               "type nodir/n\nkey Enter\nwait 20\nquit\n"}),
    [](const testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

}  // namespace
