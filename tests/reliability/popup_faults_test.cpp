// A pop-up section of the configuration without its menu line, met in the
// middle of a session: the user is told in the message box and the session
// goes on to a normal end that saves its edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "export/options_file.h"
#include "tests/reliability/reliability_support.h"

namespace {

using reliability::RunResult;

// The configuration with the first POPMENU line after header removed, or
// "" when there is none.
std::string WithoutMenuLine(std::string text, const std::string& header) {
  const std::size_t at = text.find(header + "\n");
  if (at == std::string::npos) return "";
  const std::size_t line = text.find("\nPOPMENU ", at);
  if (line == std::string::npos) return "";
  text.erase(line + 1, text.find('\n', line + 1) - line);
  return text;
}

TEST(PopupFault, AMissingMenuLineIsToldAndTheSessionGoesOn) {
  if (reliability::LustrExe().empty()) GTEST_SKIP() << "no LUSTR built";
  ASSERT_FALSE(reliability::BakedScene().empty());
  struct Case {
    const char* section;
    const char* key;  // the hotkey that opens the pop-up
  };
  const Case cases[] = {{"[HELP0]", "F1"}, {"[LINK]", "L"}, {"[OPTIONS]", "O"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    reliability::ScratchDir dir("popup");
    const std::string config = WithoutMenuLine(reliability::ReadFile(reliability::ShippedConfig()), c.section);
    ASSERT_FALSE(config.empty());
    reliability::WriteFile(dir.File("LUSTR.CFG"), config);
    std::filesystem::copy_file(reliability::BakedScene(), dir.File("TRACE.PRE"));
    // Export once so that the session has something to keep, then open the
    // broken pop-up, close the box and quit.
    const std::string script = std::string("wait 300\nkey E\nwait 200\ntype KEPT.INC\nkey Enter\nwait 200\nkey Esc\n") +
                               "wait 200\nkey " + c.key + "\nwait 300\nscreenshot " + dir.File("box.png") +
                               "\nkey Enter\nwait 200\nkey q\nwait 300\n";
    reliability::WriteFile(dir.File("script.txt"), script);
    const RunResult r = reliability::RunProgram(reliability::LustrExe(), {}, dir.path(), "",
                                                reliability::HeadlessEnv(dir.File("script.txt")), 60);
    EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
    ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
    EXPECT_EQ(r.exitCode, 99) << reliability::Describe(r);
    EXPECT_EQ(r.out.find("Cannot load menu"), std::string::npos) << reliability::Describe(r);
    exports::PersistentOptions saved;
    ASSERT_TRUE(exports::LoadOptions(dir.File("LUSTR.OPT"), saved));
    EXPECT_EQ(saved.outputName, "KEPT.INC");
  }
}

}  // namespace
