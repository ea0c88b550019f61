// `scene pov37` rendered by the real POV-Ray at the preview's size without
// antialiasing: every pixel must show the surface that GLAZBAKE's primary
// block says its eye ray hits (sky, floor, sphere), for the default camera
// and for one of its own. The textures are plain ambient colours, so the
// surface can be read off each pixel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "precalc/scene_file.h"
#include "tests/batch/batch_support.h"
#include "tests/lustr/baked_scene.h"

namespace {

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0 sky, 1 floor, 2 sphere as the scene file codes them; -1 for a colour
// that is none of the three.
int SurfaceOf(const std::uint8_t* p) {
  if (p[0] < 16 && p[1] < 16 && p[2] < 16) return precalc::kSurfaceNone;
  if (p[1] > 200 && p[0] < 16 && p[2] < 16) return precalc::kSurfaceFloor;
  if (p[0] > 200 && p[1] < 16 && p[2] < 16) return precalc::kSurfaceSphere;
  return -1;
}

struct CameraCase {
  const char* name;
  const char* precalc;  // the PRECALC section's lines, or null for the test configuration's
};

class PovrayScene : public testing::TestWithParam<CameraCase> {};

TEST_P(PovrayScene, EveryPixelOnTheSurfaceOfThePrimaryBlock) {
  if (Shell("command -v povray >/dev/null 2>&1") != 0) {
    if (InCi()) FAIL() << "povray is not installed (tools/setup.sh installs it)";
    GTEST_SKIP() << "povray is not installed; run tools/setup.sh";
  }
  const CameraCase& c = GetParam();
  lustr_test::Workspace ws;
  ASSERT_TRUE(ws.ready);
  if (c.precalc != nullptr) {
    ws.EditConfig("LIGHTPOS   5 -5 6\nCAMERAPOS  0 -6 1.3\nCAMERADIR  -0.07 1 -0.2\nAPERTURE   15\nASPECT     1.33333",
                  c.precalc);
    ASSERT_NE(ws.ReadFile("LUSTR.CFG").find(c.precalc), std::string::npos);
    ASSERT_TRUE(lustr_test::BakeScene(ws.Dir()));
  }
  const batch_test::BatchResult b = batch_test::RunBatchIn(
      ws, {"set", "sphere.ambient=1", "sphere.diffuse=0", "sphere.phong=0", "sphere.red=1", "sphere.green=0",
           "sphere.blue=0", "floor.ambient=1", "floor.diffuse=0", "floor.phong=0", "floor.red=0", "floor.green=1",
           "floor.blue=0", "scene", "pov37", "preview"});
  ASSERT_EQ(b.exitCode, 0) << b.err;
  const std::string scene = ws.ReadFile("preview.pov");
  EXPECT_NE(scene.find("povray +W101 +H67 -A"), std::string::npos) << scene;
  EXPECT_NE(scene.find("povray +W404 +H268 -A"), std::string::npos) << scene;
  EXPECT_NE(scene.find("assumed_gamma 1.0"), std::string::npos) << scene;

  // POV-Ray gets the workspace as its home, so it reads no configuration of
  // the user's.
  ASSERT_EQ(Shell("cd '" + ws.Dir().string() + "' && HOME='" + ws.Dir().string() +
                  "' povray +Ipreview.pov +Oout.png +FN +W101 +H67 -A -D +WT2 File_Gamma=1.0 Display_Gamma=1.0"
                  " >povray.log 2>&1 </dev/null"),
            0)
      << ws.ReadFile("povray.log");
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(lustr_test::ReadPng(ws.Path("out.png"), w, h, rgb));
  ASSERT_EQ(w, 101);
  ASSERT_EQ(h, 67);

  lustr_test::LoadedScene pre;
  ASSERT_TRUE(pre.Load(ws.Path("TRACE.PRE")));
  int bad = 0;
  int seen[3] = {};
  for (int y = 0; y < 67; ++y) {
    for (int x = 0; x < 101; ++x) {
      const int want = precalc::GetRayPar(pre.scene.blocks.primary, pre.scene.blocks.size, x, y).surface;
      const int got = SurfaceOf(&rgb[(static_cast<std::size_t>(y) * 101 + x) * 3]);
      if (want >= 0 && want <= 2) ++seen[want];
      if (got != want && ++bad <= 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " for " << want;
    }
  }
  EXPECT_EQ(bad, 0);
  // Each camera sees all three, so a picture of one colour cannot pass.
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
}

INSTANTIATE_TEST_SUITE_P(Cameras, PovrayScene,
                         testing::Values(CameraCase{"Default", nullptr},
                                         // From the left and higher, looking at a point, wider and flatter.
                                         CameraCase{
                                             "OwnCamera",
                                             "LIGHTPOS -4 -6 5\nCAMERAPOS 3 -5 1.5\nCAMERAAT 0 0 0.1\nAPERTURE 22\n"
                                             "ASPECT 1.6"}),
                         [](const testing::TestParamInfo<CameraCase>& info) { return std::string(info.param.name); });

}  // namespace
