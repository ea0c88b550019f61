/*
 * Runs the povray command for the render tests, brings back its picture and messages, and traces
 * the preview scenes they are compared with. Render writes the scene text into a Scratch
 * directory, Povray runs there with that directory as its home, and ReadPpm reads out.ppm once the
 * exit code is known to be 0. A Preview traces in its constructor into buffers it owns, and its
 * scene points into them. DefaultPreview keeps one such trace for the whole process.
 */
#include "tests/povray/povray_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "precalc/tracer.h"

namespace povray_test {

// Only the exact text "true" counts; with CI=1 a missing POV-Ray is still a skip.
bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

bool HavePovray() { return std::system("command -v povray >/dev/null 2>&1") == 0; }

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Scratch::Scratch() {
  // This is null outside a running test, so a Scratch may only be made within one.
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  // Parameterised tests have slashes in their names, which would otherwise become nested
  // directories.
  for (char& c : name)
    if (c == '/') c = '_';
  // The process number too: the same test may run at the same time in
  // another checkout on this machine.
  dir_ = fs::path(testing::TempDir()) / ("povray_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_ / ".povray" / "3.7");
  std::ofstream(dir_ / ".povray" / "3.7" / "povray.conf");
}

Scratch::~Scratch() { fs::remove_all(dir_); }

PovrayRun Povray(const fs::path& dir, const std::string& input) {
  // The size repeats kWidth and kHeight as text, so they must change together. When the minute is
  // up, timeout exits with 124, and a hang reaches the caller as a failed run.
  const std::string command = "cd '" + dir.string() + "' && HOME='" + dir.string() + "' timeout 60 povray +I" + input +
                              " +Oout.ppm +FP +W101 +H67 -A -D +WT2 File_Gamma=1.0 Display_Gamma=1.0"
                              " >stdout.txt 2>stderr.txt </dev/null";
  PovrayRun run;
  const int status = std::system(command.c_str());
  // -1 stands for a shell that did not exit normally, such as one ended by a signal.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.messages = ReadFile(dir / "stdout.txt") + ReadFile(dir / "stderr.txt");
  return run;
}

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
namespace {

// The >> operator skips blanks but not comments, so both are skipped by hand. End of input or a
// non-digit gives false.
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

}  // namespace

bool ReadPpm(const fs::path& p, int& w, int& h, std::vector<std::uint8_t>& rgb) {
  std::ifstream in(p, std::ios::binary);
  char magic[2] = {};
  int maxValue = 0;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6') return false;
  if (!HeaderNumber(in, w) || !HeaderNumber(in, h) || !HeaderNumber(in, maxValue) || maxValue != 255) return false;
  // Exactly one blank ends the header. Skipping more would swallow pixel bytes that happen to be
  // 10 or 32.
  in.get();
  rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<std::size_t>(in.gcount()) == rgb.size();
}

// Returns void because the ASSERT macros need it; callers must check for a fatal failure before
// they use rgb.
void Render(const Scratch& scratch, const std::string& text, PovrayRun& run, std::vector<std::uint8_t>& rgb) {
  std::ofstream(scratch.Dir() / "preview.pov") << text;
  run = Povray(scratch.Dir(), "preview.pov");
  ASSERT_EQ(run.exitCode, 0) << run.messages;
  int w = 0;
  int h = 0;
  ASSERT_TRUE(ReadPpm(scratch.Dir() / "out.ppm", w, h, rgb)) << run.messages;
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
}

Preview::Preview() {
  // The file named does not exist, so no configuration on the machine can alter the default scene.
  precalc::ReadPrecalcSettings((fs::path(testing::TempDir()) / "no such config").string(), settings);
  Trace();
}

Preview::Preview(const precalc::PrecalcSettings& chosen, float index) : ior(index), settings(chosen) { Trace(); }

void Preview::Trace() {
  // The buffers get their size before their addresses go into scene.blocks; resizing them later
  // would leave the scene pointing at freed memory.
  for (std::vector<std::uint8_t>& b : data) b.assign(precalc::kParBlockSize, 0);
  precalc::TraceSetup setup;
  setup.camera = settings.camera;
  precalc::BuildScreenAxes(settings.camera, settings.aperture, settings.aspect, precalc::kDefaultSceneSize, setup.axes);
  setup.lightPos = settings.lightPos;
  setup.refractionIndex = ior;
  std::ostringstream console;
  scene.blocks = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
  precalc::TraceScene(setup, scene.blocks, console);
  scene.flags = {ior, true, true};
}

const Preview& DefaultPreview() {
  static const Preview preview;
  return preview;
}

}  // namespace povray_test
