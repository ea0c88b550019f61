/*
 * Pins the byte layout of ray records and scene files and the rules for saving and loading them.
 * Word, Pattern and HandMadeFile build the expected files byte by byte without the code under
 * test, so a mistake shared by SaveScene and LoadScene can't cancel itself out. Loading tests
 * write such a file, sometimes damaged, into a temporary directory, then load it into blocks
 * prefilled with known bytes. A load must fill the blocks and flags completely or leave them as
 * they were, and a refused save must leave the previous file in place.
 */
#include "precalc/scene_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace {

using precalc::kDefaultSceneSize;
using precalc::kParBlockSize;
using precalc::SceneSize;
using precalc_test::ReadFile;
using precalc_test::TempDir;
using precalc_test::WriteFile;

// Appends the low 16 bits of w, low byte first: 1500 = 0x05DC becomes DC 05. The masks also let
// 65535 through as FF FF, which the header tests need for words that are negative when read as
// signed.
void Word(std::string& s, int w) {
  s.push_back(static_cast<char>(w & 0xFF));
  s.push_back(static_cast<char>((w >> 8) & 0xFF));
}

// A block whose every byte tells which block and offset it came from.
std::vector<std::uint8_t> Pattern(int seed, SceneSize size = kDefaultSceneSize) {
  std::vector<std::uint8_t> b(precalc::BlockBytes(size));
  for (std::size_t i = 0; i < b.size(); ++i) {
    // The factor 7 is odd, so the values run through all 256 bytes before repeating, and a shift
    // by one byte shows up. At the same offset neighbouring seeds differ by 31, so swapped blocks
    // show up too: offset 0 holds 31 for seed 1 and 62 for seed 2.
    b[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(seed) * 31) & 0xFF);
  }
  return b;
}

// A scene file put together by hand: the header of the given version, then
// blockCount blocks with their markers.
std::string HandMadeFile(int version, int blockCount, int iorMilli = 1500, SceneSize size = kDefaultSceneSize) {
  std::string s = "GLZD";
  Word(s, version);
  // Versions up to 3 have no iorMilli word, so their header is 10 bytes and lastColumn sits at
  // offset 6. From version 4 on the header is 12 bytes and lastColumn sits at offset 8.
  if (version > 3) {
    Word(s, iorMilli);
  }
  // The header stores the last index, not the count: 101 columns are written as 100, 67 rows as
  // 66.
  Word(s, size.columns - 1);
  Word(s, size.rows - 1);
  for (int k = 0; k < blockCount; ++k) {
    // Seeds start at 1, so the blocks in file order match Pattern(1) to Pattern(4) in the tests.
    const std::vector<std::uint8_t> b = Pattern(k + 1, size);
    s.append(b.begin(), b.end());
    s += "OK";
  }
  return s;
}

std::string SizedFile(SceneSize size) { return HandMadeFile(4, 4, 1500, size); }

// The four blocks of a store, one after the other, as they should read
// after loading a hand-made file of that size.
std::vector<std::uint8_t> Patterns(SceneSize size) {
  std::vector<std::uint8_t> all;
  for (int k = 1; k <= 4; ++k) {
    const std::vector<std::uint8_t> b = Pattern(k, size);
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

// Gives each test four default-size blocks filled with 0xEE, so that a block the loader wrote to
// can be told from one it left alone.
class SceneFileTest : public ::testing::Test {
 protected:
  SceneFileTest()
      : primary(kParBlockSize, 0xEE),
        reflected(kParBlockSize, 0xEE),
        refracted(kParBlockSize, 0xEE),
        transmitted(kParBlockSize, 0xEE) {
    // These are raw pointers into the vectors, so tests may refill or compare the vectors but must
    // not resize them. No size is given here, so blocks keeps its default one.
    blocks = {primary.data(), reflected.data(), refracted.data(), transmitted.data()};
  }

  // Writes the bytes to the same path each time, replacing the file of the previous call, and
  // loads them into the fixture's blocks and flags. The result is LoadScene's own, so a test can
  // expect a refusal.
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
  precalc::SetRayPar(block.data(), precalc::kDefaultSceneSize, 100, 66, par);
  // A column takes 67 records of 5 bytes = 335 bytes, so column 100, row 66 starts at 33500 + 330
  // = 33830 and ends exactly at 33835. Each record is two 16-bit words followed by one surface
  // byte.
  const std::size_t at = 100 * 335 + 66 * 5;
  EXPECT_EQ(at + 5, static_cast<std::size_t>(kParBlockSize)) << "last record ends the block";
  // -21938 = 0xAA4E, 16513 = 0x4081
  EXPECT_EQ(block[at + 0], 0x4E);
  EXPECT_EQ(block[at + 1], 0xAA);
  EXPECT_EQ(block[at + 2], 0x81);
  EXPECT_EQ(block[at + 3], 0x40);
  EXPECT_EQ(block[at + 4], 1);
  EXPECT_EQ(precalc::GetRayPar(block.data(), precalc::kDefaultSceneSize, 100, 66), par);

  precalc::SetRayPar(block.data(), precalc::kDefaultSceneSize, 1, 0,
                     precalc::RayPar{32767, -32767, precalc::kSurfaceSphere});
  EXPECT_EQ(block[335], 0xFF);
  EXPECT_EQ(block[336], 0x7F);
  EXPECT_EQ(precalc::GetRayPar(block.data(), precalc::kDefaultSceneSize, 1, 0), (precalc::RayPar{32767, -32767, 2}));
  // Record (0, 0) was never written, so it must still read as a default record; this catches a
  // write that lands at the wrong offset.
  EXPECT_EQ(precalc::GetRayPar(block.data(), precalc::kDefaultSceneSize, 0, 0), precalc::RayPar{});
}

TEST(RayParTest, TheColumnStrideFollowsTheSceneSize) {
  const SceneSize size{3, 2};  // columns of 2 records, 10 bytes
  std::vector<std::uint8_t> block(precalc::BlockBytes(size), 0);
  ASSERT_EQ(block.size(), 30u);
  precalc::SetRayPar(block.data(), size, 2, 1, precalc::RayPar{-2, 3, precalc::kSurfaceFloor});
  EXPECT_EQ(block[25], 0xFE) << "column 2, row 1 at 2 * 10 + 1 * 5";
  EXPECT_EQ(block[29], precalc::kSurfaceFloor) << "the last record ends the block";
  precalc::SetRayPar(block.data(), size, 1, 0, precalc::RayPar{7, 0, precalc::kSurfaceSphere});
  EXPECT_EQ(block[10], 7);
  EXPECT_EQ(precalc::GetRayPar(block.data(), size, 2, 1), (precalc::RayPar{-2, 3, 1}));
  EXPECT_EQ(precalc::GetRayPar(block.data(), size, 1, 0), (precalc::RayPar{7, 0, 2}));
  // Record (1, 1) covers bytes 15 to 19, between the two written records at 10 to 14 and 25 to 29,
  // and must have stayed zero.
  EXPECT_EQ(precalc::GetRayPar(block.data(), size, 1, 1), precalc::RayPar{});
}

TEST(SceneSizeTest, SizesInBytesOfTheDefaultSceneAreTheDesignsOnes) {
  EXPECT_EQ(precalc::ColumnBytes(kDefaultSceneSize), 335u);
  EXPECT_EQ(precalc::BlockBytes(kDefaultSceneSize), 33835u);
  // 12 header bytes plus four times a 33835-byte block with its 2-byte marker: 12 + 4 * 33837 =
  // 135360.
  EXPECT_EQ(precalc::SceneFileBytes(kDefaultSceneSize), 135360u);
  EXPECT_EQ(precalc::SceneFileBytes(SceneSize{404, 268}), 12u + 4u * (404u * 268u * 5u + 2u));
}

TEST(IorToMilliTest, StoresTheRoundedThousandfoldOnlyWhenItFits) {
  struct Case {
    float ior;
    bool fits;
    int milli;
  };
  // The limit applies to the rounded value: 32.7674 gives 32767.4, which rounds to 32767 and fits,
  // while 32.7675 rounds to 32768 and doesn't. 1.333f lies slightly below 1.333, so cutting off
  // instead of rounding would give 1332. For 1e30 the range has to be checked before converting,
  // since an out-of-range float to integer conversion is undefined.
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
  // SceneBlocks holds writable pointers because loading uses it too. The vectors are const
  // objects, so SaveScene must only read through these pointers.
  const precalc::SceneBlocks source{const_cast<std::uint8_t*>(p.data()), const_cast<std::uint8_t*>(r.data()),
                                    const_cast<std::uint8_t*>(f.data()), const_cast<std::uint8_t*>(t.data())};
  const std::string path = dir.File("TRACE.PRE");
  const common::FileResult saved = precalc::SaveScene(path, source, 1.5f);
  ASSERT_TRUE(saved.ok) << saved.message;

  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 135360u);
  // Comparing with the hand-made file fixes the layout itself; loading back alone would also pass
  // if writer and reader agreed on a wrong one.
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
  // iorMilli sits at offsets 6 and 7, after the magic and the version. Without the unsigned casts
  // a byte such as the 0xDC of 1500 would turn negative where char is signed.
  EXPECT_EQ(static_cast<unsigned char>(again[6]) | (static_cast<unsigned char>(again[7]) << 8), 1333);
  ASSERT_TRUE(precalc::LoadScene(path, blocks, flags));
  EXPECT_FLOAT_EQ(flags.sceneIor, 1.333f);
}

TEST_F(SceneFileTest, SaveRefusesAnIndexTheFileCannotHoldAndKeepsTheOldFile) {
  const std::string path = dir.File("TRACE.PRE");
  WriteFile(path, "previous");
  // 33.0 becomes 33000 thousandths, above the 32767 a signed word can hold. The save has to fail
  // without having emptied or replaced the existing file.
  const common::FileResult r = precalc::SaveScene(path, blocks, 33.0f);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.ioError, 0);
  EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
  EXPECT_EQ(ReadFile(path), "previous");
}

// Saving doesn't create missing directories; the failure is reported as a path error.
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
  // Versions 0 and 1 carry two blocks, later ones four. Version 2 does contain the transmitted
  // block, and it is loaded, but its flag stays false; only version 3 sets it. The index comes
  // from the file from version 4 on, and version 7 shows that higher numbers are read like 4.
  const Case cases[] = {
      {0, 2, false, false, 9.0f}, {1, 2, false, false, 9.0f}, {2, 4, true, false, 9.0f},
      {3, 4, true, true, 9.0f},   {4, 4, true, true, 1.5f},   {7, 4, true, true, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::fill(refracted.begin(), refracted.end(), 0xEE);
    std::fill(transmitted.begin(), transmitted.end(), 0xEE);
    // Both flags start as the opposite of what is expected, so the test passes only if the loader
    // sets them, to false as well as to true.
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
  // Overwrites bytes without changing the length, so all later offsets stay valid and just the one
  // field is wrong.
  auto with = [&](std::size_t offset, const std::string& bytes) {
    std::string s = good;
    s.replace(offset, bytes.size(), bytes);
    return s;
  };
  std::string version3WithIor = HandMadeFile(3, 4);
  // The version 3 reader takes the inserted 1500 for lastColumn and the real lastColumn, 100, for
  // lastRow, so the size no longer matches the blocks.
  version3WithIor.insert(6, "\xDC\x05", 2);  // 1500 where 100 must stand

  struct Case {
    const char* what;
    std::string bytes;
  };
  // Binary words need an explicit length, as a plain literal would end at its zero byte. The
  // swapped sizes, 67 x 101, give the same file length as 101 x 67, so only comparing columns and
  // rows can refuse them. The marker offsets follow from the layout: 12 + 33835 = 33847, then
  // 33837 further for each next block.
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
    // This also holds for a bad last marker at 135358, when all four blocks have been read
    // already. The loader therefore can't write to the caller's blocks until the whole file has
    // been checked.
    EXPECT_EQ(primary, std::vector<std::uint8_t>(kParBlockSize, 0xEE)) << "blocks untouched";
  }
  EXPECT_FALSE(precalc::LoadScene(dir.File("MISSING.PRE"), blocks, flags));
  // On some platforms a directory can be opened like a file and fails only on reading, so both
  // steps need their error handled.
  EXPECT_FALSE(precalc::LoadScene(dir.path().string(), blocks, flags)) << "a directory is no scene file";
}

// Files of every size within the limits load into blocks of their size,
// and sizes beyond them are refused by the header alone.
TEST(SceneFileSizeTest, TheReaderTakesEverySizeWithinTheLimitsAndNoOther) {
  struct Case {
    SceneSize size;
    bool valid;
  };
  // Each side must be 2 to 2048 and the product at most 1048576: 2048 x 512 and 1024 x 1024 reach
  // it exactly, while 1025 x 1024 = 1049600 is over although both sides are allowed.
  const Case cases[] = {
      {{2, 2}, true},     {{2048, 512}, true}, {{512, 2048}, true},   {{1024, 1024}, true}, {{101, 67}, true},
      {{404, 268}, true}, {{2, 2048}, true},   {{3, 7}, true},        {{2049, 2}, false},   {{2, 2049}, false},
      {{1, 67}, false},   {{101, 1}, false},   {{1025, 1024}, false}, {{2048, 513}, false}, {{1024, 1025}, false},
  };
  TempDir dir;
  const std::string path = dir.File("SCENE.PRE");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.columns << " x " << c.size.rows);
    WriteFile(path, SizedFile(c.size));
    // 9 x 9 appears in no case, so it shows whether a refused header left the caller's size alone.
    SceneSize read{9, 9};
    EXPECT_EQ(precalc::ReadSceneSize(path, read), c.valid);
    EXPECT_EQ(read, (c.valid ? c.size : SceneSize{9, 9}));

    // Blocks made for the size the file claims: taken whole or not at all.
    precalc::SceneStore store(c.size);
    std::fill(store.bytes.begin(), store.bytes.end(), 0xEE);
    precalc::SceneFlags flags{9.0f, false, false};
    EXPECT_EQ(precalc::LoadScene(path, store.blocks, flags), c.valid);
    if (c.valid) {
      EXPECT_EQ(store.bytes, Patterns(c.size));
      EXPECT_FLOAT_EQ(flags.sceneIor, 1.5f);
    } else {
      EXPECT_EQ(store.bytes, std::vector<std::uint8_t>(store.bytes.size(), 0xEE));
      EXPECT_EQ(flags.sceneIor, 9.0f);
    }
  }
}

TEST(SceneFileSizeTest, HeaderWordsOfTheLargestSidesAreRefusedBeforeAnyBlock) {
  TempDir dir;
  const std::string path = dir.File("SCENE.PRE");
  // 2048 means 2049 columns, the first count over the limit. 32768 and 65535 are negative as
  // signed words, and 65535 + 1 wraps to 0 in 16 bits, so the count has to be worked out in a
  // wider type.
  for (const int last : {2048, 4095, 32767, 32768, 65535}) {
    SCOPED_TRACE(last);
    std::string header = "GLZD";
    Word(header, 4);
    Word(header, 1500);
    Word(header, last);
    Word(header, 66);
    WriteFile(path, header);
    SceneSize read;
    EXPECT_FALSE(precalc::ReadSceneSize(path, read)) << "columns";
    // Replaces both size words at once: lastColumn becomes a valid 100, and the oversized word
    // moves from offset 8 to lastRow at offset 10.
    header.replace(8, 4, std::string("\x64\x00", 2) + header.substr(8, 2));
    WriteFile(path, header);
    EXPECT_FALSE(precalc::ReadSceneSize(path, read)) << "rows";
  }
}

TEST(SceneFileSizeTest, BlocksOfAnotherSizeRefuseTheFile) {
  TempDir dir;
  const std::string path = dir.File("SCENE.PRE");
  struct Case {
    SceneSize file, blocks;
  };
  // All these files are valid in themselves. The first is larger than the blocks and would overrun
  // them; the last two hold as many bytes as the blocks, so a check of the byte count alone would
  // let them through with their columns mixed up.
  const Case cases[] = {
      {{202, 134}, kDefaultSceneSize},
      {kDefaultSceneSize, {202, 134}},
      {{67, 101}, kDefaultSceneSize},
      {{2, 3}, {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file.columns << " x " << c.file.rows);
    WriteFile(path, SizedFile(c.file));
    precalc::SceneStore store(c.blocks);
    precalc::SceneFlags flags{9.0f, false, false};
    EXPECT_FALSE(precalc::LoadScene(path, store.blocks, flags));
    EXPECT_EQ(store.bytes, std::vector<std::uint8_t>(store.bytes.size(), 0)) << "blocks untouched";
    EXPECT_EQ(flags.sceneIor, 9.0f);
  }
}

TEST(SceneFileSizeTest, AFileOfAnySizeThatEndsEarlyIsRefusedWhole) {
  TempDir dir;
  const std::string path = dir.File("SCENE.PRE");
  for (const SceneSize size : {SceneSize{2, 2}, SceneSize{3, 5}, SceneSize{2048, 2}}) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    const std::string good = SizedFile(size);
    ASSERT_EQ(good.size(), precalc::SceneFileBytes(size));
    const std::size_t block = precalc::BlockBytes(size);
    // Every length for a small file; else every length of the header and
    // a few inside each block and marker.
    std::vector<std::size_t> lengths;
    // The 2 x 2 and 3 x 5 files are 100 and 320 bytes long and are cut at every length. The 2048 x
    // 2 file has 81940 bytes, so here only lengths 0 to 12 are added.
    for (std::size_t n = 0; n < (good.size() < 400 ? good.size() : 13); ++n) lengths.push_back(n);
    for (std::size_t k = 0; k < 4; ++k) {
      // Cuts fall before the block, after its first byte, in its middle, one byte short of its
      // end, before the marker and inside the marker. The last one, for k = 3, is one byte less
      // than the whole file, so the full length never gets into the list.
      const std::size_t start = 12 + k * (block + 2);
      for (const std::size_t n :
           {start, start + 1, start + block / 2, start + block - 1, start + block, start + block + 1}) {
        lengths.push_back(n);
      }
    }
    for (const std::size_t n : lengths) {
      WriteFile(path, good.substr(0, n));
      precalc::SceneStore store(size);
      precalc::SceneFlags flags{9.0f, false, false};
      ASSERT_FALSE(precalc::LoadScene(path, store.blocks, flags)) << "cut to " << n << " bytes";
      ASSERT_EQ(store.bytes, std::vector<std::uint8_t>(store.bytes.size(), 0)) << "cut to " << n << " bytes";
    }
    // The uncut file must load, which shows that the refusals above come from the missing bytes
    // alone.
    WriteFile(path, good);
    precalc::SceneStore store(size);
    precalc::SceneFlags flags;
    EXPECT_TRUE(precalc::LoadScene(path, store.blocks, flags)) << "whole";
  }
}

TEST(SceneFileSizeTest, SaveWritesTheSizeItsBlocksHaveAndRefusesOneNoFileCanHold) {
  TempDir dir;
  const std::string path = dir.File("TRACE.PRE");
  for (const SceneSize size : {SceneSize{2, 2}, SceneSize{404, 268}, SceneSize{2048, 512}, SceneSize{8, 3}}) {
    SCOPED_TRACE(testing::Message() << size.columns << " x " << size.rows);
    std::vector<std::vector<std::uint8_t>> source;
    for (int k = 1; k <= 4; ++k) source.push_back(Pattern(k, size));
    const precalc::SceneBlocks blocks{source[0].data(), source[1].data(), source[2].data(), source[3].data(), size};
    ASSERT_TRUE(precalc::SaveScene(path, blocks, 1.5f).ok);
    EXPECT_EQ(ReadFile(path), SizedFile(size)) << "header words lastColumn, lastRow; blocks of the size";
    SceneSize read;
    ASSERT_TRUE(precalc::ReadSceneSize(path, read));
    EXPECT_EQ(read, size);
  }
  WriteFile(path, "previous");
  // Room for four blocks of 2049 x 2, the largest size tried below, so all four pointers refer to
  // enough memory even if the blocks were read. They may share it, since no save here should
  // succeed.
  std::vector<std::uint8_t> bytes(4 * 5 * 2049 * 2);
  for (const SceneSize size : {SceneSize{1, 2}, SceneSize{2049, 2}, SceneSize{0, 0}}) {
    const precalc::SceneBlocks blocks{bytes.data(), bytes.data(), bytes.data(), bytes.data(), size};
    const common::FileResult r = precalc::SaveScene(path, blocks, 1.5f);
    EXPECT_FALSE(r.ok) << size.columns << " x " << size.rows;
    EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
  }
  EXPECT_EQ(ReadFile(path), "previous");
}

// The reader takes just the bytes its header calls for, so a file longer than SceneFileBytes still
// loads; the length must not be compared for equality.
TEST_F(SceneFileTest, BytesAfterTheLastMarkerAreIgnored) {
  EXPECT_TRUE(Load(HandMadeFile(4, 4) + "trailing"));
  EXPECT_EQ(transmitted, Pattern(4));
}

}  // namespace
