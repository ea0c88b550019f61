// The "PoV 3.7" export rendered by the real POV-Ray in the preview scene,
// compared with the preview's own shading of the same texture.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "precalc/precalc_settings.h"
#include "precalc/tracer.h"
#include "render/export_text.h"
#include "render/pov_scene.h"
#include "render/shading.h"

namespace {

namespace fs = std::filesystem;
using render::TextureParams;

constexpr int kWidth = 101;
constexpr int kHeight = 67;
constexpr float kIor = 1.5f;

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

bool HavePovray() { return std::system("command -v povray >/dev/null 2>&1") == 0; }

// Without POV-Ray the render tests cannot run: a skip on a developer's
// machine, a failure in CI, where the set-up script installs it.
#define REQUIRE_POVRAY()                                                             \
  do {                                                                               \
    if (!HavePovray()) {                                                             \
      if (InCi()) FAIL() << "povray is not installed (tools/setup.sh installs it)"; \
      GTEST_SKIP() << "povray is not installed; run tools/setup.sh";                 \
    }                                                                                \
  } while (false)

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A scratch directory of the test's own; POV-Ray gets it as its home, so it
// finds no user configuration to read or create elsewhere.
class Scratch {
 public:
  Scratch() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // The process number too: the same test may run at the same time in
    // another checkout on this machine.
    dir_ = fs::path(testing::TempDir()) / ("povray_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / ".povray" / "3.7");
    std::ofstream(dir_ / ".povray" / "3.7" / "povray.conf");
  }
  ~Scratch() { fs::remove_all(dir_); }
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
};

struct PovrayRun {
  int exitCode = -1;
  std::string messages;  // POV-Ray writes all its messages to stderr
};

// Renders input (in dir) to out.ppm at the preview's size, without
// antialiasing, with linear output.
PovrayRun Povray(const fs::path& dir, const std::string& input) {
  const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() +
                              "' povray +I" + input +
                              " +Oout.ppm +FP +W101 +H67 -A -D +WT2 File_Gamma=1.0 Display_Gamma=1.0"
                              " >stdout.txt 2>stderr.txt </dev/null";
  PovrayRun run;
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.messages = ReadFile(dir / "stdout.txt") + ReadFile(dir / "stderr.txt");
  return run;
}

// The lines of POV-Ray's output that warn or complain; its option summary
// names the warning stream and does not count.
std::vector<std::string> Complaints(const std::string& messages) {
  std::vector<std::string> found;
  std::istringstream in(messages);
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("Warning Stream") != std::string::npos) continue;
    if (line.find("Warning") != std::string::npos || line.find("Error") != std::string::npos ||
        line.find("error") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

// The next number of a PPM header, past blanks and "#" comment lines.
bool HeaderNumber(std::istream& in, int& n) {
  for (;;) {
    const int c = in.peek();
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      in.get();
    } else {
      break;
    }
  }
  return static_cast<bool>(in >> n);
}

// A binary PPM of 8-bit samples; false when it is anything else.
bool ReadPpm(const fs::path& p, int& w, int& h, std::vector<std::uint8_t>& rgb) {
  std::ifstream in(p, std::ios::binary);
  char magic[2] = {};
  int maxValue = 0;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6') return false;
  if (!HeaderNumber(in, w) || !HeaderNumber(in, h) || !HeaderNumber(in, maxValue) || maxValue != 255) return false;
  in.get();
  rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<std::size_t>(in.gcount()) == rgb.size();
}

// GLAZBAKE's default scene at index 1.5, traced into blocks of its own.
struct Preview {
  Preview() {
    precalc::ReadPrecalcSettings((fs::path(testing::TempDir()) / "no such config").string(), settings);
    for (std::vector<std::uint8_t>& b : data) b.assign(precalc::kParBlockSize, 0);
    precalc::TraceSetup setup;
    setup.camera = settings.camera;
    precalc::BuildScreenAxes(settings.camera, settings.aperture, settings.aspect, setup.axes);
    setup.lightPos = settings.lightPos;
    setup.refractionIndex = kIor;
    std::ostringstream console;
    scene.blocks = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    precalc::TraceScene(setup, scene.blocks, console);
    scene.flags = {kIor, true, true};
  }
  precalc::PrecalcSettings settings;
  std::array<std::vector<std::uint8_t>, 4> data;
  render::ShadingScene scene;
};

const Preview& DefaultPreview() {
  static const Preview preview;
  return preview;
}

struct RenderCase {
  const char* name;
  TextureParams sphere;
  TextureParams light;
  double limit;  // mean |dRGB| over the sphere's pixels
};

void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

TextureParams Sphere() { return render::StartupTexture(render::kSphereTexture); }
TextureParams White() { return render::StartupTexture(render::kLightTexture); }

TextureParams Texture(std::int16_t red, std::int16_t green, std::int16_t blue, std::int16_t alpha) {
  TextureParams t = Sphere();
  t.red = red;
  t.green = green;
  t.blue = blue;
  t.alpha = alpha;
  return t;
}

TextureParams Matte() {
  TextureParams t = Texture(200, 90, 40, 0);
  t.ambient = 40;
  t.diffuse = 220;
  t.brilliance = 3;
  t.phong = 0;
  return t;
}

TextureParams Highlight() {
  TextureParams t = Texture(40, 90, 200, 0);
  t.phong = 230;
  t.phongSize = 60;
  return t;
}

TextureParams Mirror() {
  TextureParams t = Texture(180, 180, 200, 0);
  t.ambient = 30;
  t.diffuse = 80;
  t.reflection = 180;
  return t;
}

TextureParams Clear() {
  TextureParams t = Texture(120, 220, 255, 200);
  return t;
}

TextureParams Refracting() {
  TextureParams t = Texture(255, 220, 150, 160);
  t.refraction = 255;
  return t;
}

TextureParams FullGlass() {
  TextureParams t = Texture(200, 255, 220, 255);
  t.refraction = 255;
  t.phong = 200;
  t.phongSize = 40;
  return t;
}

TextureParams RefractAndTransmit() {
  TextureParams t = Texture(255, 255, 255, 200);
  t.refraction = 150;
  t.transmit = 100;
  return t;
}

TextureParams Tinted(std::int16_t red, std::int16_t green, std::int16_t blue) {
  TextureParams t = White();
  t.red = red;
  t.green = green;
  t.blue = blue;
  return t;
}

class PovrayRender : public testing::TestWithParam<RenderCase> {};

TEST_P(PovrayRender, MatchesThePreviewOnTheSphere) {
  REQUIRE_POVRAY();
  const RenderCase& c = GetParam();
  const Preview& preview = DefaultPreview();
  render::TextureTable textures = render::StartupTextures();
  textures[render::kSphereTexture] = c.sphere;
  textures[render::kLightTexture] = c.light;

  Scratch scratch;
  std::ofstream(scratch.Dir() / "preview.pov")
      << render::PovPreviewScene(preview.settings, c.light, textures[render::kFloorTexture], c.sphere, kIor);
  const PovrayRun run = Povray(scratch.Dir(), "preview.pov");
  ASSERT_EQ(run.exitCode, 0) << run.messages;
  EXPECT_TRUE(Complaints(run.messages).empty()) << run.messages;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(ReadPpm(scratch.Dir() / "out.ppm", w, h, rgb));
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);

  long total = 0;
  int pixels = 0;
  int worst = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint8_t surface = precalc::GetRayPar(preview.scene.blocks.primary, x, y).surface;
      if (surface != precalc::kSurfaceSphere) continue;
      render::Rgb shaded;
      ASSERT_TRUE(render::ShadePixel(preview.scene, textures, x, y, surface, shaded));
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
      const int d = std::abs(p[0] - shaded.red) + std::abs(p[1] - shaded.green) + std::abs(p[2] - shaded.blue);
      total += d;
      worst = std::max(worst, d);
      ++pixels;
    }
  }
  ASSERT_GT(pixels, 1000);
  const double mean = static_cast<double>(total) / (3.0 * pixels);
  RecordProperty("mean_abs_drgb", std::to_string(mean));
  std::printf("%s: mean |dRGB| %.2f over %d sphere pixels, worst pixel sum %d\n", c.name, mean, pixels, worst);
  EXPECT_LE(mean, c.limit);
}

INSTANTIATE_TEST_SUITE_P(
    Textures, PovrayRender,
    testing::Values(RenderCase{"StartUp", Sphere(), White(), 2.0},
                    RenderCase{"MatteUnderTintedLight", Matte(), Tinted(255, 200, 150), 2.0},
                    RenderCase{"Highlight", Highlight(), White(), 2.0},
                    RenderCase{"Mirror", Mirror(), White(), 2.0},
                    RenderCase{"ClearSphere", Clear(), White(), 6.0},
                    RenderCase{"RefractingGlass", Refracting(), White(), 6.0},
                    RenderCase{"FullGlass", FullGlass(), White(), 6.0},
                    RenderCase{"RefractionAndTransmit", RefractAndTransmit(), White(), 14.0}),
    [](const testing::TestParamInfo<RenderCase>& info) { return std::string(info.param.name); });

// The camera on its own: a sphere that shows only its ambient white on a
// black floor must cover exactly the pixels whose eye ray GLAZBAKE sent to
// the sphere. Half a pixel or a percent of field off shows here, where the
// mean colour hardly moves.
TEST(PovrayCamera, SphereCoversTheSamePixels) {
  REQUIRE_POVRAY();
  const Preview& preview = DefaultPreview();
  TextureParams sphere = Texture(255, 255, 255, 0);
  sphere.ambient = 255;
  sphere.diffuse = 0;
  sphere.phong = 0;
  TextureParams floor = render::StartupTexture(render::kFloorTexture);
  floor.ambient = 0;
  floor.diffuse = 0;
  floor.phong = 0;
  Scratch scratch;
  std::ofstream(scratch.Dir() / "mask.pov") << render::PovPreviewScene(preview.settings, White(), floor, sphere, kIor);
  const PovrayRun run = Povray(scratch.Dir(), "mask.pov");
  ASSERT_EQ(run.exitCode, 0) << run.messages;
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> rgb;
  ASSERT_TRUE(ReadPpm(scratch.Dir() / "out.ppm", w, h, rgb));
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  int differ = 0;
  int covered = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool glazbake = precalc::GetRayPar(preview.scene.blocks.primary, x, y).surface == precalc::kSurfaceSphere;
      const bool povray = rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3] > 128;
      covered += povray ? 1 : 0;
      if (glazbake != povray) {
        ++differ;
        ADD_FAILURE() << "column " << x << ", row " << y << ": " << (glazbake ? "sphere" : "no sphere")
                      << " in the preview";
      }
    }
  }
  EXPECT_GT(covered, 1000);
  EXPECT_EQ(differ, 0);
}

// Declarations appended to one file, twice the same name among them, are
// #included by a plain 3.7 scene without a word from POV-Ray.
TEST(PovrayInclude, AppendedExportsIncludeCleanly) {
  REQUIRE_POVRAY();
  Scratch scratch;
  const std::string file = (scratch.Dir() / "TEXTURES.INC").string();
  ASSERT_TRUE(render::AppendTextureDeclaration(file, render::kExportPov37, Sphere(), "my tex", 2, kIor).ok);
  ASSERT_TRUE(render::AppendTextureDeclaration(file, render::kExportPov37, RefractAndTransmit(), "my tex", 2, kIor).ok);
  ASSERT_TRUE(render::AppendTextureDeclaration(file, render::kExportPov37, Mirror(), "mirror", 4, kIor).ok);
  std::ofstream(scratch.Dir() / "plain.pov") << "#version 3.7;\n"
                                                "global_settings { assumed_gamma 1.0 }\n"
                                                "#include \"TEXTURES.INC\"\n"
                                                "camera { location <0, -5, 1> look_at <0, 0, 0> }\n"
                                                "light_source { <5, -5, 6> color rgb 1 }\n"
                                                "sphere { <-1, 0, 0>, 1 material { my_tex } }\n"
                                                "sphere { <1, 0, 0>, 1 material { mirror } }\n";
  const PovrayRun run = Povray(scratch.Dir(), "plain.pov");
  ASSERT_EQ(run.exitCode, 0) << run.messages;
  EXPECT_TRUE(Complaints(run.messages).empty()) << run.messages;
}

// The check above must see what POV-Ray says when something is wrong.
TEST(PovrayInclude, AWarningIsSeen) {
  REQUIRE_POVRAY();
  Scratch scratch;
  std::ofstream(scratch.Dir() / "old.pov") << "camera { location <0, -5, 1> look_at <0, 0, 0> }\n"
                                              "sphere { 0, 1 pigment { rgb 1 } }\n";
  const PovrayRun run = Povray(scratch.Dir(), "old.pov");
  EXPECT_FALSE(Complaints(run.messages).empty()) << run.messages;
}

}  // namespace
