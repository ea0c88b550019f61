// Every command that README.md and the man pages show, run as a reader
// would run it, in order, in a directory of its own with the shipped
// configuration and a scene of index 1.5 (what tools/run.sh makes): each
// must succeed, none may write over a file an earlier one of the same page
// wrote, and a POV-Ray render of a scene lustr-batch wrote must look like
// LUSTR's own picture of it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/lustr/baked_scene.h"

namespace {

namespace fs = std::filesystem;

// Commands the pages show that this test leaves alone, and why; any other
// command must be one it runs.
struct NotRunHere {
  const char* command;
  const char* why;
};
constexpr NotRunHere kNotRunHere[] = {
    {"bash tools/run.sh", "builds into the checkout's own build/ and opens LUSTR's window"},
    {"bash tools/test.sh", "the whole test run, this test among it"},
    {"bash tools/web.sh", "the browser stage of tools/test.sh runs it"},
    {"cd build-web && python3 -m http.server 8000", "a server until stopped; the browser stage serves the page itself"},
};

// The programs a command may run here.
const char* const kPrograms[] = {"lustr-batch", "glazbake", "lustr", "povray", "echo"};

// POV-Ray's picture and LUSTR's differ by about 2 on average where the
// scene is right; without File_Gamma=1.0 by about 50.
constexpr double kMostMeanDifference = 8.0;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The parts of a command line between "&&" and "|".
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> parts;
  std::string part;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line.compare(i, 2, "&&") == 0 || line[i] == '|') {
      parts.push_back(Trim(part));
      part.clear();
      if (line[i] == '&') ++i;
    } else {
      part += line[i];
    }
  }
  parts.push_back(Trim(part));
  return parts;
}

// The lines of Markdown's code blocks (indented by four spaces or fenced),
// without comments.
std::vector<std::string> MarkdownCommands(const std::string& text) {
  std::vector<std::string> commands;
  std::istringstream in(text);
  bool fenced = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("```", 0) == 0) {
      fenced = !fenced;
      continue;
    }
    if (!fenced && line.rfind("    ", 0) != 0) continue;
    const std::string command = Trim(line);
    if (!command.empty() && command[0] != '#') commands.push_back(command);
  }
  return commands;
}

// The lines between .nf and .fi of a man page's EXAMPLES section, with the
// escapes a command needs undone; empty with a message in error when a
// line holds another escape.
std::vector<std::string> ManExampleCommands(const std::string& text, std::string& error) {
  std::vector<std::string> commands;
  std::istringstream in(text);
  bool examples = false;
  bool filled = true;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(".SH", 0) == 0) {
      examples = line == ".SH EXAMPLES";
      continue;
    }
    if (!examples) continue;
    if (line == ".nf") {
      filled = false;
    } else if (line == ".fi") {
      filled = true;
    } else if (!filled && !line.empty() && line[0] != '.') {
      std::string command;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
          command += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '-') {
          command += '-';
          ++i;
        } else if (i + 1 < line.size() && line[i + 1] == 'e') {
          command += '\\';
          ++i;
        } else {
          error = "an escape this test does not undo in \"" + line + "\"";
          return {};
        }
      }
      commands.push_back(Trim(command));
    }
  }
  return commands;
}

// A PNG's bytes as stored, red, green and blue: no gamma applied, as
// POV-Ray's File_Gamma=1.0 files carry a gamma of 1.0 that a converting
// reader would undo.
bool ReadRawPng(const fs::path& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) == static_cast<std::size_t>(width) * 3) {
      rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
      std::vector<png_bytep> rows(static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y)
        rows[static_cast<std::size_t>(y)] = &rgb[static_cast<std::size_t>(y) * width * 3];
      png_read_image(png, rows.data());
      ok = true;
    }
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  std::fclose(f);
  return ok;
}

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name) {
    dir_ = fs::temp_directory_path() / ("lustr_docs_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& Path() const { return dir_; }

 private:
  fs::path dir_;
};

// The regular files of a directory with their bytes.
std::map<std::string, std::string> Files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file()) files[e.path().filename().string()] = Slurp(e.path());
  }
  return files;
}

struct Page {
  const char* name;  // below the checkout
};

class DocumentedCommands : public testing::TestWithParam<Page> {
 protected:
  // Runs a command line in dir with the built programs first on the PATH;
  // its exit code, its output in log.
  int Run(const fs::path& dir, const std::string& line, std::string& log) const {
    const fs::path out = dir.parent_path() / (dir.filename().string() + ".log");
    const std::string command =
        "cd " + Quoted(dir.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY PATH=" + Quoted(bin_.Path().string()) +
        ":\"$PATH\" HOME=" + Quoted(dir.string()) +
        " TERM=dumb LUSTR_BACKEND=headless LUSTR_SCRIPT=" + Quoted((bin_.Path() / "quit.txt").string()) + " bash -c " +
        Quoted(line) + " </dev/null >" + Quoted(out.string()) + " 2>&1";
    const int code = Shell(command);
    log = Slurp(out);
    fs::remove(out);
    return code;
  }

  void SetUp() override {
    for (const auto& [name, exe] : {std::pair<const char*, const char*>{"lustr-batch", LUSTR_BATCH_EXE},
                                    {"glazbake", GLAZBAKE_EXE},
                                    {"lustr", LUSTR_EXE}}) {
      fs::create_symlink(exe, bin_.Path() / name);
    }
    // A LUSTR that a page starts quits at once.
    std::ofstream(bin_.Path() / "quit.txt") << "wait 300\nkey q\n";
  }

  ScratchDir bin_{std::string(GetParam().name).substr(0, 6) + "_bin"};
};

TEST_P(DocumentedCommands, RunAsShownWithoutWritingOverEachOther) {
  const fs::path source = LUSTR_SOURCE_DIR;
  const std::string page = GetParam().name;
  const std::string text = Slurp(source / page);
  ASSERT_FALSE(text.empty()) << page;
  std::string error;
  const std::vector<std::string> lines =
      page.ends_with(".md") ? MarkdownCommands(text) : ManExampleCommands(text, error);
  ASSERT_TRUE(error.empty()) << page << ": " << error;

  ScratchDir work(fs::path(page).filename().string());
  const fs::path dir = work.Path() / "run";
  fs::create_directories(dir);
  fs::copy_file(source / "data" / "LUSTR.CFG", dir / "LUSTR.CFG");
  ASSERT_TRUE(lustr_test::BakeScene(dir));

  std::map<std::string, std::string> before = Files(dir);
  std::map<std::string, std::string> writtenBy;  // file: the command that wrote it
  for (const std::string& line : lines) {
    bool known = false;
    for (const NotRunHere& n : kNotRunHere) known = known || line == n.command;
    if (known) continue;
    bool runnable = true;
    bool startsLustr = false;
    for (const std::string& part : Parts(line)) {
      const std::vector<std::string> words = Words(part);
      bool program = false;
      for (const char* p : kPrograms) program = program || (!words.empty() && words[0] == p);
      runnable = runnable && program;
      startsLustr = startsLustr || (!words.empty() && words[0] == "lustr");
    }
    if (!runnable) {
      ADD_FAILURE() << page << " shows \"" << line << "\", which this test neither runs nor lists as not run here";
      continue;
    }
    if (line.find("povray") != std::string::npos && Shell("command -v povray >/dev/null 2>&1") != 0) {
      const char* ci = std::getenv("CI");
      if (ci != nullptr && std::string(ci) == "true") FAIL() << "povray is not installed (tools/setup.sh installs it)";
      GTEST_SKIP() << "povray is not installed; run tools/setup.sh";
    }

    std::string log;
    const int code = Run(dir, line, log);
    // LUSTR ends a session with 99.
    EXPECT_TRUE(code == 0 || (startsLustr && code == 99)) << page << ": \"" << line << "\" ended with " << code << ":\n"
                                                          << log;
    const std::map<std::string, std::string> after = Files(dir);
    for (const auto& [name, bytes] : after) {
      const auto old = before.find(name);
      if (old != before.end() && old->second == bytes) continue;
      const auto earlier = writtenBy.find(name);
      if (earlier != writtenBy.end()) {
        ADD_FAILURE() << page << ": \"" << line << "\" writes over " << name << ", which \"" << earlier->second
                      << "\" wrote";
      }
      writtenBy[name] = line;
    }
    before = after;

    // POV-Ray's render of a scene from lustr-batch against LUSTR's own
    // picture of the same textures, at the same size: the batch command
    // again, in a copy of the directory, with a true-colour render added.
    for (const std::string& part : Parts(line)) {
      const std::vector<std::string> words = Words(part);
      if (words.empty() || words[0] != "povray") continue;
      int width = 0;
      std::string scene;
      std::string picture;
      for (const std::string& w : words) {
        if (w.rfind("+W", 0) == 0) width = std::atoi(w.c_str() + 2);
        if (w.rfind("+I", 0) == 0) scene = w.substr(2);
        if (w.rfind("+O", 0) == 0) picture = w.substr(2);
      }
      if (picture.empty()) picture = fs::path(scene).replace_extension(".png").string();
      const auto maker = writtenBy.find(scene);
      ASSERT_NE(maker, writtenBy.end()) << page << ": no command before \"" << line << "\" wrote " << scene;
      std::string batch;
      for (const std::string& p : Parts(maker->second)) {
        if (p.rfind("lustr-batch ", 0) == 0) batch = p;
      }
      ASSERT_FALSE(batch.empty()) << scene << " was not written by lustr-batch";
      ASSERT_EQ(width % 101, 0) << line;
      const fs::path copy = work.Path() / "reference";
      fs::remove_all(copy);
      fs::copy(dir, copy);
      ASSERT_EQ(
          Run(copy, batch + " render lustr-picture.png --true-colour --scale " + std::to_string(width / 101), log), 0)
          << log;
      int pw = 0, ph = 0, lw = 0, lh = 0;
      std::vector<std::uint8_t> pov, lustr;
      ASSERT_TRUE(ReadRawPng(dir / picture, pw, ph, pov)) << picture;
      ASSERT_TRUE(ReadRawPng(copy / "lustr-picture.png", lw, lh, lustr));
      ASSERT_EQ(pw, lw);
      ASSERT_EQ(ph, lh);
      double sum = 0;
      for (std::size_t i = 0; i < pov.size(); ++i) sum += std::abs(static_cast<int>(pov[i]) - lustr[i]);
      const double mean = sum / static_cast<double>(pov.size());
      EXPECT_LT(mean, kMostMeanDifference)
          << page << ": \"" << line << "\" gives a picture that differs from LUSTR's by " << mean << " on average";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, DocumentedCommands,
                         testing::Values(Page{"README.md"}, Page{"docs/man/lustr-batch.1"}, Page{"docs/man/lustr.1"},
                                         Page{"docs/man/glazbake.1"}),
                         [](const testing::TestParamInfo<Page>& info) {
                           std::string name;
                           for (char c : fs::path(info.param.name).filename().string()) {
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// The pages that show commands still show some: a change of their layout
// that this test no longer reads would otherwise pass unseen.
TEST(DocumentedCommands, ThePagesWithExamplesStillHaveThem) {
  const fs::path source = LUSTR_SOURCE_DIR;
  std::string error;
  EXPECT_FALSE(MarkdownCommands(Slurp(source / "README.md")).empty());
  EXPECT_FALSE(ManExampleCommands(Slurp(source / "docs/man/lustr-batch.1"), error).empty()) << error;
}

}  // namespace
