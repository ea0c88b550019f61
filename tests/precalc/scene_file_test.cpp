#include "precalc/scene_file.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using precalc::kParBlockSize;
using precalc_test::ReadFile;
using precalc_test::TempDir;
using precalc_test::WriteFile;

void Word(std::string& s, int w) {
  s.push_back(static_cast<char>(w & 0xFF));
  s.push_back(static_cast<char>((w >> 8) & 0xFF));
}

// A block whose every byte tells which block and offset it came from.
std::vector<std::uint8_t> Pattern(int seed) {
  std::vector<std::uint8_t> b(kParBlockSize);
  for (int i = 0; i < kParBlockSize; ++i) {
    b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i * 7 + seed * 31) & 0xFF);
  }
  return b;
}

// A scene file put together by hand: the header of the given version, then
// blockCount blocks with their markers.
std::string HandMadeFile(int version, int blockCount, int iorMilli = 1500) {
  std::string s = "GLZD";
  Word(s, version);
  if (version > 3) {
    Word(s, iorMilli);
  }
  Word(s, 100);
  Word(s, 66);
  for (int k = 0; k < blockCount; ++k) {
    const std::vector<std::uint8_t> b = Pattern(k + 1);
    s.append(b.begin(), b.end());
    s += "OK";
  }
  return s;
}

class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest()
      : primary(kParBlockSize, 0xEE),
        reflected(kParBlockSize, 0xEE),
        refracted(kParBlockSize, 0xEE),
        transmitted(kParBlockSize, 0xEE) {
    blocks = {primary.data(), reflected.data(), refracted.data(), transmitted.data()};
  }

  bool Load(const std::string& bytes) {
    const std::string path = dir.File("SCENE.PRE");
    WriteFile(path, bytes);
    return precalc::LoadScene(path, blocks, flags);
  }

  TempDir dir;
  std::vector<std::uint8_t> primary, reflected, refracted, transmitted;
  precalc::SceneBlocks blocks;
  precalc::SceneFlags flags;
};

TEST(RayParTest, RecordsAreLittleEndianColumnByColumn) {
  std::vector<std::uint8_t> block(kParBlockSize, 0);
  const precalc::RayPar par{-21938, 16513, precalc::kSurfaceFloor};
  precalc::SetRayPar(block.data(), 100, 66, par);
  const std::size_t at = 100 * 335 + 66 * 5;
  EXPECT_EQ(at + 5, static_cast<std::size_t>(kParBlockSize)) << "last record ends the block";
  // -21938 = 0xAA4E, 16513 = 0x4081
  EXPECT_EQ(block[at + 0], 0x4E);
  EXPECT_EQ(block[at + 1], 0xAA);
  EXPECT_EQ(block[at + 2], 0x81);
  EXPECT_EQ(block[at + 3], 0x40);
  EXPECT_EQ(block[at + 4], 1);
  EXPECT_EQ(precalc::GetRayPar(block.data(), 100, 66), par);

  precalc::SetRayPar(block.data(), 1, 0, precalc::RayPar{32767, -32767, precalc::kSurfaceSphere});
  EXPECT_EQ(block[335], 0xFF);
  EXPECT_EQ(block[336], 0x7F);
  EXPECT_EQ(precalc::GetRayPar(block.data(), 1, 0), (precalc::RayPar{32767, -32767, 2}));
  EXPECT_EQ(precalc::GetRayPar(block.data(), 0, 0), precalc::RayPar{});
}

TEST(IorToMilliTest, StoresTheRoundedThousandfoldOnlyWhenItFits) {
  struct Case {
    float ior;
    bool fits;
    int milli;
  };
  const Case cases[] = {
      {1.5f, true, 1500},     {1.333f, true, 1333},     {1.0f, true, 1000},      {-0.8f, true, -800},
      {32.767f, true, 32767}, {-32.768f, true, -32768}, {32.7674f, true, 32767}, {32.7675f, false, 0},
      {-32.7685f, false, 0},  {40.0f, false, 0},        {-1000.0f, false, 0},    {1e30f, false, 0},
  };
  for (const Case& c : cases) {
    std::int16_t milli = 0;
    EXPECT_EQ(precalc::IorToMilli(c.ior, milli), c.fits) << c.ior;
    if (c.fits) {
      EXPECT_EQ(milli, c.milli) << c.ior;
    }
  }
}

TEST_F(SceneFileTest, SavedFileHasTheVersionFourLayoutAndLoadsBack) {
  const std::vector<std::uint8_t> p = Pattern(1), r = Pattern(2), f = Pattern(3), t = Pattern(4);
  const precalc::SceneBlocks source{const_cast<std::uint8_t*>(p.data()), const_cast<std::uint8_t*>(r.data()),
                                    const_cast<std::uint8_t*>(f.data()), const_cast<std::uint8_t*>(t.data())};
  const std::string path = dir.File("TRACE.PRE");
  const common::FileResult saved = precalc::SaveScene(path, source, 1.5f);
  ASSERT_TRUE(saved.ok) << saved.message;

  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 135360u);
  EXPECT_EQ(bytes, HandMadeFile(4, 4, 1500)) << "header, blocks and markers in file order";

  ASSERT_TRUE(precalc::LoadScene(path, blocks, flags));
  EXPECT_EQ(primary, p);
  EXPECT_EQ(reflected, r);
  EXPECT_EQ(refracted, f);
  EXPECT_EQ(transmitted, t);
  EXPECT_FLOAT_EQ(flags.sceneIor, 1.5f);
  EXPECT_TRUE(flags.sceneHasRefracted);
  EXPECT_TRUE(flags.sceneHasTransmitted);

  // A second save replaces the first file.
  ASSERT_TRUE(precalc::SaveScene(path, source, 1.333f).ok);
  const std::string again = ReadFile(path);
  ASSERT_EQ(again.size(), 135360u);
  EXPECT_EQ(static_cast<unsigned char>(again[6]) | (static_cast<unsigned char>(again[7]) << 8), 1333);
  ASSERT_TRUE(precalc::LoadScene(path, blocks, flags));
  EXPECT_FLOAT_EQ(flags.sceneIor, 1.333f);
}

TEST_F(SceneFileTest, SaveRefusesAnIndexTheFileCannotHoldAndKeepsTheOldFile) {
  const std::string path = dir.File("TRACE.PRE");
  WriteFile(path, "previous");
  const common::FileResult r = precalc::SaveScene(path, blocks, 33.0f);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.ioError, 0);
  EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
  EXPECT_EQ(ReadFile(path), "previous");
}

TEST_F(SceneFileTest, SaveIntoAMissingDirectoryFailsWithAMessageNamingTheFile) {
  const std::string path = dir.File("nowhere/TRACE.PRE");
  const common::FileResult r = precalc::SaveScene(path, blocks, 1.5f);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.ioError, common::kIoPathNotFound);
  EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
}

TEST_F(SceneFileTest, VersionDecidesWhichPartsAreReadAndTheFlags) {
  struct Case {
    int version;
    int blockCount;
    bool hasRefracted;
    bool hasTransmitted;
    float ior;  // 9 = the caller's value is kept
  };
  const Case cases[] = {
      {0, 2, false, false, 9.0f}, {1, 2, false, false, 9.0f}, {2, 4, true, false, 9.0f},
      {3, 4, true, true, 9.0f},   {4, 4, true, true, 1.5f},   {7, 4, true, true, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::fill(refracted.begin(), refracted.end(), 0xEE);
    std::fill(transmitted.begin(), transmitted.end(), 0xEE);
    flags = precalc::SceneFlags{9.0f, !c.hasRefracted, !c.hasTransmitted};
    ASSERT_TRUE(Load(HandMadeFile(c.version, c.blockCount)));
    EXPECT_EQ(flags.sceneHasRefracted, c.hasRefracted);
    EXPECT_EQ(flags.sceneHasTransmitted, c.hasTransmitted);
    EXPECT_FLOAT_EQ(flags.sceneIor, c.ior);
    EXPECT_EQ(primary, Pattern(1));
    EXPECT_EQ(reflected, Pattern(2));
    if (c.blockCount == 4) {
      EXPECT_EQ(refracted, Pattern(3));
      EXPECT_EQ(transmitted, Pattern(4));
    } else {
      EXPECT_EQ(refracted, std::vector<std::uint8_t>(kParBlockSize, 0xEE)) << "kept what the caller had";
      EXPECT_EQ(transmitted, std::vector<std::uint8_t>(kParBlockSize, 0xEE));
    }
  }
}

TEST_F(SceneFileTest, UnsoundFilesAreRefusedAndChangeNothing) {
  const std::string good = HandMadeFile(4, 4);
  auto with = [&](std::size_t offset, const std::string& bytes) {
    std::string s = good;
    s.replace(offset, bytes.size(), bytes);
    return s;
  };
  std::string version3WithIor = HandMadeFile(3, 4);
  version3WithIor.insert(6, "\xDC\x05", 2);  // 1500 where 100 must stand

  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty file", ""},
      {"wrong first magic word", with(0, "GLAD")},
      {"wrong second magic word", with(2, "ZX")},
      {"lastColumn 99", with(8, std::string("\x63\x00", 2))},
      {"lastRow 67", with(10, std::string("\x43\x00", 2))},
      {"sizes swapped", with(8, std::string("\x42\x00\x64\x00", 4))},
      {"primary marker missing", with(33847, "KO")},
      {"reflected marker missing", with(67684, "ok")},
      {"refracted marker missing", with(101521, "OX")},
      {"transmitted marker missing", with(135358, "XK")},
      {"version 3 file with an iorMilli word", version3WithIor},
      {"truncated in the magic", good.substr(0, 3)},
      {"truncated before the version", good.substr(0, 4)},
      {"truncated in iorMilli", good.substr(0, 7)},
      {"truncated before lastRow", good.substr(0, 10)},
      {"truncated at the first block", good.substr(0, 12)},
      {"truncated inside the first block", good.substr(0, 20000)},
      {"truncated before a marker", good.substr(0, 33847)},
      {"truncated inside a marker", good.substr(0, 33848)},
      {"truncated inside the last block", good.substr(0, 120000)},
      {"truncated inside the last marker", good.substr(0, 135359)},
      {"version 1 without its reflected block", HandMadeFile(1, 1)},
      {"version 2 with only two blocks", HandMadeFile(2, 2)},
  };
  const precalc::SceneFlags before{9.0f, false, true};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    flags = before;
    EXPECT_FALSE(Load(c.bytes));
    EXPECT_EQ(flags.sceneIor, before.sceneIor);
    EXPECT_EQ(flags.sceneHasRefracted, before.sceneHasRefracted);
    EXPECT_EQ(flags.sceneHasTransmitted, before.sceneHasTransmitted);
    EXPECT_EQ(primary, std::vector<std::uint8_t>(kParBlockSize, 0xEE)) << "blocks untouched";
  }
  EXPECT_FALSE(precalc::LoadScene(dir.File("MISSING.PRE"), blocks, flags));
  EXPECT_FALSE(precalc::LoadScene(dir.path().string(), blocks, flags)) << "a directory is no scene file";
}

TEST_F(SceneFileTest, BytesAfterTheLastMarkerAreIgnored) {
  EXPECT_TRUE(Load(HandMadeFile(4, 4) + "trailing"));
  EXPECT_EQ(transmitted, Pattern(4));
}

}  // namespace
