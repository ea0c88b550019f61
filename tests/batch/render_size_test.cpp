// lustr-batch's render of a scene that is not the design's size: the PNG
// has the scene's size times the scale, and every pixel is the tests' own
// model of the optimal map, the dither (at LUSTR's place for a scene of
// that size) or the exact colours.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "batch_support.h"
#include "shade/render_pass.h"
#include "shade/texture.h"
#include "tests/lustr/baked_scene.h"
#include "tests/lustr/lustr_support.h"

namespace {

using lustr_test::View;

struct RenderSizeCase {
  const char* name;
  int columns;
  int rows;
  int scale;
  View view;
};
void PrintTo(const RenderSizeCase& c, std::ostream* os) { *os << c.name; }

class RenderAtSize : public ::testing::TestWithParam<RenderSizeCase> {};

TEST_P(RenderAtSize, IsTheModelAtTheScenesSize) {
  const RenderSizeCase& c = GetParam();
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ASSERT_TRUE(lustr_test::BakeSizedScene(ws.Dir(), c.columns, c.rows));
  std::vector<std::string> args = {"render", "out.png", "--scale", std::to_string(c.scale)};
  if (c.view == View::kDithered) args.push_back("--dither");
  if (c.view == View::kTrueColour) args.push_back("--true-colour");
  const batch_test::BatchResult b = batch_test::RunBatchIn(ws, args);
  ASSERT_EQ(b.exitCode, 0) << b.err;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(lustr_test::ReadPng(ws.Path("out.png"), w, h, rgb));
  ASSERT_EQ(w, c.columns * c.scale);
  ASSERT_EQ(h, c.rows * c.scale);
  // The whole scene at scale 1 from (9, 9), as LUSTR shows a scene of this
  // size without a PREVIEWRECT; the PNG repeats each pixel scale times.
  shade::PreviewPlace place;
  place.columns = c.columns;
  place.rows = c.rows;
  const std::vector<std::uint8_t> expected =
      lustr_test::ExpectPicture(ws.Path("TRACE.PRE"), shade::StartupTextures(), c.view, place);
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * w + x) * 3;
      const std::size_t e = (static_cast<std::size_t>(y / c.scale) * c.columns + x / c.scale) * 3;
      const bool same = rgb[at] == expected[e] && rgb[at + 1] == expected[e + 1] && rgb[at + 2] == expected[e + 2];
      if (!same && ++wrong <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
    }
  }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RenderAtSize,
                         ::testing::Values(RenderSizeCase{"OptimalMap", 202, 134, 1, View::kOptimal},
                                           RenderSizeCase{"DitherScaled", 202, 134, 2, View::kDithered},
                                           RenderSizeCase{"TrueColourScaled", 202, 134, 3, View::kTrueColour},
                                           RenderSizeCase{"OddAndSmall", 5, 3, 4, View::kOptimal}));

#if defined(__SANITIZE_ADDRESS__)
#define LUSTR_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUSTR_TEST_ASAN 1
#endif
#endif

// The largest scene at the largest scale is a picture of 805 MB; a process
// that may not have that much says so, exits as for a file not written and
// leaves the old file, instead of aborting.
TEST(RenderAtSizeMemory, TooLargeAPictureIsRefusedWithItsSize) {
#ifdef LUSTR_TEST_ASAN
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  ASSERT_TRUE(lustr_test::BakeSizedScene(ws.Dir(), 2048, 512));
  ws.WriteFile("out.png", "old");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (300u << 20);
    const rlimit limit{room, room};
    if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    // Whatever escapes would end the program: the child ends here too.
    try {
      const batch_test::BatchResult b = batch_test::RunBatchIn(ws, {"render", "out.png", "--scale", "16"});
      std::ofstream(ws.Path("err.txt")) << b.err;
      _exit(b.exitCode);
    } catch (...) {
      _exit(101);
    }
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "lustr-batch ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  ASSERT_NE(WEXITSTATUS(status), 100) << "no address-space limit could be set";
  ASSERT_NE(WEXITSTATUS(status), 101) << "the render let an exception out";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ws.ReadFile("err.txt"),
            "lustr-batch: cannot write out.png: not enough memory for a picture of 32768 x 8192 pixels\n");
  EXPECT_EQ(ws.ReadFile("out.png"), "old");
#endif
}

// The help tells render at the scene's size, not the design's fixed one.
TEST(RenderHelp, NamesNoFixedSize) {
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  const batch_test::BatchResult b = batch_test::RunBatchIn(ws, {"--help"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const std::string help = b.out + b.err;
  const std::size_t render = help.find("  render OUT.png");
  ASSERT_NE(render, std::string::npos) << help;
  const std::string entry = help.substr(render, help.find("  export ", render) - render);
  EXPECT_EQ(entry.find("101 x 67"), std::string::npos) << entry;
  EXPECT_NE(entry.find("scene's size"), std::string::npos) << entry;
}

}  // namespace
