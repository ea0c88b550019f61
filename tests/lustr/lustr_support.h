#pragma once
// Shared pieces of the LUSTR tests: a scratch directory holding a scene made
// by GLAZBAKE and the test configuration, runs of the real program (as a
// process or in this process on the headless backend), and the expected
// preview computed independently of the render pass.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "export/options_file.h"
#include "platform/headless/headless_backend.h"
#include "shade/render_pass.h"
#include "shade/shading.h"
#include "tests/support/shading_model.h"

namespace lustr_test {

// Pixel positions in the test configuration (see tests/data/lustr_test.cfg).
// The 0..1 sliders have a track 100 pixels wide starting at trackX, so the
// pointer at trackX + k gives the value k / 100.
struct SliderSpot {
  int trackX;
  int y;
};
constexpr SliderSpot kAmbient{203, 8};
constexpr SliderSpot kDiffuse{203, 19};
constexpr SliderSpot kPhong{203, 30};
constexpr SliderSpot kRefraction{203, 74};
constexpr SliderSpot kTransmit{203, 85};
constexpr SliderSpot kRed{43, 90};
constexpr SliderSpot kHue{43, 123};  // 0..360
constexpr SliderSpot kAlpha{43, 156};
constexpr SliderSpot kLinkTotal{113, 140};  // 0..2 in the link dialog

struct Spot {
  int x;
  int y;
};
constexpr Spot kSphereButton{197, 106};
constexpr Spot kFloorButton{277, 106};
constexpr Spot kExportButton{197, 130};
constexpr Spot kOptionsButton{277, 130};
constexpr Spot kLinkButton{197, 154};
constexpr Spot kDitherButton{277, 154};
constexpr Spot kHelpButton{197, 178};
constexpr Spot kQuitButton{277, 178};
// Pop-ups.
constexpr Spot kOptionsNextTarget{160, 90};
constexpr Spot kOptionsReset{110, 120};
constexpr Spot kOptionsShadingSwitch{210, 120};  // the test configuration's 'Nothing' given id 5
constexpr Spot kLinkSwitch1{80, 60};
constexpr Spot kLinkSwitch3{80, 85};
constexpr Spot kLinkSwitch5{80, 110};
constexpr Spot kHelp0PageOne{110, 90};
constexpr Spot kHelp0Missing{200, 90};
constexpr Spot kHelp0Close{160, 120};
constexpr Spot kHelp1Index{110, 120};
constexpr Spot kHelp1Close{200, 120};

// Script lines.
std::string Click(Spot s);
std::string RightClick();  // at the current position
// Press on the slider's track at trackX + k, hold for a few passes, release.
std::string Drag(SliderSpot s, int k);

// A fresh directory with TRACE.PRE (GLAZBAKE, index of refraction 1.5) and
// the test configuration as LUSTR.CFG; removed again at the end.
class Workspace {
 public:
  Workspace();
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // Writes the configuration with every occurrence of `from` replaced by `to`.
  void EditConfig(const std::string& from, const std::string& to);
  void WriteFile(const std::string& name, const std::string& bytes) const;
  std::string ReadFile(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // The options file the program left behind.
  exports::PersistentOptions Options() const;
  bool ready = false;  // false when GLAZBAKE could not make the scene

 private:
  std::filesystem::path dir_;
};

struct ProcessResult {
  int exitCode = -1;
  std::string out;  // standard output
};

// Runs the lustr executable in the workspace on the headless backend.
ProcessResult RunLustr(const Workspace& ws, const std::vector<std::string>& args, const std::string& script,
                       const std::map<std::string, std::string>& env = {});

// The program in this process: every module back to its start, a headless
// backend with the script, the working directory the workspace. The
// backend stays installed after the run so that the test can look at the
// screen, the palette and the tones.
struct InProcessResult {
  int exitCode = -1;
  std::string out;
  platform::HeadlessBackend* backend = nullptr;
};
InProcessResult RunInProcess(const Workspace& ws, const std::vector<std::string>& args, const std::string& script);

// The preview as the screen shows it: the palette index of each of the
// 101 x 67 pixels, row after row.
std::vector<std::uint8_t> ScreenPreview();
// The 6-bit r, g, b of a palette entry of the surface.
void SurfacePalette(int index, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// What the preview must show for these textures, computed from the scene
// file with the tests' own model of the shading, then the quantiser or the
// dither, not through the render pass. For the optimal map, colours[i] is the 8-bit palette colour
// the index of pixel i must have (0 for pixels without a surface).
struct ExpectedPreview {
  std::vector<std::uint8_t> indices;  // 6767, row after row
  std::vector<std::uint8_t> colours;  // 6767 x 3
  int last = 0;                       // last palette index the quantiser used
  bool trueColour = false;            // colours are the exact shaded ones
};
// target: the model of that ray tracer's shading instead of the design's.
ExpectedPreview ExpectOptimal(const std::string& sceneFile, const shade::TextureTable& textures,
                              std::optional<shading_model::RefTarget> target = std::nullopt);
// The true-colour view: the model's shaded colours themselves, black where
// nothing was hit (indices 1 where a surface was, 0 elsewhere).
ExpectedPreview ExpectTrueColour(const std::string& sceneFile, const shade::TextureTable& textures);
ExpectedPreview ExpectDithered(const std::string& sceneFile, const shade::TextureTable& textures,
                               std::optional<shading_model::RefTarget> target = std::nullopt);

// What the screen shows of the preview at its place, at any scene size and
// scale, in one of the three views: 8-bit r, g, b of every screen pixel of
// place.Picture(), row after row, from the tests' own model of the shading
// and of the quantiser, the dither (at each screen pixel's place) or the
// exact colours.
enum class View { kOptimal, kDithered, kTrueColour };
std::vector<std::uint8_t> ExpectPicture(const std::string& sceneFile, const shade::TextureTable& textures, View view,
                                        const shade::PreviewPlace& place);
// Screen pixels of place.Picture() in an RGB screenshot (width pixels a
// line) that differ from expected; the first few are reported as failures.
int PictureMismatches(const std::vector<std::uint8_t>& rgb, int width, const shade::PreviewPlace& place,
                      const std::vector<std::uint8_t>& expected);

// Pixels of the screen's preview that differ from e in index or colour
// (the first few are reported as test failures).
int PreviewMismatches(const ExpectedPreview& e);

// Pixels of the preview in an RGB screenshot (width pixels a line) whose
// colour differs from e through the 6-bit palette; index 0 must show the
// background (118, 118, 118). The first few are reported as failures.
int ShotPreviewMismatches(const std::vector<std::uint8_t>& rgb, int width, const ExpectedPreview& e);

// The same for a picture anywhere: scene pixel (x, y) as the block of
// scale x scale screen pixels from (left + x scale, top + y scale). A true-
// colour expectation is compared exactly.
struct ShotPlace {
  int left = 9;
  int top = 9;
  int scale = 1;
};
int ShotPictureMismatches(const std::vector<std::uint8_t>& rgb, int width, const ExpectedPreview& e, ShotPlace at);

// Reads an 8-bit RGB PNG screenshot; false when it cannot.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);

// The lines of a text, split at "\n" (a final line end gives no empty line).
std::vector<std::string> Lines(const std::string& text);

}  // namespace lustr_test
