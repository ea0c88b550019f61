// A disk that fills up and a directory that cannot be written, made real
// with small tmpfs mounts (root only; skipped otherwise): GLAZBAKE's scene
// file, LUSTR's export and the options file written at quit. Each failure
// is reported, and a good file that was there before stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include "export/options_file.h"
#include "tests/reliability/reliability_support.h"

namespace {

using reliability::ReadFile;
using reliability::RunResult;
using reliability::WriteFile;

enum class Fault { kNone, kFull, kReadOnly };

const char* FaultName(Fault f) { return f == Fault::kNone ? "none" : (f == Fault::kFull ? "full" : "read-only"); }

// A tmpfs of a few pages on a directory; the disk faults are made on it.
class Tmpfs {
 public:
  Tmpfs(const std::string& path, int kilobytes) : path_(path) {
    std::filesystem::create_directories(path);
    const std::string options = "size=" + std::to_string(kilobytes) + "k";
    mounted_ = geteuid() == 0 && mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    options_ = options;
  }
  ~Tmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  Tmpfs(const Tmpfs&) = delete;
  Tmpfs& operator=(const Tmpfs&) = delete;
  bool mounted() const { return mounted_; }

  // Takes every free byte with a filler file.
  void Fill() {
    const std::string filler = path_ + "/.filler";
    std::FILE* f = std::fopen(filler.c_str(), "wb");
    if (f == nullptr) return;
    static const char block[512] = {};
    while (std::fwrite(block, 1, sizeof block, f) == sizeof block && std::fflush(f) == 0) {
    }
    std::fclose(f);
  }
  bool MakeReadOnly() { return mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0; }
  void Apply(Fault f) {
    if (f == Fault::kFull) Fill();
    if (f == Fault::kReadOnly) {
      ASSERT_TRUE(MakeReadOnly()) << std::strerror(errno);
    }
  }

 private:
  std::string path_;
  std::string options_;
  bool mounted_ = false;
};

// The names in a directory other than the filler: no temporary may be left,
// hidden ones included.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (n != ".filler") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string BakedSceneBytes() {
  const std::string& scene = reliability::BakedScene();
  return scene.empty() ? std::string() : ReadFile(scene);
}

// ---- GLAZBAKE ---------------------------------------------------------------

struct GlazbakeCase {
  const char* name;
  Fault fault;
  bool oldFile;  // a good TRACE.PRE is there before the run
};
void PrintTo(const GlazbakeCase& c, std::ostream* os) { *os << c.name; }

class GlazbakeDiskFault : public ::testing::TestWithParam<GlazbakeCase> {};

TEST_P(GlazbakeDiskFault, FailsWithAMessageAndKeepsTheOldScene) {
  const GlazbakeCase& c = GetParam();
  const std::string good = BakedSceneBytes();
  ASSERT_FALSE(good.empty());
  reliability::ScratchDir root("glazdisk");
  const std::string dir = root.File("disk");
  // Room for one scene file and a little more, never for two.
  Tmpfs disk(dir, 200);
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  // An old scene that differs from what GLAZBAKE writes for 1.5.
  std::string old = good;
  old[6] = 0x39;
  if (c.oldFile) WriteFile(dir + "/TRACE.PRE", old);
  disk.Apply(c.fault);

  const RunResult r = reliability::RunProgram(GLAZBAKE_EXE, {}, dir, "1.5\n", {}, 300);
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
  ASSERT_FALSE(r.timedOut);
  EXPECT_NE(r.exitCode, 0) << reliability::Describe(r);
  EXPECT_EQ(r.out.find("Done."), std::string::npos) << reliability::Describe(r);
  EXPECT_NE(r.out.find("TRACE.PRE"), std::string::npos) << "the message names the file\n" << reliability::Describe(r);
  if (c.oldFile) {
    EXPECT_EQ(ReadFile(dir + "/TRACE.PRE"), old) << "the good scene file was replaced";
    EXPECT_EQ(Names(dir), std::vector<std::string>{"TRACE.PRE"});
  } else {
    EXPECT_EQ(Names(dir), std::vector<std::string>{});
  }
}

const GlazbakeCase kGlazbakeCases[] = {
    {"full_disk_with_old_scene", Fault::kFull, true},
    {"full_disk_without_scene", Fault::kFull, false},
    {"read_only_with_old_scene", Fault::kReadOnly, true},
    {"read_only_without_scene", Fault::kReadOnly, false},
};
INSTANTIATE_TEST_SUITE_P(Disk, GlazbakeDiskFault, ::testing::ValuesIn(kGlazbakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- LUSTR --------------------------------------------------------------------

// A directory set up for LUSTR: configuration, scene and a good options file.
exports::PersistentOptions OldOptions() {
  exports::PersistentOptions o;
  o.textureName = "Marble";
  o.outputName = "OLD.INC";
  o.textures[2].red = 17;
  return o;
}

void PrepareLustrDir(const std::string& dir, const exports::PersistentOptions& options) {
  std::filesystem::copy_file(reliability::ShippedConfig(), dir + "/LUSTR.CFG");
  std::filesystem::copy_file(reliability::BakedScene(), dir + "/TRACE.PRE");
  WriteFile(dir + "/LUSTR.OPT", exports::EncodeOptions(options));
}

// The script lies in a directory of its own: not in dir, whose listing the
// tests check, and not shared with any other test running at the same time.
RunResult RunLustr(const std::string& dir, const std::string& script) {
  const reliability::ScratchDir scriptDir("script");
  const std::string scriptPath = scriptDir.File("session.txt");
  WriteFile(scriptPath, script);
  return reliability::RunProgram(reliability::LustrExe(), {}, dir, "", reliability::HeadlessEnv(scriptPath), 300);
}

class LustrDiskFault : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    if (reliability::LustrExe().empty()) GTEST_SKIP() << "no LUSTR built";
    ASSERT_FALSE(reliability::BakedScene().empty());
  }
};

// Quitting writes the options file: on a full or read-only disk the user is
// told, the program does not end as if all went well, and the old file stays.
TEST_P(LustrDiskFault, QuitKeepsTheOldOptionsFile) {
  const Fault fault = GetParam();
  reliability::ScratchDir root("lustrquit");
  const std::string dir = root.File("disk");
  Tmpfs disk(dir, 256);
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  PrepareLustrDir(dir, OldOptions());
  const std::string old = ReadFile(dir + "/LUSTR.OPT");
  disk.Apply(fault);

  // Quit with the button's hotkey.
  const RunResult r = RunLustr(dir, "wait 500\nkey q\nwait 500\n");
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
  ASSERT_FALSE(r.timedOut);
  if (fault == Fault::kNone) {
    EXPECT_EQ(r.exitCode, 99) << reliability::Describe(r);
    return;
  }
  EXPECT_NE(r.exitCode, 99) << reliability::Describe(r);
  EXPECT_NE(r.exitCode, 0) << reliability::Describe(r);
  EXPECT_NE(r.out.find("LUSTR.OPT"), std::string::npos) << "the message names the file\n" << reliability::Describe(r);
  EXPECT_EQ(ReadFile(dir + "/LUSTR.OPT"), old);
  EXPECT_EQ(Names(dir), (std::vector<std::string>{"LUSTR.CFG", "LUSTR.OPT", "TRACE.PRE"}));
}

// The export appends to a file on another disk: a full or read-only one
// gets a message box, the file keeps its old text whole, and the session
// goes on to a normal end.
TEST_P(LustrDiskFault, ExportKeepsTheOldTextAndTheSessionGoesOn) {
  const Fault fault = GetParam();
  reliability::ScratchDir root("lustrexport");
  const std::string dir = root.path();
  PrepareLustrDir(dir, exports::PersistentOptions{});  // no name offered
  const std::string out = dir + "/OUT";
  Tmpfs disk(out, 16);
  if (!disk.mounted()) GTEST_SKIP() << "needs root to mount a tmpfs";
  // Exactly two pages of old text: once the disk is full there is no room
  // for one byte more.
  const std::string oldText(8192, '#');
  WriteFile(out + "/TEX.INC", oldText);
  disk.Apply(fault);

  const std::string script =
      "wait 500\nkey E\nwait 300\ntype OUT/TEX.INC\nkey Enter\nwait 300\ntype Glass\nkey Enter\nwait 300\n"
      "screenshot " +
      dir + "/box.png\nkey Enter\nwait 300\nkey q\nwait 500\n";
  const RunResult r = RunLustr(dir, script);
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, 99) << reliability::Describe(r);
  const std::string now = ReadFile(out + "/TEX.INC");
  if (fault == Fault::kNone) {
    // The same script exports for real when nothing is wrong.
    ASSERT_GT(now.size(), oldText.size());
    EXPECT_EQ(now.substr(0, oldText.size()), oldText);
    EXPECT_NE(now.find("Glass"), std::string::npos);
  } else {
    EXPECT_EQ(now, oldText);
  }
  exports::PersistentOptions saved;
  ASSERT_TRUE(exports::LoadOptions(dir + "/LUSTR.OPT", saved));
  EXPECT_EQ(saved.outputName, "OUT/TEX.INC");
}

INSTANTIATE_TEST_SUITE_P(Disk, LustrDiskFault, ::testing::Values(Fault::kNone, Fault::kFull, Fault::kReadOnly),
                         [](const auto& info) {
                           std::string n = FaultName(info.param);
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace
