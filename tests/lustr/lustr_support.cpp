/*
 * Sets up scratch directories, drives the renderer in them by script, and compares the pixels it
 * shows with pixels computed here from the same scene file. A Workspace supplies TRACE.PRE and
 * LUSTR.CFG, and RunLustr or RunInProcess then runs the program there; only the in-process run
 * leaves a surface that ScreenPreview and PreviewMismatches can read. The Expect functions get
 * their colours from ModelShade and, except for true colour, reduce them with the quantiser or the
 * ordered dither. The quantiser keeps its state between calls, so its users begin with QuantInit
 * and reset it after the last mapping.
 */
#include "lustr_support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "colour/palette.h"
#include "colour/quantiser.h"
#include "lustr/lustr_program.h"
#include "lustr/startup.h"
#include "platform/platform.h"
#include "platform/screenshot.h"
#include "precalc/scene_file.h"
#include "shade/texture.h"
#include "tests/lustr/baked_scene.h"
#include "tests/support/shading_model.h"

namespace lustr_test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string and no error, so callers see a missing file
// and an empty one alike.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// One scene per test program: GLAZBAKE is run once, its file copied.
const std::string& SceneBytes() {
  // The static is filled on the first call, and a failed bake is kept as well: the empty string
  // then leaves every later Workspace of this process not ready.
  static const std::string bytes = [] {
    std::error_code ec;
    const fs::path dir = fs::temp_directory_path(ec) / ("lustr_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir, ec);
    // The bytes have to be in memory before the directory is removed on the next line.
    std::string b = BakeScene(dir) ? Slurp(dir / "TRACE.PRE") : std::string();
    fs::remove_all(dir, ec);
    return b;
  }();
  return bytes;
}

// Runs a command with its standard output captured.
ProcessResult Capture(const std::string& command) {
  // The exit code starts at -1, which is what the caller gets when the pipe cannot be opened.
  ProcessResult r;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  std::array<char, 4096> buf{};
  std::size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) r.out.append(buf.data(), n);
  // The pipe has been read to its end by now, so the command cannot be stuck on a full pipe while
  // pclose waits for it.
  const int status = ::pclose(pipe);
  // The status is that of the shell popen starts. A normal end gives its exit code; a shell ended
  // by a signal gives -1.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Inside single quotes the shell treats only the quote itself as special, so each one closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

}  // namespace

// The move comes first because a click acts at the current position. Each piece ends in a line
// end, so pieces can be joined into one script by plain addition.
std::string Click(Spot s) { return "move " + std::to_string(s.x) + " " + std::to_string(s.y) + "\nclick left\n"; }

std::string RightClick() { return "click right\n"; }

// Drag(kAmbient, 50) moves to (253, 8), which is the value 0.5 on a 0..1 slider.
std::string Drag(SliderSpot s, int k) {
  return "move " + std::to_string(s.trackX + k) + " " + std::to_string(s.y) + "\npress left\nwait 20\nrelease left\n";
}

Workspace::Workspace() {
  std::error_code ec;
  // Tells apart the workspaces of one process, while the process id in the name tells apart test
  // programs running at the same time.
  static int counter = 0;
  dir_ = fs::temp_directory_path(ec) / ("lustr_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
  // Clears what an earlier process with the same id may have left behind.
  fs::remove_all(dir_, ec);
  fs::create_directories(dir_, ec);
  const std::string& scene = SceneBytes();
  // Leaves ready false and the directory empty; the destructor still removes it. Tests have to
  // check ready before they run anything.
  if (scene.empty()) return;
  WriteFile("TRACE.PRE", scene);
  WriteFile("LUSTR.CFG", Slurp(fs::path(LUSTR_TEST_DATA_DIR) / "lustr_test.cfg"));
  ready = true;
}

Workspace::~Workspace() {
  std::error_code ec;
  // The overload with an error code is used so that a failed removal does not throw out of the
  // destructor.
  fs::remove_all(dir_, ec);
}

void Workspace::EditConfig(const std::string& from, const std::string& to) {
  std::string cfg = ReadFile("LUSTR.CFG");
  // The search goes on behind the inserted text, so `to` may contain `from`: a section can be put
  // before "[OPTIONS]" by replacing that word with the section followed by "[OPTIONS]". Text that
  // is not found changes nothing and reports nothing. `from` must not be empty, as an empty string
  // matches at every position and the loop would not end.
  for (std::size_t at = cfg.find(from); at != std::string::npos; at = cfg.find(from, at + to.size())) {
    cfg.replace(at, from.size(), to);
  }
  WriteFile("LUSTR.CFG", cfg);
}

// Const because only the directory's contents change, not the object; RunLustr needs this to write
// its script through a const reference. An existing file is replaced whole.
void Workspace::WriteFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string Workspace::ReadFile(const std::string& name) const { return Slurp(dir_ / name); }

bool Workspace::Exists(const std::string& name) const { return fs::exists(dir_ / name); }

exports::PersistentOptions Workspace::Options() const {
  exports::PersistentOptions o;
  // A failed load is recorded as a test failure but does not stop the test, which goes on with
  // whatever o holds.
  EXPECT_TRUE(exports::LoadOptions(Path("LUSTR.OPT"), o)) << "no sound options file";
  return o;
}

ProcessResult RunLustr(const Workspace& ws, const std::vector<std::string>& args, const std::string& script,
                       const std::map<std::string, std::string>& env) {
  ws.WriteFile("script.txt", script);
  // The script can be named without a path because the shell has changed to the workspace first;
  // if that fails, && keeps the program from starting.
  std::string command = "cd " + Quote(ws.Dir().string()) + " && LUSTR_BACKEND=headless LUSTR_SCRIPT=script.txt";
  // Only the values are quoted, so the keys must be plain variable names. These assignments follow
  // the two fixed ones, so an entry for LUSTR_BACKEND or LUSTR_SCRIPT takes their place.
  for (const auto& [k, v] : env) command += " " + k + "=" + Quote(v);
  command += " " + Quote(LUSTR_EXE);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>/dev/null";
  return Capture(command);
}

InProcessResult RunInProcess(const Workspace& ws, const std::vector<std::string>& args, const std::string& script) {
  InProcessResult r;
  // Earlier tests in this process may have left module state behind, so the reset comes before the
  // new backend is installed.
  lustr::ResetAllModules();
  auto backend = std::make_unique<platform::HeadlessBackend>();
  std::string error;
  EXPECT_TRUE(backend->LoadScript(script, error)) << error;
  // Taken before the move below, which leaves `backend` empty. The result only borrows the
  // pointer.
  r.backend = backend.get();
  platform::InstallBackend(std::move(backend));
  // The working directory belongs to the whole process, so it is put back after the run; otherwise
  // relative paths in later tests would start from a workspace that is gone.
  const fs::path old = fs::current_path();
  fs::current_path(ws.Dir());
  // Every capture needs its matching GetCapturedStdout, since the test library allows just one
  // capture of standard output at a time.
  testing::internal::CaptureStdout();
  r.exitCode = lustr::RunRenderer(args);
  r.out = testing::internal::GetCapturedStdout();
  fs::current_path(old);
  return r;
}

std::vector<std::uint8_t> ScreenPreview() {
  const platform::Surface& s = platform::GetSurface();
  std::vector<std::uint8_t> v(static_cast<std::size_t>(101 * 67));
  for (int y = 0; y < 67; ++y) {
    // The preview's top left corner is at (9, 9) on the surface: v[102] is preview pixel (1, 1),
    // read from surface pixel (10, 10).
    for (int x = 0; x < 101; ++x) v[static_cast<std::size_t>(y * 101 + x)] = s.pixels[(y + 9) * s.width + (x + 9)];
  }
  return v;
}

void SurfacePalette(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b) {
  const platform::Surface& s = platform::GetSurface();
  // The palette is flat, three bytes an entry: index 10 is at bytes 30 to 32.
  r = s.palette[index * 3];
  g = s.palette[index * 3 + 1];
  b = s.palette[index * 3 + 2];
}

namespace {

// The colour of preview pixel (x, y) as the tests' own model of the shading
// has it; a pixel without a surface keeps the colour it has.
void ModelShade(const LoadedScene& s, const shade::TextureTable& textures, int x, int y, shade::Rgb& colour,
                std::optional<shading_model::RefTarget> target = std::nullopt) {
  shading_model::RefPixelInput in;
  in.rays[shading_model::kPrimary] = precalc::GetRayPar(s.scene.blocks.primary, s.scene.blocks.size, x, y);
  in.rays[shading_model::kReflected] = precalc::GetRayPar(s.scene.blocks.reflected, s.scene.blocks.size, x, y);
  in.rays[shading_model::kRefracted] = precalc::GetRayPar(s.scene.blocks.refracted, s.scene.blocks.size, x, y);
  in.rays[shading_model::kTransmitted] = precalc::GetRayPar(s.scene.blocks.transmitted, s.scene.blocks.size, x, y);
  in.hasRefracted = s.scene.flags.sceneHasRefracted;
  in.hasTransmitted = s.scene.flags.sceneHasTransmitted;
  const std::uint8_t surface = in.rays[shading_model::kPrimary].surface;
  // Only the primary ray's surface number decides whether the pixel is shaded; the other three
  // rays do not count here.
  if (surface != 1 && surface != 2) return;
  colour = shading_model::ToRgb(target ? shading_model::RefPixelAsTarget(in, textures, *target)
                                       : shading_model::RefPixel(in, textures));
}

}  // namespace

ExpectedPreview ExpectTrueColour(const std::string& sceneFile, const shade::TextureTable& textures) {
  LoadedScene s;
  EXPECT_TRUE(s.Load(sceneFile)) << sceneFile;
  ExpectedPreview e;
  // Makes ShotPictureMismatches compare exactly. PreviewMismatches does not look at this flag.
  e.trueColour = true;
  e.indices.assign(101 * 67, 0);
  e.colours.assign(101 * 67 * 3, 0);
  for (int y = 0; y < 67; ++y) {
    for (int x = 0; x < 101; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 101 + x);
      if (precalc::GetRayPar(s.scene.blocks.primary, s.scene.blocks.size, x, y).surface == 0) continue;
      shade::Rgb c{};
      ModelShade(s, textures, x, y, c);
      e.indices[i] = 1;
      e.colours[i * 3] = c.red;
      e.colours[i * 3 + 1] = c.green;
      e.colours[i * 3 + 2] = c.blue;
    }
  }
  return e;
}

ExpectedPreview ExpectOptimal(const std::string& sceneFile, const shade::TextureTable& textures,
                              std::optional<shading_model::RefTarget> target) {
  LoadedScene s;
  EXPECT_TRUE(s.Load(sceneFile)) << sceneFile;
  std::vector<shade::Rgb> shaded(101 * 67);
  std::vector<std::uint8_t> surface(101 * 67);
  // Has to come before the first colour is added. The sequence is then add, build, get the
  // palette, map, reset.
  colour::QuantInit(228, 1);
  for (int y = 0; y < 67; ++y) {
    for (int x = 0; x < 101; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 101 + x);
      surface[i] = precalc::GetRayPar(s.scene.blocks.primary, s.scene.blocks.size, x, y).surface;
      ModelShade(s, textures, x, y, shaded[i], target);
      // Pixels without a surface are added too, although they are never mapped below; leaving them
      // out could give a different palette.
      EXPECT_TRUE(colour::QuantAddColour(shaded[i].red, shaded[i].green, shaded[i].blue));
    }
  }
  ExpectedPreview e;
  EXPECT_GT(colour::QuantBuildPalette(), 0);
  colour::PaletteTable palette{};
  std::int16_t first = 0;
  std::int16_t last = 0;
  colour::QuantGetPalette(palette, first, last);
  e.last = last;
  e.indices.assign(101 * 67, 0);
  e.colours.assign(101 * 67 * 3, 0);
  for (std::size_t i = 0; i < shaded.size(); ++i) {
    // Keeps index 0 and the zero colours from the assign calls above.
    if (surface[i] == 0) continue;
    const std::int16_t index = colour::QuantMapColour(shaded[i].red, shaded[i].green, shaded[i].blue);
    e.indices[i] = static_cast<std::uint8_t>(index);
    e.colours[i * 3] = palette[static_cast<std::size_t>(index)].red;
    e.colours[i * 3 + 1] = palette[static_cast<std::size_t>(index)].green;
    e.colours[i * 3 + 2] = palette[static_cast<std::size_t>(index)].blue;
  }
  // Only after the last QuantMapColour, which works on the palette just built.
  colour::ResetQuantState();
  return e;
}

ExpectedPreview ExpectDithered(const std::string& sceneFile, const shade::TextureTable& textures,
                               std::optional<shading_model::RefTarget> target) {
  LoadedScene s;
  EXPECT_TRUE(s.Load(sceneFile)) << sceneFile;
  ExpectedPreview e;
  e.indices.assign(101 * 67, 0);
  e.colours.assign(101 * 67 * 3, 0);
  for (int y = 0; y < 67; ++y) {
    for (int x = 0; x < 101; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * 101 + x);
      shade::Rgb c;
      ModelShade(s, textures, x, y, c, target);
      // The cube entry of the ordered dither, at the pixel's screen place.
      const int sx = x + 9;
      const int sy = y + 9;
      // The 16 x 16 matrix repeats over the screen, so preview pixel (0, 0) at screen (9, 9) takes
      // entry 9 * 16 + 9 = 153.
      const int threshold = colour::kBayerMatrix[(sy & 15) * 16 + (sx & 15)];
      int level[3];
      const int v[3] = {c.red, c.green, c.blue};
      for (int k = 0; k < 3; ++k) {
        // Scales a channel to five steps and lets the threshold decide on the remainder. A value
        // of 100 gives 500, which is 1 with 244 left over: level 2 where the threshold is below
        // 244, level 1 elsewhere. A value of 255 gives 1275, or 4 with 251 left over, so the level
        // never exceeds 5.
        const int p = v[k] * 5;
        level[k] = p / 256 + (threshold < p % 256 ? 1 : 0);
      }
      // The levels are the digits of a base 6 number, moved up by one: (0, 0, 0) is index 1 and
      // (5, 5, 5) is 1 + 180 + 30 + 5 = 216. Index 0 is thus never produced.
      e.indices[i] = static_cast<std::uint8_t>(1 + 36 * level[0] + 6 * level[1] + level[2]);
      for (int k = 0; k < 3; ++k)
        e.colours[i * 3 + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(51 * level[k]);
    }
  }
  return e;
}

std::vector<std::uint8_t> ExpectPicture(const std::string& sceneFile, const shade::TextureTable& textures, View view,
                                        const shade::PreviewPlace& place) {
  LoadedScene s;
  EXPECT_TRUE(s.Load(sceneFile)) << sceneFile;
  const precalc::SceneSize size = s.scene.blocks.size;
  std::vector<shade::Rgb> shaded(size.Pixels());
  std::vector<std::uint8_t> surface(size.Pixels());
  for (int y = 0; y < size.rows; ++y) {
    for (int x = 0; x < size.columns; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * size.columns + x;
      surface[i] = precalc::GetRayPar(s.scene.blocks.primary, size, x, y).surface;
      ModelShade(s, textures, x, y, shaded[i]);
    }
  }
  // The optimal map's palette, made from every pixel in row order.
  colour::PaletteTable palette{};
  // The palette comes from the whole scene, also when `place` shows only part of it, because
  // pixels outside the shown part influence it too.
  if (view == View::kOptimal) {
    colour::QuantInit(228, 1);
    for (const shade::Rgb& c : shaded) EXPECT_TRUE(colour::QuantAddColour(c.red, c.green, c.blue));
    EXPECT_GT(colour::QuantBuildPalette(), 0);
    std::int16_t first = 0;
    std::int16_t last = 0;
    colour::QuantGetPalette(palette, first, last);
  }
  // The 8-bit colour a 6-bit DAC value shows as.
  const auto shown = [](int c8) { return platform::Expand6(static_cast<std::uint8_t>(c8 >> 2)); };
  const int width = place.columns * place.scale;
  const int height = place.rows * place.scale;
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int sy = 0; sy < height; ++sy) {
    for (int sx = 0; sx < width; ++sx) {
      // Integer division turns each scene pixel into a block of scale x scale screen pixels: at
      // scale 3, sx 0 to 2 take firstColumn and sx 3 takes the next column.
      const std::size_t i = static_cast<std::size_t>(place.firstRow + sy / place.scale) * size.columns +
                            place.firstColumn + sx / place.scale;
      const shade::Rgb c = shaded[i];
      std::uint8_t* out = &rgb[(static_cast<std::size_t>(sy) * width + sx) * 3];
      // The exact colours skip `shown`, which drops the low two bits and so makes 116 to 119 look
      // the same.
      if (view == View::kTrueColour) {
        out[0] = c.red;
        out[1] = c.green;
        out[2] = c.blue;
      } else if (view == View::kOptimal) {
        if (surface[i] == 0) {
          out[0] = out[1] = out[2] = shown(118);  // the background, index 0
          continue;
        }
        const std::int16_t index = colour::QuantMapColour(c.red, c.green, c.blue);
        out[0] = shown(palette[static_cast<std::size_t>(index)].red);
        out[1] = shown(palette[static_cast<std::size_t>(index)].green);
        out[2] = shown(palette[static_cast<std::size_t>(index)].blue);
      } else {
        const int px = place.left + sx;
        const int py = place.top + sy;
        // The threshold follows the screen pixel, not the scene pixel, so the screen pixels of one
        // enlarged scene pixel can get different levels.
        const int threshold = colour::kBayerMatrix[(py & 15) * 16 + (px & 15)];
        const int v[3] = {c.red, c.green, c.blue};
        for (int k = 0; k < 3; ++k) {
          const int p = v[k] * 5;
          // The same level arithmetic as in ExpectDithered, with the cube colour then passed
          // through the 6-bit palette.
          out[k] = shown(51 * (p / 256 + (threshold < p % 256 ? 1 : 0)));
        }
      }
    }
  }
  if (view == View::kOptimal) colour::ResetQuantState();
  return rgb;
}

int PictureMismatches(const std::vector<std::uint8_t>& rgb, int width, const shade::PreviewPlace& place,
                      const std::vector<std::uint8_t>& expected) {
  const int w = place.columns * place.scale;
  const int h = place.rows * place.scale;
  int wrong = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // `rgb` is the whole screenshot and is addressed by screen position; `expected` holds just
      // the picture and is addressed from its own corner. It must have w * h * 3 values.
      const std::size_t at = (static_cast<std::size_t>(place.top + y) * width + place.left + x) * 3;
      const std::size_t e = (static_cast<std::size_t>(y) * w + x) * 3;
      // A screenshot that ends too early stops the comparison, and the added one keeps the result
      // from being 0 even if everything so far matched.
      if (at + 2 >= rgb.size()) return wrong + 1;
      const bool same = rgb[at] == expected[e] && rgb[at + 1] == expected[e + 1] && rgb[at + 2] == expected[e + 2];
      // The increment runs for every differing pixel, so the count is complete while only the
      // first five are reported.
      if (!same && ++wrong <= 5) {
        ADD_FAILURE() << "screen pixel (" << place.left + x << ", " << place.top + y << "): " << int(rgb[at]) << ","
                      << int(rgb[at + 1]) << "," << int(rgb[at + 2]) << " expected " << int(expected[e]) << ","
                      << int(expected[e + 1]) << "," << int(expected[e + 2]);
      }
    }
  }
  return wrong;
}

int PreviewMismatches(const ExpectedPreview& e) {
  // Reads the surface of this process, so it needs a RunInProcess before it; a RunLustr child
  // leaves nothing here to compare.
  const std::vector<std::uint8_t> screen = ScreenPreview();
  int wrong = 0;
  for (std::size_t i = 0; i < screen.size(); ++i) {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    SurfacePalette(screen[i], r, g, b);
    // Index 0 is the background, whatever its colour; every other index
    // must show the expected colour through the 6-bit palette.
    const bool same = screen[i] == e.indices[i] &&
                      (e.indices[i] == 0 || (r == e.colours[i * 3] >> 2 && g == e.colours[i * 3 + 1] >> 2 &&
                                             b == e.colours[i * 3 + 2] >> 2));
    // The surface palette has 6-bit values and the expectation 8-bit ones, hence the shifts above:
    // an expected 203 matches a palette value of 50.
    if (!same && ++wrong <= 5) {
      ADD_FAILURE() << "pixel (" << i % 101 << ", " << i / 101 << "): index " << int(screen[i]) << " expected "
                    << int(e.indices[i]);
    }
  }
  return wrong;
}

int ShotPreviewMismatches(const std::vector<std::uint8_t>& rgb, int width, const ExpectedPreview& e) {
  // The default ShotPlace is the main preview's place: corner (9, 9), scale 1.
  return ShotPictureMismatches(rgb, width, e, ShotPlace{});
}

int ShotPictureMismatches(const std::vector<std::uint8_t>& rgb, int width, const ExpectedPreview& e, ShotPlace at) {
  // The 8-bit colour a 6-bit DAC value shows as.
  const auto shown = [](int c8) { return platform::Expand6(static_cast<std::uint8_t>(c8 >> 2)); };
  int wrong = 0;
  for (int y = 0; y < 67 * at.scale; ++y) {
    for (int x = 0; x < 101 * at.scale; ++x) {
      // Evaluated from left to right, so y is reduced to a scene row before the multiplication: at
      // scale 3, (x, y) = (7, 4) gives 1 * 101 + 2 = 103.
      const std::size_t i = static_cast<std::size_t>(y / at.scale * 101 + x / at.scale);
      const std::size_t pixel = static_cast<std::size_t>(y + at.top) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x + at.left);
      const std::size_t where = pixel * 3;
      if (where + 2 >= rgb.size()) return wrong + 1;
      bool same = true;
      for (std::size_t k = 0; k < 3; ++k) {
        int want = e.indices[i] == 0 ? shown(118) : shown(e.colours[i * 3 + k]);
        // Replaces the palette colour, and the background colour as well: in true colour a pixel
        // without a surface is expected to be black.
        if (e.trueColour) want = e.colours[i * 3 + k];
        same = same && rgb[where + k] == want;
      }
      if (!same && ++wrong <= 5) {
        ADD_FAILURE() << "shot pixel (" << x << ", " << y << ") of the picture at (" << at.left << ", " << at.top
                      << "): " << int(rgb[where]) << "," << int(rgb[where + 1]) << "," << int(rgb[where + 2]);
      }
    }
  }
  return wrong;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  png_image image{};
  // libpng checks the version, so it must be set before the read begins.
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
  // The format is chosen between the two read calls: PNG_IMAGE_SIZE below depends on it, and
  // libpng converts the pixels to it.
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 packs the rows without padding, which is the layout the mismatch functions
  // index. On failure `rgb` may already be changed, while width and height are not.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    // An empty line in the middle is kept: "a\n\nb" gives "a", "" and "b".
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Keeps a last line that has no line end; an empty text gives no lines at all.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace lustr_test
