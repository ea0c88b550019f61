/*
 * Checks how the precalc program takes its input: the command line, the [PRECALC] section of a CFG
 * file and the typed refraction index, plus the texts it prints back. Most tests walk a table of
 * cases, with SCOPED_TRACE naming the failing row. The CFG tests share a fixture that writes the
 * text to a scratch file, has the settings reader parse it and returns the filled struct for
 * comparison. Expected directions go through the same normalising call as the real ones, so exact
 * float comparison works.
 */
#include "precalc/precalc_settings.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/config.h"
#include "precalc/refraction_answer.h"
#include "temp_dir.h"

namespace {

using precalc::Vector;

// Switches count only as the first parameter: {"out", "-cmy"} leaves the config at LUSTR.CFG. A
// help word must match whole, so "helper" is a trace file. A lone trace name is upper-cased, while
// one that follows -C keeps its case ("out" becomes out.PRE). An extension is added only when the
// name has no dot, hence "SCENE." stays as it is.
TEST(CommandLineTest, FileNamesAndSwitches) {
  struct Case {
    std::vector<std::string> params;
    bool usage;
    const char* trace;
    const char* config;
  };
  const Case cases[] = {
      {{}, false, "TRACE.PRE", "LUSTR.CFG"},
      {{"help"}, true, "", ""},
      {{"?"}, true, "", ""},
      {{"/?"}, true, "", ""},
      {{"-?"}, true, "", ""},
      {{"/Help", "x"}, true, "", ""},
      {{"-hElP"}, true, "", ""},
      {{"helper"}, false, "HELPER.PRE", "LUSTR.CFG"},
      {{"scene"}, false, "SCENE.PRE", "LUSTR.CFG"},
      {{"scene.dat"}, false, "SCENE.DAT", "LUSTR.CFG"},
      {{"scene."}, false, "SCENE.", "LUSTR.CFG"},
      {{"-cmy"}, false, "TRACE.PRE", "MY.CFG"},
      {{"/Cmy.ini"}, false, "TRACE.PRE", "MY.INI"},
      {{"-cmy", "out"}, false, "out.PRE", "MY.CFG"},
      {{"-cmy", "Out.Dat", "ignored"}, false, "Out.Dat", "MY.CFG"},
      {{"out", "-cmy"}, false, "OUT.PRE", "LUSTR.CFG"},
      {{"-x"}, false, "-X.PRE", "LUSTR.CFG"},
  };
  for (const Case& c : cases) {
    // The first row has no parameters, so params[0] must not be touched there.
    SCOPED_TRACE(c.params.empty() ? std::string("(none)") : c.params[0]);
    const precalc::CommandLine cl = precalc::ParseCommandLine(c.params);
    EXPECT_EQ(cl.showUsage, c.usage);
    // Rows that ask for usage leave the names as "" in the table; those are fillers, not
    // expectations, and are not compared.
    if (!c.usage) {
      EXPECT_EQ(cl.traceFileName, c.trace);
      EXPECT_EQ(cl.configFileName, c.config);
    }
  }
}

TEST(CommandLineTest, UsageIsTheSixLines) {
  std::ostringstream out;
  precalc::WriteUsage(out);
  EXPECT_EQ(out.str(),
            "      Usage : GLAZ [ -Cmenu[.CFG] ] [ tracefile[.PRE] ]\n"
            "              This program creates the precalculated data files that\n"
            "              LUSTR uses to render the Image.\n"
            "              The default filename is TRACE.PRE.\n"
            "              If the precalc settings are not in LUSTR.CFG you can specify\n"
            "              the name of the CFG file by using the -C switch.\n");
}

class PrecalcSettingsTest : public ::testing::Test {
 protected:
  // The config state lives outside the fixture, so it is reset on both sides of a test: before, to
  // drop what an earlier test left, and after, so that nothing reaches the next one.
  void SetUp() override { common::ResetConfigState(); }
  void TearDown() override { common::ResetConfigState(); }

  // Each call overwrites the same TEST.CFG, so a loop over cases can call it repeatedly within one
  // test and only the latest text is read.
  precalc::PrecalcSettings Read(const std::string& text) {
    const std::string path = dir.File("TEST.CFG");
    precalc_test::WriteFile(path, text);
    precalc::PrecalcSettings s;
    s.aperture = 99.0f;  // must be replaced by the default first
    precalc::ReadPrecalcSettings(path, s);
    return s;
  }

  // Lives as long as the fixture object, so paths obtained from it stay usable through the whole
  // test body.
  precalc_test::TempDir dir;
};

// Takes the vector by value, so the table entry it is given stays unnormalised.
Vector Unit(Vector v) {
  precalc::VecNormalize(v);
  return v;
}

// Lines take effect in file order. CAMERAAT is turned into a direction at once, from the camera
// position known at that moment: target 0 0 0 minus the default 0 -6 1.3 gives 0 6 -1.3, and a
// later CAMERAPOS does not recompute it. Placed after CAMERAPOS 1 2 3, target 1 5 3 gives 0 3 0.
TEST_F(PrecalcSettingsTest, KeywordsOverrideTheDefaults) {
  struct Case {
    const char* what;
    std::string text;
    Vector origin;
    Vector dir;  // before normalising
    Vector light;
    float aperture;
    float aspect;
  };
  // The defaults, repeated here by value so that a changed default in the settings code makes the
  // rows fail.
  const Vector kOrigin{0.0f, -6.0f, 1.3f};
  const Vector kDir{-0.07f, 1.0f, -0.2f};
  const Vector kLight{5.0f, -5.0f, 6.0f};
  // A missing or unreadable number becomes 0 and does not fall back to the default: "ASPECT 2,5"
  // gives 0, not 2 or 1.33333. Only a keyword that is absent keeps its default.
  const Case cases[] = {
      {"no section", "[OTHER]\r\nAPERTURE 20\r\n", kOrigin, kDir, kLight, 15.0f, 1.33333f},
      {"CAMERAAT from the default position",
       "[PRECALC]\r\nCAMERAAT 0 0 0\r\n",
       kOrigin,
       {0.0f, 6.0f, -1.3f},
       kLight,
       15.0f,
       1.33333f},
      {"CAMERAAT before CAMERAPOS",
       "[precalc]\r\ncameraat 0 0 0\r\nCAMERAPOS 1 2 3\r\n",
       {1, 2, 3},
       {0.0f, 6.0f, -1.3f},
       kLight,
       15.0f,
       1.33333f},
      {"CAMERAAT after CAMERAPOS",
       "[PRECALC]\r\nCAMERAPOS 1 2 3\r\nCameraAt 1 5 3\r\n",
       {1, 2, 3},
       {0, 3, 0},
       kLight,
       15.0f,
       1.33333f},
      {"later direction wins",
       "[PRECALC]\r\nCAMERAAT 0 0 0\r\nCAMERADIR 1 0 0\r\n",
       kOrigin,
       {1, 0, 0},
       kLight,
       15.0f,
       1.33333f},
      {"later keyword wins", "[PRECALC]\r\nAPERTURE 20\r\nAPERTURE 30 ; wider\r\nASPECT 1.5\r\n", kOrigin, kDir, kLight,
       30.0f, 1.5f},
      {"APERTURE without a number", "[PRECALC]\r\nAPERTURE\r\n", kOrigin, kDir, kLight, 0.0f, 1.33333f},
      {"unreadable numbers count as 0",
       "[PRECALC]\r\nLIGHTPOS 1 x 3\r\nASPECT 2,5\r\n",
       kOrigin,
       kDir,
       {1, 0, 3},
       15.0f,
       0.0f},
      {"unknown keywords and other sections",
       "[PRECALC]\r\nZOOM 4\r\nLIGHTPOS 1 2 3\r\n[NEXT]\r\nAPERTURE 5\r\n",
       kOrigin,
       kDir,
       {1, 2, 3},
       15.0f,
       1.33333f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const precalc::PrecalcSettings s = Read(c.text);
    EXPECT_EQ(s.camera.origin, c.origin);
    EXPECT_EQ(s.camera.dir, Unit(c.dir));
    EXPECT_EQ(s.lightPos, c.light);
    EXPECT_EQ(s.aperture, c.aperture);
    EXPECT_EQ(s.aspect, c.aspect);
  }
}

// Both the single sides and the product are limited: 2048 x 512 and 1024 x 1024 are exactly
// 1048576 pixels and pass, while 1024 x 1025 is refused although each side is in range. A refused
// line gives the default size and a note, never a clamped size.
TEST_F(PrecalcSettingsTest, SizeTakesTwoWholeNumbersWithinTheLimitsElseTheDefault) {
  struct Case {
    const char* lines;
    precalc::SceneSize size;
    const char* refused;  // the line as the note quotes it; empty: no note
  };
  const precalc::SceneSize kDefault = precalc::kDefaultSceneSize;
  // Leading zeros are read as decimal: "0101 067" is 101 x 67, equal to the default but without a
  // note. 4294967398 is 2^32 + 102, so a reader that wrapped at 32 bits would accept it as 102.
  // The last SIZE line decides alone: a bad one discards an earlier good size, and a good one
  // clears an earlier note.
  const Case cases[] = {
      {"", kDefault, ""},
      {"SIZE 202 134", {202, 134}, ""},
      {"size 2 2 ; the smallest", {2, 2}, ""},
      {"SIZE 2048 512", {2048, 512}, ""},
      {"SIZE 512 2048", {512, 2048}, ""},
      {"SIZE 1024 1024", {1024, 1024}, ""},
      {"SIZE 0101 067", kDefault, ""},
      {"SIZE 2049 2", kDefault, "SIZE 2049 2"},
      {"SIZE 1 67", kDefault, "SIZE 1 67"},
      {"SIZE 1024 1025", kDefault, "SIZE 1024 1025"},
      {"SIZE 202", kDefault, "SIZE 202"},
      {"SIZE", kDefault, "SIZE"},
      {"SIZE 202 134 3", kDefault, "SIZE 202 134 3"},
      {"SIZE 202.5 134", kDefault, "SIZE 202.5 134"},
      {"SIZE -202 134", kDefault, "SIZE -202 134"},
      {"SIZE +202 134", kDefault, "SIZE +202 134"},
      {"SIZE $CA 134", kDefault, "SIZE $CA 134"},
      {"SIZE 202 x", kDefault, "SIZE 202 X"},
      // 65637 is 101 in 16 bits: no wrapping.
      {"SIZE 65637 67", kDefault, "SIZE 65637 67"},
      {"SIZE 4294967398 67", kDefault, "SIZE 4294967398 67"},
      {"SIZE 202 134\r\nSIZE 0 0", kDefault, "SIZE 0 0"},
      {"SIZE 0 0\r\nSIZE 202 134", {202, 134}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const precalc::PrecalcSettings s = Read(std::string("[PRECALC]\r\n") + c.lines + "\r\nAPERTURE 20\r\n");
    EXPECT_EQ(s.size, c.size);
    EXPECT_EQ(s.aperture, 20.0f) << "the lines after it are read";
    if (*c.refused == '\0') {
      EXPECT_EQ(s.sizeNote, "");
    } else {
      // The quoted line is the upper-cased form: "SIZE 202 x" in the file appears as "SIZE 202 X"
      // in the note.
      EXPECT_EQ(s.sizeNote, std::string("Invalid preview size <") + c.refused +
                                ">: the default 101 x 67 is used (columns and rows from 2 to 2048, at most 1048576 "
                                "pixels).");
    }
  }
}

// The reader fills in the defaults even when the file cannot be found, so the preset 1.0 becomes
// 15. The default direction also comes back normalised, and the resulting camera is accepted.
TEST_F(PrecalcSettingsTest, MissingFileKeepsTheDefaults) {
  precalc::PrecalcSettings s;
  s.aperture = 1.0f;
  precalc::ReadPrecalcSettings(dir.File("NONE.CFG"), s);
  EXPECT_EQ(s.aperture, 15.0f);
  EXPECT_EQ(s.camera.dir, Unit({-0.07f, 1.0f, -0.2f}));
  EXPECT_TRUE(precalc::CameraProblem(s).empty());
}

// The message has to name the keyword that set the direction, because the same fault can come from
// CAMERADIR or CAMERAAT: position 1 1 1 looking at 1 1 -5 gives 0 0 -6, straight down, and is
// blamed on CAMERAAT.
TEST_F(PrecalcSettingsTest, CameraWithoutScreenAxesIsRefusedNamingTheSetting) {
  struct Case {
    std::string lines;
    const char* names;  // empty: accepted
    const char* cause;
  };
  // 3e38 fits a float, but the length of 3e38 3e38 0 is about 4.2e38 and does not. In the
  // CAMERAPOS row the subtraction itself overflows, since -3e38 - 3e38 is -6e38. A tilt of 0.001
  // off the vertical is already enough to be accepted.
  const Case cases[] = {
      {"CAMERADIR 0 0 1", "CAMERADIR", "straight up or down"},
      {"CAMERADIR 0 0 -2", "CAMERADIR", "straight up or down"},
      {"CAMERADIR 0 0 0", "CAMERADIR", "no direction"},
      // A direction whose length no float holds is not a zero direction.
      {"CAMERADIR 3e38 3e38 0", "CAMERADIR", "too long"},
      {"CAMERAAT 0 -6 1.3", "CAMERAAT", "is the camera position"},
      {"CAMERAPOS 3e38 -3e38 0\r\nCAMERAAT -3e38 3e38 0", "CAMERAAT", "too far from the camera position"},
      {"CAMERAPOS 1 1 1\r\nCAMERAAT 1 1 -5", "CAMERAAT", "straight above or below"},
      {"CAMERADIR 0.001 0 -1", "", ""},
      {"CAMERAAT 0 0 0\r\nAPERTURE 0", "", ""},  // all rays alike, but defined
      {"CAMERADIR 1 0 0\r\nASPECT 0", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const std::string problem = precalc::CameraProblem(Read("[PRECALC]\r\n" + c.lines + "\r\n"));
    if (*c.names == '\0') {
      EXPECT_EQ(problem, "");
    } else {
      // Only fragments are searched for, so the wording around the keyword and the cause may
      // change freely.
      EXPECT_NE(problem.find(c.names), std::string::npos) << problem;
      EXPECT_NE(problem.find(c.cause), std::string::npos) << problem;
    }
  }
}

// The preview size is printed as the highest column and row index, not as counts: the default 101
// x 67 appears as 100x66.
TEST(SettingsPrintOutTest, DefaultsAndWideValues) {
  precalc::PrecalcSettings s;
  // The printed 0.98 is the normalised y: 1 / sqrt(0.07^2 + 1 + 0.2^2) = 0.978.
  precalc::VecNormalize(s.camera.dir);
  std::ostringstream out;
  precalc::WriteSettings(s, out);
  EXPECT_EQ(out.str(),
            "Light Position     :    5.00  -5.00   6.00\n"
            "Camera Position    :    0.00  -6.00   1.30\n"
            "Camera Direction   :   -0.07   0.98  -0.20\n"
            "Camera Aperture    : 15.0 degrees\n"
            "Aspect Ratio       : 1.3333\n"
            "Preview Size       : 100x66\n"
            "\n");

  s.size = {2048, 512};
  s.sizeNote = "Invalid preview size <SIZE 0 0>: the default is used.";
  std::ostringstream sized;
  precalc::WriteSettings(s, sized);
  EXPECT_EQ(sized.str().substr(0, sized.str().find("Light")), s.sizeNote + "\n") << "the note comes first";
  EXPECT_NE(sized.str().find("Preview Size       : 2047x511\n\n"), std::string::npos) << sized.str();

  // Coordinates are padded to seven characters but never cut: -12345.68 needs nine and pushes the
  // rest to the right. Small values round to two decimals, and -0.004 keeps its sign as -0.00.
  s.lightPos = {-12345.678f, 0.0051f, -0.004f};
  // 120.25 is exact in binary, so one decimal is a true tie; it goes to the even digit, 120.2.
  s.aperture = 120.25f;
  s.aspect = -1.0f;
  std::ostringstream wide;
  precalc::WriteSettings(s, wide);
  const std::string text = wide.str();
  EXPECT_NE(text.find("Light Position     : -12345.68   0.01  -0.00\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Camera Aperture    : 120.2 degrees\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Aspect Ratio       : -1.0000\n"), std::string::npos) << text;
}

// Blank space, line ends included, is skipped before the token, and the token ends at the next
// blank, tab, CR or line end. The whole token must be a number that fits a float, so "1.5x" and
// "1e40" are invalid. Even an invalid answer uses up its line, so the next read starts at "next".
TEST(RefractionAnswerTest, ReadsOneNumberAndDiscardsTheRestOfItsLine) {
  using precalc::AnswerStatus;
  struct Case {
    const char* input;
    AnswerStatus status;
    float value;
    const char* text;
    const char* left;  // what stays unread
  };
  const Case cases[] = {
      {"1.5\n", AnswerStatus::kNumber, 1.5f, "1.5", ""},
      {"1.5\nnext\n", AnswerStatus::kNumber, 1.5f, "1.5", "next\n"},
      {"  \n\n\t 1.333 rest of line\nnext", AnswerStatus::kNumber, 1.333f, "1.333", "next"},
      {"1.5\r\nnext", AnswerStatus::kNumber, 1.5f, "1.5", "next"},
      {"2\tx\n", AnswerStatus::kNumber, 2.0f, "2", ""},
      {"-0.8", AnswerStatus::kNumber, -0.8f, "-0.8", ""},
      {"+.5e1\n", AnswerStatus::kNumber, 5.0f, "+.5e1", ""},
      {"0\n", AnswerStatus::kNumber, 0.0f, "0", ""},
      {"0.0\n", AnswerStatus::kNumber, 0.0f, "0.0", ""},
      {"", AnswerStatus::kEndOfInput, 0.0f, "", ""},
      {" \r\n\n  ", AnswerStatus::kEndOfInput, 0.0f, "", ""},
      {"abc\nnext", AnswerStatus::kInvalid, 0.0f, "abc", "next"},
      {"1.5x\n", AnswerStatus::kInvalid, 0.0f, "1.5x", ""},
      {"1,5\n", AnswerStatus::kInvalid, 0.0f, "1,5", ""},
      {"1e40\n", AnswerStatus::kInvalid, 0.0f, "1e40", ""},
      {"-\n", AnswerStatus::kInvalid, 0.0f, "-", ""},
  };
  for (const Case& c : cases) {
    // PrintToString escapes control characters, so line ends and tabs in the input stay visible in
    // a failure message.
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    std::istringstream in{std::string(c.input)};
    const precalc::RefractionAnswer a = precalc::ReadRefractionAnswer(in);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.value, c.value);
    EXPECT_EQ(a.text, c.text);
    // Stream buffer iterators read the remaining bytes directly, blanks included, and still work
    // when the stream has already reached its end.
    const std::string left((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(precalc::ParseRefractionAnswer(c.input).status, c.status);
  }
}

// The token is cut at 255 characters in the answer's text. Even 255 ones are far beyond the float
// range, so the status alone would not show the cut; the size check does.
TEST(RefractionAnswerTest, OverlongTokenIsNoNumber) {
  const std::string digits(300, '1');
  const precalc::RefractionAnswer a = precalc::ParseRefractionAnswer(digits + "\n");
  EXPECT_EQ(a.status, precalc::AnswerStatus::kInvalid);
  EXPECT_EQ(a.text.size(), 255u);
}

}  // namespace
