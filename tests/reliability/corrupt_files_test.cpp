// A scene file and an options file cut at every byte offset and with every
// single byte flipped: each is either loaded in full or refused as a whole,
// never half taken.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "export/options_file.h"
#include "precalc/scene_file.h"
#include "tests/reliability/reliability_support.h"

namespace {

constexpr std::uint8_t kUntouched = 0xA5;

// Four blocks the loader fills, and flags no file gives together.
struct SceneTarget {
  std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(4 * precalc::kParBlockSize, kUntouched);
  precalc::SceneBlocks blocks{memory.data(), memory.data() + precalc::kParBlockSize,
                              memory.data() + 2 * precalc::kParBlockSize, memory.data() + 3 * precalc::kParBlockSize};
  precalc::SceneFlags flags{7.0f, true, false};

  bool Untouched() const {
    static const std::vector<std::uint8_t> untouched(4 * precalc::kParBlockSize, kUntouched);
    if (std::memcmp(memory.data(), untouched.data(), memory.size()) != 0) return false;
    return flags.sceneIor == 7.0f && flags.sceneHasRefracted && !flags.sceneHasTransmitted;
  }
  void Reset() {
    std::memset(memory.data(), kUntouched, memory.size());
    flags = precalc::SceneFlags{7.0f, true, false};
  }
  // The file's four blocks and header, as a version-4 file holds them.
  bool HoldsVersion4(const std::string& file) const {
    for (int k = 0; k < 4; ++k) {
      if (std::memcmp(memory.data() + k * precalc::kParBlockSize, file.data() + 12 + k * (precalc::kParBlockSize + 2),
                      precalc::kParBlockSize) != 0)
        return false;
    }
    const std::int16_t milli =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(file[6]) | (static_cast<std::uint8_t>(file[7]) << 8));
    return flags.sceneIor == static_cast<float>(static_cast<long double>(milli) / 1000.0L) && flags.sceneHasRefracted &&
           flags.sceneHasTransmitted;
  }
};

class CorruptScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string& baked = reliability::BakedScene();
    ASSERT_FALSE(baked.empty()) << "GLAZBAKE could not write a scene";
    good_ = reliability::ReadFile(baked);
    ASSERT_EQ(good_.size(), static_cast<std::size_t>(precalc::kSceneFileSize));
    path_ = dir_.File("TRACE.PRE");
    reliability::WriteFile(path_, good_);
  }
  reliability::ScratchDir dir_{"corrupt"};
  std::string good_;
  std::string path_;
};

TEST_F(CorruptScene, EveryTruncationIsRefusedAsAWhole) {
  // Cut the one file shorter and shorter.
  SceneTarget t;
  const int fd = open(path_.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  for (std::size_t length = good_.size(); length-- > 0;) {
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(length)), 0);
    ASSERT_FALSE(precalc::LoadScene(path_, t.blocks, t.flags)) << "taken when cut to " << length << " bytes";
    ASSERT_TRUE(t.Untouched()) << "cut to " << length << " bytes changed the caller's blocks";
  }
  close(fd);
}

TEST_F(CorruptScene, EveryFlippedByteIsTakenWholeOrRefused) {
  // The markers, magic and size words are the only checks the format has:
  // a flip there is refused; a flip in the version word either stays
  // within the same layout or is refused; a flip in the data is data.
  const auto isChecked = [](std::size_t i) {
    if (i < 4 || (i >= 8 && i < 12)) return true;
    for (int k = 0; k < 4; ++k) {
      const std::size_t marker = 12 + k * (precalc::kParBlockSize + 2) + precalc::kParBlockSize;
      if (i == marker || i == marker + 1) return true;
    }
    return false;
  };
  SceneTarget t;
  const int fd = open(path_.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::string file = good_;
  int refused = 0;
  for (std::size_t i = 0; i < good_.size(); ++i) {
    const char flipped = static_cast<char>(good_[i] ^ (1 << (i % 8)));
    file[i] = flipped;
    ASSERT_EQ(pwrite(fd, &flipped, 1, static_cast<off_t>(i)), 1);
    t.Reset();
    const bool taken = precalc::LoadScene(path_, t.blocks, t.flags);
    if (taken) {
      ASSERT_FALSE(isChecked(i)) << "a flip at " << i << " was not noticed";
      const std::int16_t version =
          static_cast<std::int16_t>(static_cast<std::uint8_t>(file[4]) | (static_cast<std::uint8_t>(file[5]) << 8));
      ASSERT_GT(version, 3) << "taken with version " << version << " after a flip at " << i;
      ASSERT_TRUE(t.HoldsVersion4(file)) << "a flip at " << i << " was taken only in part";
    } else {
      ++refused;
      ASSERT_TRUE(i < 12 || isChecked(i)) << "a flip in the data at " << i << " was refused";
      ASSERT_TRUE(t.Untouched()) << "a refused flip at " << i << " changed the caller's blocks";
    }
    file[i] = good_[i];
    ASSERT_EQ(pwrite(fd, &good_[i], 1, static_cast<off_t>(i)), 1);
  }
  close(fd);
  EXPECT_GE(refused, 16);  // magic, size words and markers at least
}

// ---- Options file -------------------------------------------------------------

class CorruptOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.textureName = "Glass";
    saved_.outputName = "SPHERE.INC";
    saved_.textures[1].red = 12;
    saved_.textures[2].phongSize = 200;
    saved_.linkTotal = 1.3f;
    saved_.exportTarget = 4;
    good_ = exports::EncodeOptions(saved_);
    path_ = dir_.File("LUSTR.OPT");
    // What LUSTR holds before it reads the file.
    before_.textureName = "before";
    before_.outputName = "BEFORE.INC";
  }
  bool Load(const std::string& bytes, exports::PersistentOptions& o) {
    reliability::WriteFile(path_, bytes);
    o = before_;
    return exports::LoadOptions(path_, o);
  }
  reliability::ScratchDir dir_{"options"};
  exports::PersistentOptions saved_;
  exports::PersistentOptions before_;
  std::string good_;
  std::string path_;
};

TEST_F(CorruptOptions, EveryTruncationIsRefusedAsAWhole) {
  exports::PersistentOptions o;
  ASSERT_TRUE(Load(good_, o));
  ASSERT_EQ(o, saved_);
  for (std::size_t length = 0; length < good_.size(); ++length) {
    EXPECT_FALSE(Load(good_.substr(0, length), o)) << "taken when cut to " << length << " bytes";
    EXPECT_EQ(o, before_) << "cut to " << length << " bytes changed the options";
  }
}

TEST_F(CorruptOptions, EveryFlippedByteIsTakenWholeOrRefused) {
  for (std::size_t i = 0; i < good_.size(); ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string bytes = good_;
      bytes[i] = static_cast<char>(bytes[i] ^ (1 << bit));
      exports::PersistentOptions o;
      if (!Load(bytes, o)) {
        EXPECT_EQ(o, before_) << "a refused flip at " << i << " changed the options";
        EXPECT_TRUE(i < 6 || i >= 118) << "a flip in the textures or link at " << i << " was refused";
        continue;
      }
      EXPECT_GE(i, 4u) << "a flip in the magic at " << i << " was taken";
      // Taken whole: written again it is the file, the version word aside.
      std::string again = exports::EncodeOptions(o);
      ASSERT_LE(again.size(), bytes.size());
      std::string expected = bytes.substr(0, again.size());
      expected[4] = again[4];
      expected[5] = again[5];
      EXPECT_EQ(again, expected) << "a flip at " << i << " bit " << bit << " was taken only in part";
    }
  }
}

// ---- Through LUSTR --------------------------------------------------------------

struct DamagedRun {
  const char* name;
  std::size_t sceneCut;    // TRACE.PRE cut to this many bytes (0: whole)
  std::size_t optionsCut;  // LUSTR.OPT cut to this many bytes (0: whole)
  int exitCode;
  const char* says;  // a line LUSTR must write, or null
};
void PrintTo(const DamagedRun& c, std::ostream* os) { *os << c.name; }

class DamagedFilesThroughLustr : public ::testing::TestWithParam<DamagedRun> {};

// A broken scene ends LUSTR with its message before anything is written; a
// broken options file is ignored, and the one written at quit loads again.
TEST_P(DamagedFilesThroughLustr, EndsAsDesignedAndLeavesNoBrokenFile) {
  const DamagedRun& c = GetParam();
  if (reliability::LustrExe().empty()) GTEST_SKIP() << "no LUSTR built";
  ASSERT_FALSE(reliability::BakedScene().empty());
  reliability::ScratchDir dir("damaged");
  std::filesystem::copy_file(reliability::ShippedConfig(), dir.File("LUSTR.CFG"));
  std::string scene = reliability::ReadFile(reliability::BakedScene());
  if (c.sceneCut != 0) scene.resize(c.sceneCut);
  reliability::WriteFile(dir.File("TRACE.PRE"), scene);
  exports::PersistentOptions saved;
  saved.textureName = "Glass";
  std::string options = exports::EncodeOptions(saved);
  if (c.optionsCut != 0) options.resize(c.optionsCut);
  reliability::WriteFile(dir.File("LUSTR.OPT"), options);
  reliability::WriteFile(dir.File("script.txt"), "wait 300\n");

  const reliability::RunResult r = reliability::RunProgram(reliability::LustrExe(), {}, dir.path(), "",
                                                           reliability::HeadlessEnv(dir.File("script.txt")), 300);
  EXPECT_FALSE(reliability::HasSanitizerReport(r)) << reliability::Describe(r);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.exitCode, c.exitCode) << reliability::Describe(r);
  if (c.says != nullptr) {
    EXPECT_NE(r.out.find(c.says), std::string::npos) << reliability::Describe(r);
  }
  if (c.exitCode == 99) {
    exports::PersistentOptions back;
    ASSERT_TRUE(exports::LoadOptions(dir.File("LUSTR.OPT"), back));
    EXPECT_EQ(back.textureName, c.optionsCut == 0 ? "Glass" : "");
  } else {
    EXPECT_EQ(reliability::ReadFile(dir.File("LUSTR.OPT")), options) << "the options file was touched";
  }
}

const DamagedRun kDamagedRuns[] = {
    {"sound_files", 0, 0, 99, nullptr},
    {"scene_cut_in_the_header", 7, 0, 8, "Cannot load scene TRACE.PRE!"},
    {"scene_cut_in_the_last_block", 135000, 0, 8, "Cannot load scene TRACE.PRE!"},
    {"scene_without_its_last_marker", 135359, 0, 8, "Cannot load scene TRACE.PRE!"},
    {"options_cut_in_a_texture", 0, 50, 99, nullptr},
    {"options_cut_in_a_name", 0, 123, 99, nullptr},
};
INSTANTIATE_TEST_SUITE_P(Damaged, DamagedFilesThroughLustr, ::testing::ValuesIn(kDamagedRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
