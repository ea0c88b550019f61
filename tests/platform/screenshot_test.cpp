// PNG screenshots read back with libpng, and the rule that only the SDL
// backend sees SDL.
#include "platform/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Reads an 8-bit RGB or RGBA PNG into rgb triples; false when it cannot.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<std::uint8_t>& rgb) {
  png_image image{};
  // libpng's simplified API checks this field first and refuses an image whose version is not set.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // Set after the header is read, since that call fills in the file's own format, and before the
  // buffer is sized, since PNG_IMAGE_SIZE depends on it. libpng then converts whatever the file
  // holds to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return false;
  // The size is handed back only once the pixels are read, so a failed read leaves w and h as the
  // caller had them.
  w = static_cast<int>(image.width);
  h = static_cast<int>(image.height);
  return true;
}

// Gives each test an empty directory of its own and a 7 x 3 surface with known pixels and palette.
// The surface stands apart from the platform's current screen, so tests that need a screen open
// one themselves.
class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's files.
    dir_ = fs::temp_directory_path() / ("lustr_shot_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    surface_ = std::make_unique<Surface>();
    surface_->width = 7;
    surface_->height = 3;
    // Indices run 0, 12, 24 up to 240, so every pixel uses a different palette entry and all fit
    // in a byte.
    for (int i = 0; i < 21; ++i) surface_->pixels[i] = static_cast<std::uint8_t>(i * 12);
    // Components stay within the palette's 0..63 range. Entry 12, for example, is red 12, green
    // 51, blue 60, so channels written in the wrong order would show.
    for (int e = 0; e < 256; ++e) {
      surface_->palette[e * 3] = static_cast<std::uint8_t>(e % 64);
      surface_->palette[e * 3 + 1] = static_cast<std::uint8_t>(63 - e % 64);
      surface_->palette[e * 3 + 2] = static_cast<std::uint8_t>((e * 5) % 64);
    }
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::unique_ptr<Surface> surface_;
};

TEST_F(ScreenshotTest, ColoursRoundTripThroughThePalette) {
  const std::string path = (dir_ / "shot.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(*surface_, path, error)) << error;
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(ReadPng(path, w, h, rgb));
  ASSERT_EQ(w, 7);
  ASSERT_EQ(h, 3);
  for (int i = 0; i < 21; ++i) {
    const std::uint8_t* entry = surface_->palette + surface_->pixels[i] * 3;
    for (int c = 0; c < 3; ++c) {
      const int d = entry[c];
      // The expansion is written out here rather than taken from Expand6, so the two check each
      // other. Pixel 1 has index 12, whose 12, 51, 60 must come back as 48, 207, 243.
      EXPECT_EQ(rgb[i * 3 + c], (d << 2) | (d >> 4)) << "pixel " << i;
    }
  }
  EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// The top two bits are repeated at the bottom: 16 gives 64 + 1 = 65 and 63 gives 252 + 3 = 255,
// where a plain shift would stop at 252.
TEST_F(ScreenshotTest, TheSixBitExpansionSpansTheFullRange) {
  EXPECT_EQ(Expand6(0), 0);
  EXPECT_EQ(Expand6(1), 4);
  EXPECT_EQ(Expand6(16), 65);
  EXPECT_EQ(Expand6(32), 130);
  EXPECT_EQ(Expand6(63), 255);
}

TEST_F(ScreenshotTest, AFailedWriteLeavesTheOldFileAlone) {
  const fs::path kept = dir_ / "kept.png";
  { std::ofstream(kept) << "old"; }
  std::string error;
  EXPECT_FALSE(WritePng(*surface_, (dir_ / "missing" / "x.png").string(), error));
  EXPECT_NE(error.find("x.png: path not found"), std::string::npos) << error;
  // The inner directory makes the target a directory that is not empty.
  fs::create_directories(dir_ / "adir" / "inner");
  EXPECT_FALSE(WritePng(*surface_, (dir_ / "adir").string(), error));
  EXPECT_NE(error.find("is a directory"), std::string::npos) << error;
  // The iterator does not descend, so the two entries are kept.png and adir; a leftover temporary
  // or a newly made "missing" directory would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "no temporary left";
  Surface empty;
  EXPECT_FALSE(WritePng(empty, kept.string(), error));
  std::ifstream in(kept);
  std::string content;
  in >> content;
  EXPECT_EQ(content, "old");
}

TEST_F(ScreenshotTest, NamesCountUpPastTakenOnes) {
  EXPECT_EQ(fs::path(NextScreenshotName(dir_.string())).filename(), "LUSTR000.PNG");
  { std::ofstream(dir_ / "LUSTR000.PNG") << "x"; }
  { std::ofstream(dir_ / "LUSTR001.PNG") << "x"; }
  EXPECT_EQ(fs::path(NextScreenshotName(dir_.string())).filename(), "LUSTR002.PNG");
}

TEST_F(ScreenshotTest, TheScriptCommandWritesTheCurrentScreen) {
  ResetPlatformState();
  auto owned = std::make_unique<HeadlessBackend>();
  // Taken before ownership moves to the platform, as the test still has to ask the backend what it
  // recorded.
  HeadlessBackend& b = *owned;
  InstallBackend(std::move(owned));
  std::string error;
  ASSERT_TRUE(OpenVideo(320, 200, "LUSTR", error)) << error;
  const std::uint8_t white[3] = {63, 63, 63};
  SetPaletteBlock(255, 1, white);
  GetSurface().pixels[5 * 320 + 4] = 255;
  SurfaceChanged();
  const std::string path = (dir_ / "script shot.png").string();
  // The blank in the file name checks that the command takes the rest of the line as its path. The
  // second command names a directory that does not exist and must be recorded as an error, not as
  // a screenshot.
  ASSERT_TRUE(b.LoadScript("screenshot " + path + "\nscreenshot /nonexistent/dir/x.png\n", error)) << error;
  // Called for its side effect only: the script's results are looked at after this poll.
  MouseButtons();
  EXPECT_EQ(b.Screenshots(), std::vector<std::string>{path});
  EXPECT_EQ(b.ScreenshotErrors().size(), 1u);
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(ReadPng(path, w, h, rgb));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(rgb[(5 * 320 + 4) * 3], 255);
  EXPECT_EQ(rgb[(5 * 320 + 5) * 3], 0);
  ResetPlatformState();
}

// The true-colour picture shows only over the pixels that hold its key, is
// cut to the screen, and goes away when cleared or replaced by nothing.
TEST_F(ScreenshotTest, TheTrueColourPictureShowsOverItsKeyOnlyAndIsCutToTheScreen) {
  ResetPlatformState();
  InstallBackend(std::make_unique<HeadlessBackend>());
  std::string error;
  ASSERT_TRUE(OpenVideo(8, 4, "LUSTR", error)) << error;
  Surface& s = GetSurface();
  std::memcpy(s.palette, surface_->palette, sizeof s.palette);
  constexpr std::uint8_t kKey = 7;
  // Every third pixel holds its own index, a multiple of 3 and so never the key 7; all the others
  // hold the key.
  for (int i = 0; i < 32; ++i) s.pixels[i] = (i % 3 == 0) ? static_cast<std::uint8_t>(i) : kKey;
  SurfaceChanged();
  // 5 x 5 from (-2, 1): only columns 0..2 and rows 1..3 are on the screen.
  std::vector<std::uint8_t> picture(5 * 5 * 3);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(200 + i % 50);
  const std::uint64_t before = s.generation;
  SetTrueColourArea(-2, 1, 5, 5, kKey, picture.data());
  EXPECT_GT(s.generation, before) << "a new picture is a change to show";

  auto expectShot = [&](bool withPicture, const char* what) {
    const std::string path = (dir_ / "tc.png").string();
    // A failed ASSERT leaves only this lambda, so the later calls of expectShot still run.
    ASSERT_TRUE(WritePng(s, path, error)) << error;
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPng(path, w, h, rgb));
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 8; ++x) {
        const int i = y * 8 + x;
        const bool shown = withPicture && s.pixels[i] == kKey && x <= 2 && y >= 1;
        for (int c = 0; c < 3; ++c) {
          // The picture starts at column -2 and row 1, hence x + 2 and y - 1. Screen pixel (1, 2)
          // is picture pixel 5 + 3 = 8, whose bytes 24 to 26 hold 224, 225, 226.
          const int want = shown ? picture[static_cast<std::size_t>(((y - 1) * 5 + x + 2) * 3 + c)]
                                 : Expand6(s.palette[s.pixels[i] * 3 + c]);
          EXPECT_EQ(rgb[static_cast<std::size_t>(i * 3 + c)], want) << what << ": pixel " << x << "," << y;
        }
      }
    }
  };
  expectShot(true, "picture");
  ClearTrueColourArea();
  expectShot(false, "cleared");
  // The picture is put back first, so that the null one has something to replace.
  SetTrueColourArea(-2, 1, 5, 5, kKey, picture.data());
  SetTrueColourArea(0, 0, 4, 4, kKey, nullptr);
  expectShot(false, "replaced by nothing");
  // Column 8 is the first one past the right edge of the 8-pixel screen.
  SetTrueColourArea(8, 0, 5, 5, kKey, picture.data());
  expectShot(false, "wholly off the screen");
  SetTrueColourArea(-2, 1, 5, 5, kKey, picture.data());
  ASSERT_TRUE(OpenVideo(8, 4, "LUSTR", error)) << error;
  EXPECT_EQ(s.trueColour.width, 0) << "a new screen starts without the picture";
  ResetPlatformState();
}

// Only platform/sdl2/ may include SDL's headers: everything else must stay
// buildable and testable without a display library.
TEST(PlatformBoundary, NoSdlHeaderOutsideTheSdlBackend) {
  const fs::path root = LUSTR_SOURCE_DIR;
  // "#include <SDL...>" or "#include "SDL..."", blanks allowed around '#'.
  auto includesSdl = [](const std::string& line) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i = line.find_first_not_of(" \t", i + 7);
    // Only the start of the name is compared, so SDL.h and SDL2/SDL.h both match. When the quote
    // or bracket ends the line, i + 1 equals the length, which compare accepts and finds unequal.
    return i != std::string::npos && (line[i] == '<' || line[i] == '"') && line.compare(i + 1, 3, "SDL") == 0;
  };
  std::vector<std::string> offenders;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    const fs::path& p = entry.path();
    const std::string rel = fs::relative(p, root).generic_string();
    // rfind with position 0 tests for a prefix, so "build" also skips names such as build-debug.
    if (rel.rfind("build", 0) == 0 || rel.rfind(".git", 0) == 0 || rel.rfind("platform/sdl2/", 0) == 0) continue;
    const std::string ext = p.extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".cc")) continue;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line)) {
      // Offending lines are collected instead of stopping at the first, so one failure lists them
      // all.
      if (includesSdl(line)) offenders.push_back(rel + ": " + line);
    }
  }
  std::string list;
  for (const std::string& o : offenders) list += o + "\n";
  EXPECT_TRUE(offenders.empty()) << list;
}

}  // namespace
}  // namespace platform
