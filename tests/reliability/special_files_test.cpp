// LUSTR meets the file system of a Linux machine: FIFOs and devices under
// the names of its files, links, a directory it may not write. Nothing may
// block, nothing may be lost, and every refusal names its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "export/options_file.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/as_nobody.h"

namespace {

namespace fs = std::filesystem;
using reliability::ReadFile;
using reliability::RunResult;

// How long a run may take before it counts as hung: these sessions last
// about a second.
constexpr int kLimitSeconds = 60;

void Fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// A directory with the shipped configuration, a scene and good options.
void Prepare(const reliability::ScratchDir& dir) {
  fs::copy_file(reliability::ShippedConfig(), dir.File("LUSTR.CFG"));
  fs::copy_file(reliability::BakedScene(), dir.File("TRACE.PRE"));
  exports::PersistentOptions o;
  o.textureName = "Marble";
  reliability::WriteFile(dir.File("LUSTR.OPT"), exports::EncodeOptions(o));
}

RunResult RunLustr(const reliability::ScratchDir& dir, const std::string& script,
                   const std::vector<std::string>& runAs = {}) {
  const std::string scriptPath = dir.File("../" + fs::path(dir.path()).filename().string() + ".script");
  reliability::WriteFile(scriptPath, script);
  chmod(scriptPath.c_str(), 0644);  // for nobody, whatever the umask
  std::string exe = reliability::LustrExe();
  std::vector<std::string> args;
  if (!runAs.empty()) {
    args.assign(runAs.begin() + 1, runAs.end());
    args.push_back(exe);
    exe = runAs[0];
  }
  RunResult r = reliability::RunProgram(exe, args, dir.path(), "", reliability::HeadlessEnv(scriptPath), kLimitSeconds);
  fs::remove(scriptPath);
  return r;
}

class LustrSpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    if (reliability::LustrExe().empty()) GTEST_SKIP() << "no LUSTR built";
    ASSERT_FALSE(reliability::BakedScene().empty());
  }
};

// A special file in place of a file read at start-up ends the program as
// the load failure it is, at once, with the file named.
TEST_F(LustrSpecialFiles, AtStartUpTheyAreLoadFailures) {
  struct Case {
    const char* name;
    std::function<void(const reliability::ScratchDir&)> make;
    int exitCode;
    std::vector<std::string> says;
  };
  const std::string noMenu = "Cannot load main menu! ([RENDER] in LUSTR.CFG)";
  const Case cases[] = {
      {"config_fifo",
       [](const auto& d) {
         fs::remove(d.File("LUSTR.CFG"));
         Fifo(d.File("LUSTR.CFG"));
       },
       7,
       {"Cannot read LUSTR.CFG: not a regular file", noMenu}},
      {"config_dev_zero",
       [](const auto& d) {
         fs::remove(d.File("LUSTR.CFG"));
         fs::create_symlink("/dev/zero", d.File("LUSTR.CFG"));
       },
       7,
       {"Cannot read LUSTR.CFG: not a regular file", noMenu}},
      {"config_dev_full",
       [](const auto& d) {
         fs::remove(d.File("LUSTR.CFG"));
         fs::create_symlink("/dev/full", d.File("LUSTR.CFG"));
       },
       7,
       {"Cannot read LUSTR.CFG: not a regular file", noMenu}},
      {"scene_fifo",
       [](const auto& d) {
         fs::remove(d.File("TRACE.PRE"));
         Fifo(d.File("TRACE.PRE"));
       },
       8,
       {"Cannot load scene TRACE.PRE!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reliability::ScratchDir dir("special");
    Prepare(dir);
    c.make(dir);
    const RunResult r = RunLustr(dir, "wait 300\nkey q\nwait 300\n");
    EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
    ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
    EXPECT_EQ(r.exitCode, c.exitCode) << reliability::Describe(r);
    for (const std::string& line : c.says)
      EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << reliability::Describe(r);
  }
}

// An export into a FIFO or a device is refused in the message box; the
// session goes on to a normal end that saves the options, and the special
// file is left as it was.
TEST_F(LustrSpecialFiles, AnExportIntoOneIsRefusedAndTheSessionGoesOn) {
  for (const char* target : {"fifo", "/dev/full", "/dev/null"}) {
    SCOPED_TRACE(target);
    reliability::ScratchDir dir("specialexport");
    Prepare(dir);
    const std::string out = dir.File("PIPE.INC");
    if (std::string(target) == "fifo") {
      Fifo(out);
    } else {
      fs::create_symlink(target, out);
    }
    const std::string script =
        "wait 300\nkey E\nwait 200\ntype PIPE.INC\nkey Enter\nwait 200\nkey Enter\nwait 200\n"
        "key q\nwait 300\n";
    const RunResult r = RunLustr(dir, script);
    EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
    ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
    EXPECT_EQ(r.exitCode, 99) << reliability::Describe(r);
    exports::PersistentOptions saved;
    ASSERT_TRUE(exports::LoadOptions(dir.File("LUSTR.OPT"), saved));
    EXPECT_EQ(saved.outputName, "PIPE.INC") << "the session's state was saved";
    EXPECT_EQ(saved.textureName, "Marble") << "the texture name was never asked";
    if (std::string(target) == "fifo") {
      EXPECT_TRUE(fs::is_fifo(out));
    }
  }
}

// A linked options file stays a link, and the file it points at gets the
// session's options.
TEST_F(LustrSpecialFiles, ALinkedOptionsFileIsWrittenThroughTheLink) {
  reliability::ScratchDir dir("speciallink");
  Prepare(dir);
  fs::create_directory(dir.File("shared"));
  fs::rename(dir.File("LUSTR.OPT"), dir.File("shared/lustr.opt"));
  fs::create_symlink("shared/lustr.opt", dir.File("LUSTR.OPT"));
  // Reset the textures in the options dialog, so the file's bytes change.
  const RunResult r = RunLustr(dir,
                               "wait 300\nkey E\nwait 200\ntype NEW.INC\nkey Enter\nwait 200\n"
                               "key Esc\nwait 200\nkey q\nwait 300\n");
  ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
  EXPECT_EQ(r.exitCode, 99) << reliability::Describe(r);
  EXPECT_TRUE(fs::is_symlink(dir.File("LUSTR.OPT")));
  exports::PersistentOptions saved;
  ASSERT_TRUE(exports::LoadOptions(dir.File("shared/lustr.opt"), saved));
  EXPECT_EQ(saved.outputName, "NEW.INC");
}

using test_support::AsNobody;

// In a directory the user may not add to (LUSTR runs as nobody, since root
// writes anywhere), a writable options file is saved in place at quit; a
// read-only one is refused with its cause and stays as it was.
TEST_F(LustrSpecialFiles, ReadOnlyDirectorySavesAWritableOptionsFileInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run LUSTR as nobody";
  const std::vector<std::string> nobody = AsNobody();
  if (nobody.empty()) GTEST_SKIP() << "setpriv (util-linux) is not installed";
  struct Case {
    const char* name;
    mode_t mode;
    int exitCode;
  };
  const Case cases[] = {{"writable", 0666, 99}, {"read_only", 0644, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reliability::ScratchDir dir("specialro");
    Prepare(dir);
    const std::string old = ReadFile(dir.File("LUSTR.OPT"));
    ASSERT_EQ(chmod(dir.File("LUSTR.OPT").c_str(), c.mode), 0);
    for (const char* f : {"LUSTR.CFG", "TRACE.PRE"}) chmod(dir.File(f).c_str(), 0644);
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    const RunResult r = RunLustr(dir,
                                 "wait 300\nkey E\nwait 200\ntype NEW.INC\nkey Enter\nwait 200\n"
                                 "key Esc\nwait 200\nkey q\nwait 300\n",
                                 nobody);
    chmod(dir.path().c_str(), 0755);
    ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
    EXPECT_EQ(r.exitCode, c.exitCode) << reliability::Describe(r);
    exports::PersistentOptions saved;
    ASSERT_TRUE(exports::LoadOptions(dir.File("LUSTR.OPT"), saved));
    if (c.exitCode == 99) {
      EXPECT_EQ(saved.outputName, "NEW.INC");
    } else {
      EXPECT_NE(r.out.find("Cannot write LUSTR.OPT: access denied"), std::string::npos) << reliability::Describe(r);
      EXPECT_EQ(ReadFile(dir.File("LUSTR.OPT")), old);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  }
}

// An options file LUSTR cannot use is not overwritten unasked: the quit
// keeps it as LUSTR.OPT.BAK before the new file is written and says so
// after the closing banner. A good file gets no backup.
TEST_F(LustrSpecialFiles, ARefusedOptionsFileIsKeptAsBackup) {
  const bool root = geteuid() == 0;
  const std::vector<std::string> nobody = AsNobody();
  struct Case {
    const char* name;
    std::function<void(const reliability::ScratchDir&)> make;
    bool asNobody;
    int exitCode;
    bool backup;  // LUSTR.OPT.BAK holds what LUSTR.OPT held
  };
  auto version = [](std::int16_t v) {
    return [v](const reliability::ScratchDir& d) {
      std::string bytes = ReadFile(d.File("LUSTR.OPT"));
      bytes[4] = static_cast<char>(v & 0xFF);
      bytes[5] = static_cast<char>(v >> 8);
      reliability::WriteFile(d.File("LUSTR.OPT"), bytes);
    };
  };
  const Case cases[] = {
      {"good", [](const auto&) {}, false, 99, false},
      {"version_255", version(255), false, 99, false},
      {"version_257", version(257), false, 99, true},
      {"truncated",
       [](const auto& d) { reliability::WriteFile(d.File("LUSTR.OPT"), ReadFile(d.File("LUSTR.OPT")).substr(0, 50)); },
       false, 99, true},
      {"older_backup_replaced",
       [&](const auto& d) {
         version(300)(d);
         reliability::WriteFile(d.File("LUSTR.OPT.BAK"), "an older backup");
       },
       false, 99, true},
      {"fifo",
       [](const auto& d) {
         fs::remove(d.File("LUSTR.OPT"));
         Fifo(d.File("LUSTR.OPT"));
       },
       false, 99, true},
      {"link_to_dev_null",
       [](const auto& d) {
         fs::remove(d.File("LUSTR.OPT"));
         fs::create_symlink("/dev/null", d.File("LUSTR.OPT"));
       },
       false, 99, true},
      {"unreadable", [](const auto& d) { chmod(d.File("LUSTR.OPT").c_str(), 0); }, true, 99, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asNobody && (!root || nobody.empty())) {
      std::cout << "skipped " << c.name << ": needs root and setpriv to act as nobody\n";
      continue;
    }
    reliability::ScratchDir dir("specialbak");
    Prepare(dir);
    c.make(dir);
    if (c.asNobody) chmod(dir.path().c_str(), 0777);
    const bool wasFifo = fs::is_fifo(dir.File("LUSTR.OPT"));
    const bool wasLink = fs::is_symlink(dir.File("LUSTR.OPT"));
    const std::string old = wasFifo ? "" : ReadFile(dir.File("LUSTR.OPT"));
    const mode_t mask = umask(077);
    const RunResult r = RunLustr(dir, "wait 300\nkey q\nwait 300\n", c.asNobody ? nobody : std::vector<std::string>{});
    umask(mask);
    ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
    EXPECT_EQ(r.exitCode, c.exitCode) << reliability::Describe(r);
    const std::string note = "The options file LUSTR.OPT could not be used; it is kept as LUSTR.OPT.BAK.\n";
    const std::size_t banner = r.out.find("LUSTR     V1.5");
    EXPECT_NE(banner, std::string::npos) << reliability::Describe(r);
    EXPECT_EQ(r.out.find(note) != std::string::npos && r.out.find(note) > banner, c.backup) << reliability::Describe(r);
    EXPECT_EQ(fs::exists(fs::symlink_status(dir.File("LUSTR.OPT.BAK"))), c.backup);
    if (c.backup) {
      EXPECT_EQ(fs::is_fifo(dir.File("LUSTR.OPT.BAK")), wasFifo);
      EXPECT_EQ(fs::is_symlink(dir.File("LUSTR.OPT.BAK")), wasLink);
      if (!wasFifo && !c.asNobody) {
        EXPECT_EQ(ReadFile(dir.File("LUSTR.OPT.BAK")), old);
      }
    }
    // The new file is a regular file of the session's options, 0666 less
    // the umask when it is new.
    exports::PersistentOptions saved;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.File("LUSTR.OPT"))));
    chmod(dir.File("LUSTR.OPT").c_str(), 0600);
    EXPECT_TRUE(exports::LoadOptions(dir.File("LUSTR.OPT"), saved));
    if (wasFifo || wasLink) {
      struct stat info {};
      ASSERT_EQ(stat(dir.File("LUSTR.OPT").c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
}

// Where the refused file cannot be moved aside (a directory the user may
// not change), it is not overwritten either: the quit says why and ends
// with the I/O error number.
TEST_F(LustrSpecialFiles, ARefusedOptionsFileThatCannotBeKeptIsLeftAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run LUSTR as nobody";
  const std::vector<std::string> nobody = AsNobody();
  if (nobody.empty()) GTEST_SKIP() << "setpriv (util-linux) is not installed";
  reliability::ScratchDir dir("specialbakro");
  Prepare(dir);
  std::string bytes = ReadFile(dir.File("LUSTR.OPT"));
  bytes[5] = 0x7F;  // a version far beyond the known one
  reliability::WriteFile(dir.File("LUSTR.OPT"), bytes);
  chmod(dir.File("LUSTR.OPT").c_str(), 0666);
  for (const char* f : {"LUSTR.CFG", "TRACE.PRE"}) chmod(dir.File(f).c_str(), 0644);
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const RunResult r = RunLustr(dir, "wait 300\nkey q\nwait 300\n", nobody);
  chmod(dir.path().c_str(), 0755);
  ASSERT_FALSE(r.timedOut) << reliability::Describe(r);
  EXPECT_EQ(r.exitCode, 5) << reliability::Describe(r);
  EXPECT_NE(r.out.find("Cannot keep LUSTR.OPT as LUSTR.OPT.BAK: access denied\n"), std::string::npos)
      << reliability::Describe(r);
  EXPECT_EQ(ReadFile(dir.File("LUSTR.OPT")), bytes);
  EXPECT_FALSE(fs::exists(dir.File("LUSTR.OPT.BAK")));
}

}  // namespace
