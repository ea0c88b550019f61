// Where the programs find their configuration: beside the installed
// program, in the checkout when run from the build tree, and the install
// tree itself, run from an empty directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/config_lookup.h"

namespace {

namespace fs = std::filesystem;

class ScratchDir {
 public:
  ScratchDir() {
    static int n = 0;
    dir_ = fs::temp_directory_path() / ("lustr_install_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Path() const { return dir_; }
  void Write(const fs::path& rel, const std::string& text) const {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }

 private:
  fs::path dir_;
};

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShippedConfig, InstalledBesideTheProgram) {
  ScratchDir d;
  d.Write("usr/share/lustr/LUSTR.CFG", "[LIGHT]\n");
  d.Write("usr/bin/lustr", "");
  EXPECT_EQ(common::ShippedConfigFor((d.Path() / "usr/bin/lustr").string()),
            (d.Path() / "usr/share/lustr/LUSTR.CFG").string());
}

TEST(ShippedConfig, TheCheckoutsWhenRunFromTheBuildTree) {
  ScratchDir d;
  d.Write("src/data/LUSTR.CFG", "[LIGHT]\n");
  d.Write("out/CMakeCache.txt",
          "CMAKE_BUILD_TYPE:STRING=Release\nlustr_SOURCE_DIR:STATIC=" + (d.Path() / "src").string() + "\n");
  EXPECT_EQ(common::ShippedConfigFor((d.Path() / "out/lustr/lustr").string()),
            (d.Path() / "src/data/LUSTR.CFG").string());
  // The build tree of another project names no checkout of ours.
  d.Write("other/CMakeCache.txt", "foo_SOURCE_DIR:STATIC=/nowhere\n");
  EXPECT_EQ(common::ShippedConfigFor((d.Path() / "other/bin/lustr").string()), "");
}

TEST(ShippedConfig, NoneWhenNothingIsInstalled) {
  ScratchDir d;
  d.Write("bin/lustr", "");
  EXPECT_EQ(common::ShippedConfigFor((d.Path() / "bin/lustr").string()), "");
  EXPECT_EQ(common::ShippedConfigFor(""), "");
}

TEST(ShippedConfig, TheTestsThemselvesFindTheCheckoutsFile) {
  // This test program lies in the build tree.
  EXPECT_EQ(fs::canonical(common::ShippedConfig()), fs::canonical(fs::path(LUSTR_SOURCE_DIR) / "data/LUSTR.CFG"));
}

TEST(ChooseConfigFile, TheWorkingDirectorysNamedOrAnyFileComesFirst) {
  ScratchDir d;
  const fs::path old = fs::current_path();
  fs::current_path(d.Path());
  // Nothing here, nothing named: the checkout's.
  EXPECT_EQ(fs::canonical(common::ChooseConfigFile("LUSTR.CFG", false)),
            fs::canonical(fs::path(LUSTR_SOURCE_DIR) / "data/LUSTR.CFG"));
  // Named and missing: the name, which then fails to open.
  EXPECT_EQ(common::ChooseConfigFile("LUSTR.CFG", true), "LUSTR.CFG");
  // One here, whatever the case of its name.
  d.Write("lustr.cfg", "[LIGHT]\n");
  EXPECT_EQ(common::ChooseConfigFile("LUSTR.CFG", false), "lustr.cfg");
  fs::remove(d.Path() / "lustr.cfg");
  // Something here that is no file is still the user's.
  fs::create_directory(d.Path() / "LUSTR.CFG");
  EXPECT_EQ(common::ChooseConfigFile("LUSTR.CFG", false), "LUSTR.CFG");
  fs::current_path(old);
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallTree, LaysOutTheProgramsAndTheyFindTheirConfiguration) {
  ScratchDir d;
  const fs::path prefix = d.Path() / "prefix";
  ASSERT_EQ(
      Shell("'" LUSTR_CMAKE_COMMAND "' --install '" LUSTR_BUILD_DIR "' --prefix '" + prefix.string() + "' >/dev/null"),
      0);
  for (const char* f :
       {"bin/glazbake", "bin/lustr", "bin/lustr-batch", "share/lustr/LUSTR.CFG", "share/lustr/TRACE.PRE",
        "share/man/man1/glazbake.1", "share/man/man1/lustr.1", "share/man/man1/lustr-batch.1",
        "share/applications/lustr.desktop", "share/icons/hicolor/scalable/apps/lustr.svg"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / f)) << f;
  }
  EXPECT_EQ(Slurp(prefix / "share/lustr/LUSTR.CFG"), Slurp(fs::path(LUSTR_SOURCE_DIR) / "data/LUSTR.CFG"));
  const std::string desktop = Slurp(prefix / "share/applications/lustr.desktop");
  EXPECT_NE(desktop.find("\nExec=lustr --user-folder\n"), std::string::npos) << desktop;
  EXPECT_NE(desktop.find("\nIcon=lustr\n"), std::string::npos) << desktop;
  // The man pages start as man pages do.
  for (const char* page : {"glazbake", "lustr", "lustr-batch"}) {
    EXPECT_EQ(Slurp(prefix / "share/man/man1" / (std::string(page) + ".1")).rfind(".TH ", 0), 0u) << page;
  }

  // The installed programs, run in an empty directory, read the installed
  // configuration, given a light of its own to tell it from the defaults.
  std::string cfg = Slurp(prefix / "share/lustr/LUSTR.CFG");
  cfg.replace(cfg.find("LIGHTPOS   5 -5 6"), 17, "LIGHTPOS 1 2 3");
  cfg.replace(cfg.find("COLOR 255 255 255"), 17, "COLOR 10 20 30");
  std::ofstream(prefix / "share/lustr/LUSTR.CFG") << cfg;
  const fs::path empty = d.Path() / "empty";
  fs::create_directories(empty);
  const std::string cd = "cd '" + empty.string() + "' && ";
  ASSERT_EQ(Shell(cd + "echo 1.5 | '" + (prefix / "bin/glazbake").string() + "' >glazbake.log"), 0);
  EXPECT_NE(Slurp(empty / "glazbake.log").find("Light Position     :    1.00   2.00   3.00"), std::string::npos);
  ASSERT_EQ(Shell(cd + "'" + (prefix / "bin/lustr-batch").string() + "' show --json >show.json"), 0);
  EXPECT_NE(Slurp(empty / "show.json").find("\"light\": {\"red\": 10, \"green\": 20, \"blue\": 30}"),
            std::string::npos);
  // LUSTR finds its main menu there: without it, it would end with 7.
  fs::remove(empty / "LUSTR.OPT");
  EXPECT_EQ(Shell(cd + "LUSTR_BACKEND=headless '" + (prefix / "bin/lustr").string() + "' >lustr.log"), 99)
      << Slurp(empty / "lustr.log");
  // The shipped scene is a whole scene file; as the desktop entry starts it,
  // LUSTR runs in a folder of the user's own, made on the first start, with
  // the shipped configuration and scene.
  const fs::path xdg = d.Path() / "xdg";
  EXPECT_EQ(Slurp(prefix / "share/lustr/TRACE.PRE").substr(0, 4), "GLZD");
  EXPECT_EQ(Shell(cd + "XDG_DATA_HOME='" + xdg.string() + "' LUSTR_BACKEND=headless '" +
                  (prefix / "bin/lustr").string() + "' --user-folder >lustr.log"),
            99)
      << Slurp(empty / "lustr.log");
  EXPECT_TRUE(fs::is_regular_file(xdg / "lustr/LUSTR.OPT"));
  // A configuration named on the command line that is not there is not replaced.
  EXPECT_EQ(Shell(cd + "LUSTR_BACKEND=headless '" + (prefix / "bin/lustr").string() + "' -CMISSING >lustr.log"), 7);
  EXPECT_EQ(Shell(cd + "'" + (prefix / "bin/lustr-batch").string() + "' -CMISSING show 2>/dev/null >/dev/null"), 3);
}

}  // namespace

namespace {

// The command-line program renders into memory only: it must not load the
// display and sound libraries, whose loading alone would take most of its
// run.
TEST(BatchProgram, LoadsNoDisplayLibrary) {
  ScratchDir d;
  const fs::path listing = d.Path() / "needed.txt";
  ASSERT_EQ(Shell("readelf -d '" LUSTR_BATCH_EXE "' >'" + listing.string() + "'"), 0);
  const std::string needed = Slurp(listing);
  EXPECT_NE(needed.find("libpng"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("SDL"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libX11"), std::string::npos) << needed;
}

}  // namespace
