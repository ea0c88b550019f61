// Configuration files as a hand editor or a bad copy leaves them: lines
// longer than 255 characters, missing sections, NUL bytes, a Ctrl-Z in the
// middle, CR-only or LF-only line ends, garbage, an empty file, a directory.
// GLAZBAKE and LUSTR read each without crashing or hanging, take what the
// reader rules give, and say so clearly when they cannot go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "tests/reliability/reliability_support.h"

namespace {

using reliability::RunResult;

// A small configuration whose settings differ from the built-in defaults,
// so that a run shows whether it read them.
const std::string kGood =
    "; test configuration\r\n"
    "[PRECALC]\r\n"
    "LIGHTPOS 1 2 3\r\n"
    "APERTURE 20\r\n"
    "[SCREEN]\r\n"
    "MODE 320X200\r\n"
    "[RENDER]\r\n"
    "MENU 0 0\r\n"
    "SWITCH 30 (360,36,980,99) CM YES 0 0 'Sphere'\r\n"
    "SWITCH 31 (360,108,980,171) CM YES 0 0 'Floor'\r\n"
    "SLIDER 1 (795,410,980,472) 0 1 4 2 ''\r\n"
    "TEXT 29 (675,324,980,387) CM YES 1 0 'Quit  Q'\r\n";

const char* const kSetLight = "Light Position     :    1.00   2.00   3.00";
const char* const kDefaultLight = "Light Position     :    5.00  -5.00   6.00";

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

std::string Garbage() {
  std::mt19937 rng(1234);
  std::string s(4096, '\0');
  for (char& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

struct ConfigCase {
  const char* name;
  std::string text;       // the LUSTR.CFG
  bool directory;         // LUSTR.CFG is a directory
  const char* light;      // GLAZBAKE's light line
  int lustrExit;          // LUSTR's exit code
  const char* lustrSays;  // a line LUSTR must write, or null
};
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

const char* const kNoMenu = "Cannot load main menu! ([RENDER] in LUSTR.CFG)";

std::vector<ConfigCase> Cases() {
  const std::string longComment = "; " + std::string(1000, 'x') + "\r\n";
  return {
      {"good", kGood, false, kSetLight, 99, nullptr},
      // The rest of a long line is skipped: the values past character 255
      // are not read, and the line after it is a line of its own.
      {"long_lines",
       longComment + Replace(Replace(kGood, "LIGHTPOS 1 2 3", "LIGHTPOS 1 2 3" + std::string(300, ' ') + "7 7 7"),
                             "'Floor'", "'" + std::string(700, 'F') + "'"),
       false, kSetLight, 99, nullptr},
      {"long_header_line", Replace(kGood, "[RENDER]", "[RENDER]" + std::string(400, ']')), false, kSetLight, 99,
       nullptr},
      {"no_sections", "; nothing but comments\r\n;\r\n", false, kDefaultLight, 7, kNoMenu},
      {"no_render_section", kGood.substr(0, kGood.find("[RENDER]")), false, kSetLight, 7, kNoMenu},
      {"no_precalc_section", Replace(kGood, "[PRECALC]", "[OTHER]"), false, kDefaultLight, 99, nullptr},
      {"nul_bytes",
       Replace(Replace(kGood, "; test", std::string("; t\0est\0", 8)), "APERTURE 20\r\n",
               std::string("APERTURE 20\r\n\0\0\0\r\nLIGHT\0POS 9 9 9\r\n", 31)),
       false, kSetLight, 99, nullptr},
      {"ctrl_z_in_the_middle", Replace(kGood, "[SCREEN]", "\x1A[SCREEN]"), false, kSetLight, 7, kNoMenu},
      {"cr_only", Replace(kGood, "\r\n", "\r"), false, kSetLight, 99, nullptr},
      {"lf_only", Replace(kGood, "\r\n", "\n"), false, kSetLight, 99, nullptr},
      {"no_final_line_end", kGood.substr(0, kGood.size() - 2), false, kSetLight, 99, nullptr},
      {"no_menu_line", Replace(kGood, "MENU 0 0\r\n", ""), false, kSetLight, 2, "Cannot load menu."},
      {"unknown_screen_mode", Replace(kGood, "MODE 320X200", "MODE 1X1"), false, kSetLight, 99,
       "Resolution not supported"},
      {"garbage", Garbage(), false, kDefaultLight, 7, kNoMenu},
      {"empty", "", false, kDefaultLight, 7, kNoMenu},
      {"directory", "", true, kDefaultLight, 7, kNoMenu},
  };
}

class ConfigFault : public ::testing::TestWithParam<ConfigCase> {
 protected:
  void Prepare(const reliability::ScratchDir& dir) {
    const ConfigCase& c = GetParam();
    if (c.directory) {
      std::filesystem::create_directory(dir.File("LUSTR.CFG"));
    } else {
      reliability::WriteFile(dir.File("LUSTR.CFG"), c.text);
    }
  }
};

TEST_P(ConfigFault, GlazbakeReadsWhatItCanAndWritesTheScene) {
  const ConfigCase& c = GetParam();
  reliability::ScratchDir dir("cfgglaz");
  Prepare(dir);
  const RunResult r = reliability::RunProgram(GLAZBAKE_EXE, {}, dir.path(), "1.5\n", {}, 300);
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
  ASSERT_EQ(r.exitCode, 0) << reliability::Describe(r);
  EXPECT_NE(r.out.find(c.light), std::string::npos) << reliability::Describe(r);
  EXPECT_EQ(std::filesystem::file_size(dir.File("TRACE.PRE")), static_cast<std::uintmax_t>(135360));
}

TEST_P(ConfigFault, LustrStartsOrSaysWhyNot) {
  const ConfigCase& c = GetParam();
  if (reliability::LustrExe().empty()) GTEST_SKIP() << "no LUSTR built";
  ASSERT_FALSE(reliability::BakedScene().empty());
  reliability::ScratchDir dir("cfglustr");
  Prepare(dir);
  std::filesystem::copy_file(reliability::BakedScene(), dir.File("TRACE.PRE"));
  // An empty script: LUSTR runs until the backend asks it to quit.
  reliability::WriteFile(dir.File("script.txt"), "wait 200\n");
  const RunResult r = reliability::RunProgram(reliability::LustrExe(), {}, dir.path(), "",
                                              reliability::HeadlessEnv(dir.File("script.txt")), 300);
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
  ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
  EXPECT_EQ(r.exitCode, c.lustrExit) << reliability::Describe(r);
  if (c.lustrSays != nullptr) {
    EXPECT_NE(r.out.find(c.lustrSays), std::string::npos) << reliability::Describe(r);
  }
  // Only a normal end writes the options file.
  EXPECT_EQ(std::filesystem::exists(dir.File("LUSTR.OPT")), c.lustrExit == 99);
}

INSTANTIATE_TEST_SUITE_P(Config, ConfigFault, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
