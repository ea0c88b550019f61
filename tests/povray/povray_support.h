#pragma once
// Running the real POV-Ray on the preview scene: a scratch home of the
// test's own, the render at the preview's size, its picture and its
// complaints, and GLAZBAKE's scenes traced for the comparison.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "precalc/precalc_settings.h"
#include "shade/shading.h"

namespace povray_test {

namespace fs = std::filesystem;

constexpr int kWidth = 101;
constexpr int kHeight = 67;
constexpr float kIor = 1.5f;

bool InCi();
bool HavePovray();

// Without POV-Ray the render tests cannot run: a skip on a developer's
// machine, a failure in CI, where the set-up script installs it.
#define REQUIRE_POVRAY()                                                                         \
  do {                                                                                           \
    if (!povray_test::HavePovray()) {                                                            \
      if (povray_test::InCi()) FAIL() << "povray is not installed (tools/setup.sh installs it)"; \
      GTEST_SKIP() << "povray is not installed; run tools/setup.sh";                             \
    }                                                                                            \
  } while (false)

std::string ReadFile(const fs::path& p);

// A scratch directory of the test's own; POV-Ray gets it as its home, so it
// finds no user configuration to read or create elsewhere.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const fs::path& Dir() const { return dir_; }

 private:
  fs::path dir_;
};

struct PovrayRun {
  int exitCode = -1;
  std::string messages;  // POV-Ray writes all its messages to stderr
};

// Renders input (in dir) to out.ppm at the preview's size, without
// antialiasing, with linear output. A render takes well under a second; a
// POV-Ray that hangs is stopped after a minute and fails the test.
PovrayRun Povray(const fs::path& dir, const std::string& input);

// The lines of POV-Ray's output that warn or complain; its option summary
// names the warning stream and does not count.
std::vector<std::string> Complaints(const std::string& messages);

// A binary PPM of 8-bit samples; false when it is anything else.
bool ReadPpm(const fs::path& p, int& w, int& h, std::vector<std::uint8_t>& rgb);

// Renders text as the picture of the preview's size.
void Render(const Scratch& scratch, const std::string& text, PovrayRun& run, std::vector<std::uint8_t>& rgb);

// A scene of GLAZBAKE's traced into blocks of its own: the default one at
// index 1.5, or these settings (with a unit camera direction) at this index.
struct Preview {
  Preview();
  Preview(const precalc::PrecalcSettings& chosen, float index);
  // The scene points into data.
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;
  float ior = kIor;
  precalc::PrecalcSettings settings;
  std::array<std::vector<std::uint8_t>, 4> data;
  shade::ShadingScene scene;

 private:
  void Trace();
};

const Preview& DefaultPreview();

}  // namespace povray_test
