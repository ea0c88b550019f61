// GLAZBAKE run as a process in a scratch directory, its answer piped in.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "camera_model.h"
#include "precalc/scene_file.h"
#include "temp_dir.h"
#include "tests/support/as_nobody.h"

namespace {

using precalc_test::ReadFile;
using precalc_test::TempDir;
using precalc_test::WriteFile;

struct Result {
  int exitCode = -1;
  std::string out;
};

// heapLimit empty: the variable is removed from the child's environment.
// runAs: a command that runs GLAZBAKE (setpriv and its options), or empty.
Result RunGlazbake(const std::string& cwd, const std::vector<std::string>& params, const std::string& input,
                   const std::string& heapLimit = "", const std::vector<std::string>& runAs = {}) {
  int inPipe[2];
  int outPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(outPipe[1], 2);
    close(inPipe[0]);
    close(inPipe[1]);
    close(outPipe[0]);
    close(outPipe[1]);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (heapLimit.empty()) {
      unsetenv("LUSTR_HEAP_LIMIT");
    } else {
      setenv("LUSTR_HEAP_LIMIT", heapLimit.c_str(), 1);
    }
    std::vector<char*> argv;
    std::vector<std::string> copies = runAs;
    copies.push_back(GLAZBAKE_EXE);
    copies.insert(copies.end(), params.begin(), params.end());
    for (std::string& p : copies) argv.push_back(p.data());
    argv.push_back(nullptr);
    execv(copies[0].c_str(), argv.data());
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  // The answers are small enough for the pipe's buffer. A program that stops
  // before it reads (a refused camera, a short heap) may already have closed
  // its end: that is a broken pipe for us, not a signal that ends the tests.
  std::signal(SIGPIPE, SIG_IGN);
  if (!input.empty() && write(inPipe[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()) &&
      errno != EPIPE) {
    ADD_FAILURE() << "write to child";
  }
  close(inPipe[1]);
  Result r;
  char buf[4096];
  ssize_t n;
  while ((n = read(outPipe[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  close(outPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  return r;
}

std::vector<std::string> Files(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

const char kBanner[] = "GLAZ    V1.0\n";
const char kDefaultSettings[] =
    "Light Position     :    5.00  -5.00   6.00\n"
    "Camera Position    :    0.00  -6.00   1.30\n"
    "Camera Direction   :   -0.07   0.98  -0.20\n"
    "Camera Aperture    : 15.0 degrees\n"
    "Aspect Ratio       : 1.3333\n"
    "Preview Size       : 100x66\n"
    "\n";

std::string Progress(int rows = 67) {
  std::string p;
  for (int row = 0; row < rows; ++row) {
    const std::string pct = std::to_string(std::lround(row * 100.0 / (rows - 1)));
    p += "\r" + std::string(6 - pct.size(), ' ') + pct + " %";
  }
  return p;
}

// FNV-1a of a file's bytes.
std::uint64_t Digest(const std::string& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

TEST(GlazbakeProcessTest, DefaultRunWritesTheSceneAndTheExactConsole) {
  TempDir dir;
  const Result r = RunGlazbake(dir.path(), {}, "1.5\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string(kBanner) + kDefaultSettings + "Refraction ? " + "\nCreating Scene ...\n" + Progress() +
                       "\nSaving data ...Done.\n");
  EXPECT_EQ(Files(dir), std::vector<std::string>{"TRACE.PRE"});
  const std::string bytes = ReadFile(dir.File("TRACE.PRE"));
  ASSERT_EQ(bytes.size(), 135360u);
  EXPECT_EQ(bytes.substr(0, 6), std::string("GLZD\x04\x00", 6));
  EXPECT_EQ(bytes.substr(6, 2), "\xDC\x05") << "1500";

  // Running again with the same name replaces the file.
  EXPECT_EQ(RunGlazbake(dir.path(), {}, "1.333\n").exitCode, 0);
  EXPECT_EQ(ReadFile(dir.File("TRACE.PRE")).substr(6, 2), "\x35\x05") << "1333";
  EXPECT_EQ(Files(dir), std::vector<std::string>{"TRACE.PRE"}) << "no temporary left";
}

// The default scene as GLAZBAKE has always written it, with or without a
// SIZE line that names it, and when a SIZE line is refused.
TEST(GlazbakeProcessTest, TheDefaultSceneIsByteForByteWhatItWas) {
  struct Case {
    const char* section;
    const char* answer;
    std::uint64_t digest;
    const char* note;
  };
  const Case cases[] = {
      {"", "1.5\n", 0x98949c3370a373bfull, ""},
      {"", "0.8\n", 0xd24fd1030d46687cull, ""},
      {"SIZE 101 67\r\n", "1.5\n", 0x98949c3370a373bfull, ""},
      {"SIZE 4096 4096\r\n", "1.5\n", 0x98949c3370a373bfull,
       "Invalid preview size <SIZE 4096 4096>: the default 101 x 67 is used (columns and rows from 2 to 2048, at most "
       "1048576 pixels).\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + c.answer);
    TempDir dir;
    WriteFile(dir.File("LUSTR.CFG"), std::string("[PRECALC]\r\n") + c.section);
    const Result r = RunGlazbake(dir.path(), {}, c.answer);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(kBanner) + c.note + kDefaultSettings + "Refraction ? " + "\nCreating Scene ...\n" +
                         Progress() + "\nSaving data ...Done.\n");
    const std::string bytes = ReadFile(dir.File("TRACE.PRE"));
    EXPECT_EQ(bytes.size(), 135360u);
    EXPECT_EQ(Digest(bytes), c.digest) << std::hex << Digest(bytes);
  }
}

// At odd, even and extreme sizes the file holds what the tests' own model
// of the camera sees: each pixel's eye ray meets the floor, the sphere or
// nothing as its primary record says, wherever the model is sure.
TEST(GlazbakeProcessTest, SizeSettingTracesAndStoresThatSize) {
  struct Case {
    precalc::SceneSize size;
    float aperture, aspect;
  };
  const Case cases[] = {
      {{2, 2}, 15.0f, 1.33333f}, {{3, 3}, 15.0f, 1.33333f}, {{202, 134}, 15.0f, 1.5f},
      {{201, 135}, 15.0f, 1.5f}, {{404, 268}, 15.0f, 1.5f}, {{2048, 512}, 20.0f, 4.0f},
      {{512, 2048}, 4.0f, 1.0f}, {{2, 2048}, 0.02f, 1.0f},  {{2048, 2}, 25.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const int w = c.size.columns;
    const int h = c.size.rows;
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    TempDir dir;
    WriteFile(dir.File("LUSTR.CFG"), "[PRECALC]\r\nSIZE " + std::to_string(w) + " " + std::to_string(h) +
                                         "\r\nAPERTURE " + std::to_string(c.aperture) + "\r\nASPECT " +
                                         std::to_string(c.aspect) + "\r\n");
    const Result r = RunGlazbake(dir.path(), {}, "1.5\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Preview Size       : " + std::to_string(w - 1) + "x" + std::to_string(h - 1) + "\n\n"),
              std::string::npos)
        << r.out.substr(0, 400);
    EXPECT_NE(r.out.find("\nCreating Scene ...\n" + Progress(h) + "\nSaving data ...Done.\n"), std::string::npos);

    const std::string path = dir.File("TRACE.PRE");
    EXPECT_EQ(ReadFile(path).size(), precalc::SceneFileBytes(c.size));
    precalc::SceneSize read;
    ASSERT_TRUE(precalc::ReadSceneSize(path, read));
    ASSERT_EQ(read, c.size);
    precalc::SceneStore store(read);
    precalc::SceneFlags flags;
    ASSERT_TRUE(precalc::LoadScene(path, store.blocks, flags));
    EXPECT_FLOAT_EQ(flags.sceneIor, 1.5f);

    precalc::Ray eye{{0.0f, -6.0f, 1.3f}, {-0.07f, 1.0f, -0.2f}};
    camera_model::Normalize(eye.dir);
    const camera_model::Camera model = camera_model::Make(eye, c.aperture, c.aspect, w, h);
    int sure = 0;
    int seen[3] = {0, 0, 0};
    for (int n = 0; n < w; ++n) {
      for (int m = 0; m < h; ++m) {
        const int meets = camera_model::Meets(eye.origin, camera_model::EyeRay(model, n, m));
        if (meets < 0) continue;
        ++sure;
        ++seen[meets];
        const std::uint8_t surface = precalc::GetRayPar(store.blocks.primary, read, n, m).surface;
        ASSERT_EQ(surface, meets) << "column " << n << " row " << m;
      }
    }
    EXPECT_GE(sure, static_cast<int>(read.Pixels() * 9 / 10));
    if (read.Pixels() > 10000) {
      EXPECT_TRUE(seen[0] > 0 && seen[1] > 0 && seen[2] > 0) << "sky, floor and sphere are all in the picture";
    }
  }
}

TEST(GlazbakeProcessTest, TheBlocksOfALargerSizeAreCountedOnTheHeap) {
  const std::int64_t block = static_cast<std::int64_t>(precalc::BlockBytes({404, 268}));
  for (const std::int64_t limit : {4 * block - 1, 4 * block}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    WriteFile(dir.File("LUSTR.CFG"), "[PRECALC]\r\nSIZE 404 268\r\n");
    const Result r = RunGlazbake(dir.path(), {}, "1.5\n", std::to_string(limit));
    if (limit < 4 * block) {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, std::string(kBanner) + "Not enough memory for Transmitted Pars!\n");
    } else {
      EXPECT_EQ(r.exitCode, 0) << r.out;
      EXPECT_EQ(ReadFile(dir.File("TRACE.PRE")).size(), precalc::SceneFileBytes({404, 268}));
    }
  }
}

TEST(GlazbakeProcessTest, HelpInAnyCaseShowsTheUsage) {
  for (const char* help : {"help", "HeLp", "?", "/?", "-?", "/help", "-HELP"}) {
    SCOPED_TRACE(help);
    TempDir dir;
    const Result r = RunGlazbake(dir.path(), {help}, "1.5\n");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, std::string(kBanner) +
                         "      Usage : GLAZ [ -Cmenu[.CFG] ] [ tracefile[.PRE] ]\n"
                         "              This program creates the precalculated data files that\n"
                         "              LUSTR uses to render the Image.\n"
                         "              The default filename is TRACE.PRE.\n"
                         "              If the precalc settings are not in LUSTR.CFG you can specify\n"
                         "              the name of the CFG file by using the -C switch.\n");
    EXPECT_TRUE(Files(dir).empty());
  }
}

// --help, -h and --version anywhere answer at once: exit 0, no question
// (an answer waits on the input all the same), no file.
TEST(GlazbakeProcessTest, HelpAndVersionOptionsAskAndWriteNothing) {
  struct Case {
    std::vector<std::string> params;
    const char* firstLine;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: glazbake [-Cconfig[.CFG]] [scene[.PRE]]\n"},
      {{"-h"}, "Usage: glazbake [-Cconfig[.CFG]] [scene[.PRE]]\n"},
      {{"-cmy", "--help"}, "Usage: glazbake [-Cconfig[.CFG]] [scene[.PRE]]\n"},
      {{"--version"}, "glazbake 1.0 (LUSTR 1.5)\n"},
      {{"out", "--version"}, "glazbake 1.0 (LUSTR 1.5)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.params.back());
    TempDir dir;
    const Result r = RunGlazbake(dir.path(), c.params, "1.5\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind(c.firstLine, 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("Refraction ? "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("GLAZ    V1.0"), std::string::npos) << r.out;
    EXPECT_TRUE(Files(dir).empty());
  }
}

TEST(GlazbakeProcessTest, AnswersThatWriteNoFile) {
  struct Case {
    const char* input;
    int exitCode;
    const char* lastLine;
  };
  const Case cases[] = {
      {"0\n", 3, "Aborted.\n"},
      {"  0.0  \n", 3, "Aborted.\n"},
      {"", 3, "Aborted.\n"},
      {"\n\n", 3, "Aborted.\n"},
      {"abc\n", 106, "Invalid numeric format: abc\n"},
      {"1.5x\n", 106, "Invalid numeric format: 1.5x\n"},
      {"40\n", 106, "Index of refraction out of range: 40 (allowed: -32.768 to 32.767)\n"},
      {"-32.7686\n", 106, "Index of refraction out of range: -32.7686 (allowed: -32.768 to 32.767)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    TempDir dir;
    const Result r = RunGlazbake(dir.path(), {}, c.input);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.out, std::string(kBanner) + kDefaultSettings + "Refraction ? " + c.lastLine);
    EXPECT_TRUE(Files(dir).empty());
  }
}

TEST(GlazbakeProcessTest, CommandLineChoosesConfigurationAndSceneFile) {
  struct Case {
    std::vector<std::string> params;
    const char* writes;
    const char* aperture;  // 20.0 from MY.CFG, 25.0 from LUSTR.CFG
  };
  const Case cases[] = {
      {{}, "TRACE.PRE", "25.0"},
      {{"-cmy"}, "TRACE.PRE", "20.0"},
      {{"/Cmy"}, "TRACE.PRE", "20.0"},
      {{"-cmy", "out"}, "out.PRE", "20.0"},
      {{"out", "-cmy"}, "OUT.PRE", "25.0"},
      {{"scene"}, "SCENE.PRE", "25.0"},
      {{"scene.dat"}, "SCENE.DAT", "25.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writes);
    TempDir dir;
    // The switch names MY.CFG; the file is found whatever the case of its name.
    WriteFile(dir.File("my.cfg"), "[PRECALC]\r\nAPERTURE 20\r\n");
    WriteFile(dir.File("LUSTR.CFG"), "[PRECALC]\r\nAPERTURE 25\r\n");
    const Result r = RunGlazbake(dir.path(), c.params, "1.5\n");
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find(std::string("Camera Aperture    : ") + c.aperture + " degrees\n"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir.File(c.writes)).size(), 135360u);
    EXPECT_EQ(Files(dir).size(), 3u) << "only the one scene file beside the two configurations";
  }
}

TEST(GlazbakeProcessTest, CameraWithoutScreenAxesIsRefusedBeforeTheQuestion) {
  struct Case {
    const char* section;
    const char* message;
  };
  const Case cases[] = {
      {"CAMERADIR 0 0 -1", "Invalid camera setting: CAMERADIR points straight up or down.\n"},
      {"CAMERAAT 0 -6 1.3", "Invalid camera setting: the CAMERAAT point is the camera position.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    TempDir dir;
    WriteFile(dir.File("LUSTR.CFG"), std::string("[PRECALC]\r\n") + c.section + "\r\n");
    const Result r = RunGlazbake(dir.path(), {}, "1.5\n");
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.out, std::string(kBanner) + c.message);
    EXPECT_EQ(Files(dir).size(), 1u);
  }
}

TEST(GlazbakeProcessTest, ShortHeapStopsAtTheBlockThatDoesNotFit) {
  constexpr int kBlock = precalc::kParBlockSize;
  struct Case {
    std::int64_t limit;
    const char* message;
  };
  const Case cases[] = {
      {0, "Not enough memory for Primary Pars!\n"},
      {kBlock - 1, "Not enough memory for Primary Pars!\n"},
      {2 * kBlock - 1, "Not enough memory for Reflected Pars!\n"},
      {3 * kBlock - 1, "Not enough memory for Refracted Pars!\n"},
      {4 * kBlock - 1, "Not enough memory for Transmitted Pars!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    TempDir dir;
    const Result r = RunGlazbake(dir.path(), {}, "1.5\n", std::to_string(c.limit));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, std::string(kBanner) + c.message);
    EXPECT_TRUE(Files(dir).empty());
  }
  // Exactly enough.
  TempDir dir;
  const Result enough = RunGlazbake(dir.path(), {}, "1.5\n", std::to_string(4 * kBlock));
  EXPECT_EQ(enough.exitCode, 0);
  EXPECT_EQ(enough.out.find("LUSTR_HEAP_LIMIT"), std::string::npos) << enough.out;
}

// A limit that is no whole number of bytes means no limit, and says so.
TEST(GlazbakeProcessTest, MalformedHeapLimitIsToldAndIgnored) {
  for (const char* limit : {"lots", "12abc", "2e5", "0x30000", "-5", " 300000"}) {
    SCOPED_TRACE(limit);
    TempDir dir;
    const Result r = RunGlazbake(dir.path(), {}, "1.5\n", limit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(std::string("LUSTR_HEAP_LIMIT must be a whole number of bytes; \"") + limit + "\" ignored\n"),
              std::string::npos)
        << r.out;
  }
}

// The scene file's name comes upper-cased, but the directories on its path
// are found whatever their case, relative or absolute; a directory that is
// not there at all, or a name that is no regular file, is refused before
// the question and the tracing, with nothing written.
TEST(GlazbakeProcessTest, SceneFileNamesAsTheFileSystemHasThem) {
  struct Case {
    const char* name;
    std::vector<std::string> params;  // "@" stands for the scratch directory
    int exitCode;
    const char* writes;   // relative to the scratch directory; "" nothing
    const char* refusal;  // the line before the question is asked, or ""
  };
  const Case cases[] = {
      {"lower_case_directory", {"scenes/glass"}, 0, "scenes/GLASS.PRE", ""},
      {"nested_directories", {"Scenes/Deep/x.pre"}, 0, "scenes/deep/X.PRE", ""},
      {"absolute", {"@/scenes/glass"}, 0, "scenes/GLASS.PRE", ""},
      {"after_a_switch", {"-cmy", "scenes/kept"}, 0, "scenes/kept.PRE", ""},
      {"missing_directory", {"nodir/glass"}, 3, "", "Cannot write NODIR/GLASS.PRE: path not found\n"},
      {"file_as_directory", {"plain/glass"}, 3, "", "Cannot write plain/GLASS.PRE: path not found\n"},
      {"directory_as_file", {"scenes/deep.pre"}, 5, "", "Cannot write scenes/deep.pre: is a directory\n"},
      {"fifo_as_scene", {"pipe.pre"}, 5, "", "Cannot write pipe.pre: not a regular file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "scenes" / "deep.pre");
    std::filesystem::create_directories(dir.path() / "scenes" / "deep");
    WriteFile(dir.File("plain"), "x");
    ASSERT_EQ(mkfifo(dir.File("pipe.pre").c_str(), 0600), 0);
    std::vector<std::string> params;
    for (const std::string& p : c.params) params.push_back(p[0] == '@' ? dir.path().string() + p.substr(1) : p);
    const Result r = RunGlazbake(dir.path(), params, "1.5\n");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    if (*c.writes != '\0') {
      EXPECT_EQ(ReadFile(dir.File(c.writes)).size(), 135360u) << r.out;
      EXPECT_NE(r.out.find("Saving data ...Done.\n"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out, std::string(kBanner) + kDefaultSettings + c.refusal);
    }
  }
}

// A parameter that begins with "/" and is a path here is the scene file,
// even where the old switch rule would read "/C" as the configuration.
TEST(GlazbakeProcessTest, AnAbsolutePathIsNoSwitch) {
  const std::string top = "/cglaz" + std::to_string(getpid());
  if (geteuid() != 0 || mkdir(top.c_str(), 0755) != 0) GTEST_SKIP() << "needs root to make a directory under /";
  TempDir dir;
  const Result r = RunGlazbake(dir.path(), {top + "/out"}, "1.5\n");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(ReadFile(top + "/OUT.PRE").size(), 135360u);
  // Not an existing path: the switch rule holds.
  const Result sw = RunGlazbake(dir.path(), {"/cnosuch/x"}, "1.5\n");
  EXPECT_EQ(sw.exitCode, 0) << sw.out;
  EXPECT_EQ(ReadFile(dir.File("TRACE.PRE")).size(), 135360u);
  std::filesystem::remove_all(top);
}

// A configuration that is a FIFO or a device (a link to /dev/zero is one
// endless line) is refused at once with its name, and the defaults are used
// as for a file that cannot be opened.
TEST(GlazbakeProcessTest, SpecialConfigurationFilesAreRefused) {
  for (const char* device : {"fifo", "/dev/zero", "/dev/full"}) {
    SCOPED_TRACE(device);
    TempDir dir;
    if (std::string(device) == "fifo") {
      ASSERT_EQ(mkfifo(dir.File("LUSTR.CFG").c_str(), 0600), 0);
    } else {
      std::filesystem::create_symlink(device, dir.File("LUSTR.CFG"));
    }
    const Result r = RunGlazbake(dir.path(), {}, "1.5\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, std::string(kBanner).size() + 46),
              std::string(kBanner) + "Cannot read LUSTR.CFG: not a regular file\nLigh");
    EXPECT_EQ(ReadFile(dir.File("TRACE.PRE")).size(), 135360u);
  }
}

// A small file system of its own, mounted for one test when running as root.
class Mount {
 public:
  Mount(const std::string& dir, const std::string& options, unsigned long flags) : dir_(dir) {
    mounted_ = geteuid() == 0 && mount("tmpfs", dir.c_str(), "tmpfs", flags, options.c_str()) == 0;
  }
  ~Mount() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  bool Remount(unsigned long flags) { return mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | flags, nullptr) == 0; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST(GlazbakeProcessTest, FullDiskKeepsThePreviousFile) {
  TempDir dir;
  const std::string disk = dir.File("disk");
  std::filesystem::create_directory(disk);
  // Room for one scene file and its temporary is not there: 200 KiB.
  Mount mount(disk, "size=200k", 0);
  if (!mount.mounted()) GTEST_SKIP() << "needs root to mount a small file system";

  ASSERT_EQ(RunGlazbake(disk, {}, "1.5\n").exitCode, 0);
  const std::string good = ReadFile(disk + "/TRACE.PRE");
  ASSERT_EQ(good.size(), 135360u);

  const Result r = RunGlazbake(disk, {}, "1.333\n");
  EXPECT_EQ(r.exitCode, 101);
  const std::string tail = "\nSaving data ...\nCannot write TRACE.PRE: disk full\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(r.out.find("Done."), std::string::npos);
  EXPECT_EQ(ReadFile(disk + "/TRACE.PRE"), good) << "the previous file is intact";
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk), std::filesystem::directory_iterator()), 1)
      << "no temporary left behind";
}

TEST(GlazbakeProcessTest, ReadOnlyDirectoryIsReportedAndGetsNoFile) {
  TempDir dir;
  const std::string ro = dir.File("ro");
  std::filesystem::create_directory(ro);
  Mount mount(ro, "size=64k", 0);
  if (mount.mounted()) {
    ASSERT_TRUE(mount.Remount(MS_RDONLY));
  } else {
    chmod(ro.c_str(), 0555);
    if (access(ro.c_str(), W_OK) == 0) GTEST_SKIP() << "cannot make a read-only directory here";
  }
  const Result r = RunGlazbake(ro, {}, "1.5\n");
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.out.find("Saving data ...\nCannot write TRACE.PRE: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Done."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(ro + "/TRACE.PRE"));
  chmod(ro.c_str(), 0755);
}

using test_support::AsNobody;

// A directory that takes no new file for the user (root writes anywhere, so
// GLAZBAKE runs as nobody): a scene file the user may write is written in
// place, keeping its mode; one the user may not write is refused after the
// tracing, as before, and stays as it was.
TEST(GlazbakeProcessTest, ReadOnlyDirectoryWritesAWritableSceneInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run GLAZBAKE as nobody";
  const std::vector<std::string> nobody = AsNobody();
  if (nobody.empty()) GTEST_SKIP() << "setpriv (util-linux) is not installed";
  struct Case {
    const char* name;
    mode_t mode;
    int exitCode;
  };
  const Case cases[] = {{"writable", 0666, 0}, {"read_only", 0644, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string ro = dir.File("ro");
    std::filesystem::create_directory(ro);
    WriteFile(ro + "/TRACE.PRE", "an old scene");
    ASSERT_EQ(chmod((ro + "/TRACE.PRE").c_str(), c.mode), 0);
    ASSERT_EQ(chmod(ro.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const Result r = RunGlazbake(ro, {}, "1.5\n", "", nobody);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    struct stat info {};
    ASSERT_EQ(stat((ro + "/TRACE.PRE").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    if (c.exitCode == 0) {
      EXPECT_EQ(ReadFile(ro + "/TRACE.PRE").size(), 135360u);
    } else {
      EXPECT_NE(r.out.find("Saving data ...\nCannot write TRACE.PRE: access denied\n"), std::string::npos) << r.out;
      EXPECT_EQ(ReadFile(ro + "/TRACE.PRE"), "an old scene");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ro), std::filesystem::directory_iterator()), 1);
    chmod(ro.c_str(), 0755);
  }
}

}  // namespace
