/*
 * Checks the configuration reader by writing small files byte for byte and comparing what it
 * delivers. The calls have an order: OpenConfig, FindSection where a section is wanted,
 * NextConfigLine to load a line, then the getters, which take that line's fields from left to
 * right. The open file, the current line and the last rectangle are state shared by the whole
 * process, so the fixture resets them around each test. The two number syntax suites call the
 * parsing functions directly and need neither a file nor the fixture.
 */
#include "common/config.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "tests/support/scratch_dir.h"

namespace {

using common::Rect;

class ConfigTest : public ::testing::Test {
 protected:
  // The reader's state outlives a fixture object, so a file or rectangle left by an earlier test
  // would otherwise leak into this one.
  void SetUp() override { common::ResetConfigState(); }
  // Runs even after a fatal assertion has ended the test body, and before dir_ is destroyed, so a
  // file left open is let go first.
  void TearDown() override { common::ResetConfigState(); }

  // Writes bytes (binary, exactly as given) to a fresh file and returns its name.
  const std::string& Write(const std::string& bytes) {
    // The name is the same on each call, so a later Write in one test replaces the contents. path_
    // keeps it for tests that close the file and open it again.
    path_ = dir_.File("LUSTR.CFG");
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    // Inserting a std::string writes its full length, so NUL bytes inside it reach the file. The
    // stream's destructor flushes and closes before the caller gets the name, which the reader
    // needs to see all the bytes.
    out << bytes;
    return path_;
  }

  // Opens bytes as the configuration file.
  void Open(const std::string& bytes) { ASSERT_TRUE(common::OpenConfig(Write(bytes))); }

  // The raw lines NextConfigLine delivers until the file ends.
  static std::vector<std::string> AllLines() {
    std::vector<std::string> lines;
    // The header and comment rules are not applied here: the loop runs until NextConfigLine
    // returns false, and a line without fields still adds an empty string.
    while (common::NextConfigLine()) {
      lines.push_back(RawFields());
    }
    return lines;
  }

  // The current line's fields joined by "|", read with GetWord.
  static std::string RawFields() {
    std::string joined;
    // An empty word marks the end of the fields. Reading uses them up, so a second call on the
    // same line would return an empty string; the quoted text is not affected.
    for (std::string w = common::GetWord(); !w.empty(); w = common::GetWord()) {
      if (!joined.empty()) joined += '|';
      joined += w;
    }
    return joined;
  }

  test_support::ScratchDir dir_{"cfg"};
  std::string path_;
};

TEST_F(ConfigTest, LineEndsAndFileEnds) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> fields;  // fields of each delivered line
  };
  // The first 255 characters are the 250 letters, the blank and "bcde", so the second field loses
  // "fgh". The rest up to the line end must not turn up as a line of its own.
  const std::string longLine = std::string(250, 'a') + " bcdefgh";  // 258 characters
  const Case cases[] = {
      {"CR LF", "one 1\r\ntwo 2\r\n", {"ONE|1", "TWO|2"}},
      {"CR LF, no final line end", "one 1\r\ntwo 2", {"ONE|1", "TWO|2"}},
      {"LF", "one\ntwo\n", {"ONE", "TWO"}},
      {"CR only", "one\rtwo\rthree", {"ONE", "TWO", "THREE"}},
      {"empty lines skipped", "\r\n\r\none\r\n\n\r\r\ntwo\r\n\r\n", {"ONE", "TWO"}},
      {"Ctrl-Z ends the file", "one\r\ntw\x1Ao\r\nthree\r\n", {"ONE", "TW"}},
      {"Ctrl-Z after a line end", "one\r\n\x1Atwo\r\n", {"ONE"}},
      {"line end then Ctrl-Z after CR", "one\r\x1Atwo", {"ONE"}},
      {"long line cut at 255, rest skipped", longLine + "\r\nnext\r\n", {std::string(250, 'A') + "|BCDE", "NEXT"}},
      {"NUL is an ordinary character", std::string("a\0b c\r\n", 7), {std::string("A\0B|C", 5)}},
      {"blank-only line has no fields", "one\r\n   \r\ntwo", {"ONE", "", "TWO"}},
      {"tab is no delimiter", "a\tb c\r\n", {"A\tB|C"}},
      {"empty file", "", {}},
      {"only comments", "; one\r\n;two\r\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed on each round, because OpenConfig refuses while a file is open. A fatal failure
    // inside Open leaves just that helper, so the loop goes on and the next case must start from a
    // closed state.
    common::ResetConfigState();
    Open(c.bytes);
    EXPECT_EQ(AllLines(), c.fields);
    EXPECT_TRUE(common::EndOfSection());
    EXPECT_FALSE(common::NextConfigLine()) << "reading on at the end";
    common::CloseConfig();
  }
}

TEST_F(ConfigTest, ArbitraryBytesNeverHang) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) {
    // 151 is odd, so each run of 256 values of i yields each byte value once, and 4096 bytes hold
    // 16 such runs. 0x1A becomes 0x1B because Ctrl-Z would end the file early and leave the rest
    // unread.
    bytes.push_back(static_cast<char>((i * 151 + 7) % 256 == 0x1A ? 0x1B : (i * 151 + 7) % 256));
  }
  Open(bytes);
  int lines = 0;
  // The cap turns an endless loop into a test failure. 4096 bytes cannot hold 10000 lines, so
  // reaching it means the reader no longer moves forward.
  while (common::NextConfigLine() && lines < 10000) {
    ++lines;
    (void)common::GetRect();
    (void)common::GetReal();
    (void)common::GetQuotedText();
    // A field is part of a line, and lines are cut at 255 characters, so no field can be longer.
    EXPECT_LE(common::GetWord().size(), 255u);
  }
  EXPECT_LT(lines, 10000);
  EXPECT_TRUE(common::EndOfSection());
}

// A header matches without regard to case, must start in the first column and must have the
// closing bracket right after the name. Whatever follows the bracket is ignored.
TEST_F(ConfigTest, SectionHeaders) {
  struct Case {
    const char* what;
    std::string bytes;
    bool found;
    std::string firstEntry;  // fields of the entry after the header
  };
  const Case cases[] = {
      {"lower-case header", "x 1\r\n[render]\r\nbutton 1\r\n", true, "BUTTON|1"},
      {"text after ] ignored", "[RENDER] ; main menu\r\nbutton\r\n", true, "BUTTON"},
      {"text after ] ignored, no blank", "[RENDER]junk\r\nbutton\r\n", true, "BUTTON"},
      {"leading blank", " [RENDER]\r\nbutton\r\n", false, ""},
      {"no brackets", "RENDER\r\nbutton\r\n", false, ""},
      {"longer name", "[RENDERX]\r\nbutton\r\n", false, ""},
      {"second header wins after longer name", "[RENDERX]\r\na\r\n[Render]\r\nb\r\n", true, "B"},
      {"header without line end", "[RENDER]", true, ""},
      {"header after comments only", ";[RENDER]\r\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::ResetConfigState();
    Open(c.bytes);
    EXPECT_EQ(common::FindSection("RENDER"), c.found);
    if (c.found) {
      // The result is left unchecked because a header may be the last thing in the file.
      // EndOfSection then tells that case apart from an entry.
      common::NextConfigLine();
      EXPECT_EQ(common::EndOfSection() ? std::string() : RawFields(), c.firstEntry);
    } else {
      // A failed search has read through to the end of the file, which counts as the end of a
      // section.
      EXPECT_TRUE(common::EndOfSection());
    }
  }
}

// An opening bracket in the first column ends a section even without a name; after a blank it is
// ordinary entry text. A comment starting in the first column gives no entry, while an indented
// one leaves its blanks behind as an entry without fields.
TEST_F(ConfigTest, SectionEndsAtAnyBracketLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"lone [", "[A]\r\nx 1\r\n[\r\ny 2\r\n", {"X|1"}},
      {"next header", "[A]\r\nx\r\ny\r\n[B]\r\nz\r\n", {"X", "Y"}},
      {"last line an entry, no line end", "[A]\r\nx\r\ny", {"X", "Y"}},
      {"last line an entry with line end", "[A]\r\nx\r\ny\r\n", {"X", "Y"}},
      {"only comments after header", "[A]\r\n; c\r\n  ; d\r\n;\r\n", {""}},
      {"only comments, the first read is the end", "[A]\r\n; c\r\n;d", {}},
      {"indented bracket is an entry", "[A]\r\n [B]\r\n", {"[B]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    common::ResetConfigState();
    Open(c.bytes);
    ASSERT_TRUE(common::FindSection("a"));
    std::vector<std::string> entries;
    for (;;) {
      // After FindSection the current line is still the header, so a line is read before the end
      // is tested. EndOfSection covers both the next bracket line and the end of the file.
      common::NextConfigLine();
      if (common::EndOfSection()) break;
      entries.push_back(RawFields());
    }
    EXPECT_EQ(entries, c.entries);
  }
}

TEST_F(ConfigTest, FindSectionOnlySearchesForward) {
  Open("[A]\r\na\r\n[B]\r\nb\r\n[C]\r\nc\r\n");
  EXPECT_TRUE(common::FindSection("B"));
  // The search starts after the current position and does not wrap round, so callers must ask for
  // sections in file order or reopen the file.
  EXPECT_FALSE(common::FindSection("A"));
  EXPECT_TRUE(common::EndOfSection());
  EXPECT_FALSE(common::FindSection("C")) << "the failed search read to the end";
  common::CloseConfig();

  // Reopening starts at the top again.
  ASSERT_TRUE(common::OpenConfig(path_));
  EXPECT_TRUE(common::FindSection("C"));
  ASSERT_TRUE(common::NextConfigLine());
  EXPECT_EQ(common::GetWord(), "C");
}

// The comment is cut off before quotes are looked at: "LABEL 'a;b'" becomes "LABEL 'a", whose
// unclosed quote yields "a" as quoted text and also leaves A as a field. With closed quotes,
// everything from the first quote to the last is taken out of the fields, so "X 'a' 7 'b' 9" loses
// the 7, yet the quoted text stops at the second quote. Fields are put in upper case, quoted text
// keeps its case.
TEST_F(ConfigTest, FieldsCommentsAndQuotedText) {
  struct Case {
    std::string line;
    std::string fields;
    std::string quoted;
  };
  const Case cases[] = {
      {"TEXT 'Two words' 5", "TEXT|5", "Two words"},
      {"LABEL 'a;b'", "LABEL|A", "a"},
      {"X 'a' 7 'b' 9", "X|9", "a"},
      {"button   1  (0,0,10,10)", "BUTTON|1|(0,0,10,10)", ""},
      {"open 'runs to the end", "OPEN|RUNS|TO|THE|END", "runs to the end"},
      {"empty '' text", "EMPTY|TEXT", ""},
      {"a'b'c d", "AC|D", "b"},
      {"caf\x82 'caf\x82'", "CAF\x90", "caf\x82"},
      {"x ' ;'", "X", " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    common::ResetConfigState();
    Open("[S]\r\n" + c.line + "\r\n");
    ASSERT_TRUE(common::FindSection("S"));
    ASSERT_TRUE(common::NextConfigLine());
    EXPECT_EQ(common::GetQuotedText(), c.quoted);
    EXPECT_EQ(RawFields(), c.fields);
    EXPECT_EQ(common::GetWord(), "") << "past the last field, again";
    EXPECT_EQ(common::GetQuotedText(), c.quoted) << "quoted text does not move the fields";
  }
}

TEST_F(ConfigTest, QuotedTextAtLineStartEndsSection) {
  // Section ends are decided on the line without its quoted part.
  Open("[S]\r\n'x'[T]\r\n");
  ASSERT_TRUE(common::FindSection("S"));
  common::NextConfigLine();
  EXPECT_TRUE(common::EndOfSection());
}

TEST_F(ConfigTest, FieldsAreCopiesThatOutliveTheFile) {
  Open("[S]\r\nname 'text'\r\n");
  ASSERT_TRUE(common::FindSection("S"));
  ASSERT_TRUE(common::NextConfigLine());
  // The getters work on the line held in memory, so closing the file does not take away fields
  // that have not been read yet.
  common::CloseConfig();
  EXPECT_EQ(common::GetWord(), "NAME");
  EXPECT_EQ(common::GetQuotedText(), "text");
  EXPECT_FALSE(common::NextConfigLine()) << "nothing is open";
  EXPECT_FALSE(common::FindSection("S"));
}

TEST_F(ConfigTest, IntegersAndRealsFromFields) {
  // Numeric fields are cut to 50 characters. Here 48 zeros and "12" remain, giving 12; the long
  // real on the next line keeps "1." and gives 1.0, not 1.5.
  const std::string field50 = std::string(48, '0') + "12345";  // cut to "00...012"
  Open("[S]\r\n-12 $1F 12A 70000 +5 $ffff 2147483648 -2147483648 $FFFFFFFF " + field50 +
       "\r\n2.5E-1 .5 abc 1e - 5. 3.25 -0.07 1e40 " + std::string(48, '0') + "1.5\r\n");
  ASSERT_TRUE(common::FindSection("S"));
  ASSERT_TRUE(common::NextConfigLine());
  // Zero has several causes here: bad syntax (12A), a value beyond 32 bits (2147483648), low 16
  // bits that are all zero (-2147483648), and no field left for the last two reads. 70000 keeps
  // its low 16 bits, 70000 - 65536 = 4464.
  const std::int16_t ints[] = {-12, 31, 0, 4464, 5, -1, 0, 0, -1, 12, 0, 0};
  for (std::int16_t expected : ints) {
    EXPECT_EQ(common::GetInt(), expected);
  }
  ASSERT_TRUE(common::NextConfigLine());
  const float reals[] = {0.25f, 0.5f, 0.0f, 0.0f, 0.0f, 5.0f, 3.25f, -0.07f, 0.0f, 1.0f, 0.0f};
  for (float expected : reals) {
    EXPECT_EQ(common::GetReal(), expected);
  }
}

// A number must fit 32 bits, and then its low 16 bits are taken as a signed value. 32768 therefore
// becomes -32768 and 2147483647 becomes -1, while 2147483648 is refused. Hexadecimal may use all
// 32 bits, so $FFFFFFFF passes and gives -1.
TEST(ConfigNumberSyntaxTest, Integers) {
  struct Case {
    const char* text;
    bool ok;
    std::int16_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"-12", true, -12},
      {"+5", true, 5},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$10", true, -16},
      {"$ffff", true, -1},
      {"65536", true, 0},
      {"70000", true, 4464},
      {"32768", true, -32768},
      {"2147483647", true, -1},
      {"-2147483648", true, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"00000000000000000000042", true, 42},
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"$", false, 0},
      {"12A", false, 0},
      {"$G", false, 0},
      {"1 2", false, 0},
      {"+-5", false, 0},
      {"5-", false, 0},
      {"1.0", false, 0},
      {"\t5", false, 0},
      {"F1", false, 0},
  };
  for (const Case& c : cases) {
    // None of the accepted cases expects 99, so it shows whether the function wrote to the output.
    std::int16_t value = 99;
    EXPECT_EQ(common::ParseConfigInt(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    } else {
      EXPECT_EQ(value, 99) << "a failed conversion leaves the value alone";
    }
  }
}

// The syntax is narrower than that of strtod: hexadecimal, inf and nan are refused, and so are
// blanks after the number. Range errors differ by direction: too small a value, such as 1e-50,
// succeeds as zero, while one too large for a single, such as 1e40, fails.
TEST(ConfigNumberSyntaxTest, Reals) {
  struct Case {
    const char* text;
    bool ok;
    float value;
  };
  const Case cases[] = {
      {"2.5E-1", true, 0.25f}, {".5", true, 0.5f},       {"-.5", true, -0.5f},      {"5.", true, 5.0f},
      {"+5", true, 5.0f},      {"1e3", true, 1000.0f},   {"1E+3", true, 1000.0f},   {"0.1", true, 0.1f},
      {"1e-50", true, 0.0f},   {"1e-99999", true, 0.0f}, {"3.4e38", true, 3.4e38f}, {"abc", false, 0.0f},
      {"1e", false, 0.0f},     {"-", false, 0.0f},       {"", false, 0.0f},         {".", false, 0.0f},
      {"e5", false, 0.0f},     {"1e+", false, 0.0f},     {"1.2.3", false, 0.0f},    {"1,5", false, 0.0f},
      {"1e40", false, 0.0f},   {"1e99999", false, 0.0f}, {"0x10", false, 0.0f},     {"inf", false, 0.0f},
      {"nan", false, 0.0f},    {"5 ", false, 0.0f},
  };
  for (const Case& c : cases) {
    float value = 99.0f;
    EXPECT_EQ(common::ParseConfigReal(c.text, value), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(ConfigNumberSyntaxTest, RealsRoundThroughExtendedPrecision) {
  // 1 + 2^-24 + 2^-70 lies just above a halfway point between two singles:
  // converted straight it rounds up, through extended (64-bit mantissa) the
  // tiny part is lost first and the halfway point goes to even (down).
  float value = 0.0f;
  ASSERT_TRUE(common::ParseConfigReal("1.00000005960464477539910955698415", value));
  EXPECT_EQ(value, 1.0f);
}

// A plain rectangle sets the remembered one, and a "+" field shifts it by dx and dy. A failed
// field returns the zero rectangle but does not clear the remembered one, so later relative fields
// depend on what earlier failures left there.
TEST_F(ConfigTest, RectangleSequenceAcrossReopen) {
  Open(
      "[S]\r\nr (10,20,110,40) +(0,25) +(5) (1,2,x,4) (7,8,9) +(-1,$10) junk\r\n"
      "s +(1,1) ((3,,4),5,6) (1,2,3,4,5) 3,4,5,6 +5,-5\r\n");
  ASSERT_TRUE(common::FindSection("S"));
  ASSERT_TRUE(common::NextConfigLine());
  EXPECT_EQ(common::GetWord(), "R");
  EXPECT_EQ(common::GetRect(), (Rect{10, 20, 110, 40}));
  // The shift moves both corners: y goes from 20 to 45 and from 40 to 65, while dx is 0.
  EXPECT_EQ(common::GetRect(), (Rect{10, 45, 110, 65}));
  EXPECT_EQ(common::GetRect(), Rect{}) << "+(5) lacks dy";
  EXPECT_EQ(common::GetRect(), Rect{}) << "(1,2,x,4)";
  // The members read before the failure stay: (1, 2, 110, 65).
  EXPECT_EQ(common::GetRect(), Rect{}) << "(7,8,9) lacks y2";
  // 7 and 9 drop by one, and $10 adds 16 to 8 and 65. The 65 is still the y2 set by the second
  // field, since neither failed rectangle got as far as storing its fourth member.
  EXPECT_EQ(common::GetRect(), (Rect{6, 24, 8, 81})) << "+(-1,$10) from (7,8,9,65)";
  EXPECT_EQ(common::GetRect(), Rect{}) << "junk";
  EXPECT_EQ(common::GetRect(), Rect{}) << "missing field";
  common::CloseConfig();

  // lastRect survives closing and reopening.
  ASSERT_TRUE(common::OpenConfig(path_));
  ASSERT_TRUE(common::FindSection("S"));
  ASSERT_TRUE(common::NextConfigLine());
  ASSERT_TRUE(common::NextConfigLine());
  EXPECT_EQ(common::GetWord(), "S");
  // Built on (6,24,8,81) from before the close; "junk" and the missing field did not disturb it.
  EXPECT_EQ(common::GetRect(), (Rect{7, 25, 9, 82}));
  // Brackets and commas merely separate numbers, and a run of them counts as one, so the odd
  // nesting still reads as 3, 4, 5, 6. The cases below show that a fifth number is ignored and
  // that brackets may be left out.
  EXPECT_EQ(common::GetRect(), (Rect{3, 4, 5, 6}));
  EXPECT_EQ(common::GetRect(), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(common::GetRect(), (Rect{3, 4, 5, 6}));
  EXPECT_EQ(common::GetRect(), (Rect{8, -1, 10, 1}));
}

TEST_F(ConfigTest, RelativeRectangleWrapsAt16Bits) {
  Open("[S]\r\n(32767,-32768,0,0) +(1,-1)\r\n");
  ASSERT_TRUE(common::FindSection("S"));
  ASSERT_TRUE(common::NextConfigLine());
  (void)common::GetRect();
  // 32767 + 1 wraps to -32768, and -32768 - 1 wraps to 32767.
  EXPECT_EQ(common::GetRect(), (Rect{-32768, 32767, 1, -1}));
}

TEST_F(ConfigTest, ResetClearsLastRect) {
  Open("(1,2,3,4)\r\n");
  ASSERT_TRUE(common::NextConfigLine());
  ASSERT_EQ(common::GetRect(), (Rect{1, 2, 3, 4}));
  // This also closes the file; otherwise the OpenConfig below would be refused.
  common::ResetConfigState();
  ASSERT_TRUE(common::OpenConfig(path_));
  ASSERT_TRUE(common::NextConfigLine());
  common::GetWord();
  EXPECT_EQ(common::GetRect(), Rect{});
  common::NextConfigLine();
  EXPECT_TRUE(common::EndOfSection());
}

TEST_F(ConfigTest, OpeningRules) {
  EXPECT_FALSE(common::OpenConfig(::testing::TempDir() + "no_such_dir/LUSTR.CFG"));
  EXPECT_FALSE(common::OpenConfig(""));
  EXPECT_FALSE(common::OpenConfig(::testing::TempDir())) << "a directory is no config file";

  Open("[A]\r\none\r\n[B]\r\ntwo\r\n");
  ASSERT_TRUE(common::FindSection("A"));
  // A second open changes nothing: same file, same position.
  EXPECT_FALSE(common::OpenConfig(path_));
  ASSERT_TRUE(common::NextConfigLine());
  EXPECT_EQ(common::GetWord(), "ONE");
  common::CloseConfig();
  common::CloseConfig();  // closing twice is harmless
  EXPECT_FALSE(common::NextConfigLine());
  // ONE was the line's single field and has been read, so nothing remains although closing keeps
  // the line.
  EXPECT_EQ(common::GetWord(), "") << "the line is kept, its fields are used up";
}

TEST_F(ConfigTest, FieldsPastTheLastStayEmpty) {
  std::string line;
  for (int i = 0; i < 127; ++i) line += "w ";
  // 127 pairs make 254 characters and the "z" makes 255, just within the line limit. Single
  // letters with single blanks give the largest number of fields such a line can hold.
  line += "z";  // 255 characters, 128 fields
  Open(line + "\r\n");
  ASSERT_TRUE(common::NextConfigLine());
  for (int i = 0; i < 127; ++i) ASSERT_EQ(common::GetWord(), "W");
  EXPECT_EQ(common::GetWord(), "Z");
  // Reads past the end must not come round to the first field again, as they would if the position
  // were a counter that wrapped at 256.
  for (int i = 0; i < 400; ++i) ASSERT_EQ(common::GetWord(), "") << "read " << i;
}

using ConfigDeathTest = ConfigTest;

// The suite name ends in DeathTest, so GoogleTest runs it ahead of the ordinary suites.
TEST_F(ConfigDeathTest, ReadErrorStopsWithCode100) {
  // Reading this file at offset 0 fails with an I/O error.
  const std::string mem = "/proc/self/mem";
  if (!std::filesystem::exists(mem)) GTEST_SKIP() << "no " << mem;
  // The statement runs in a child process, so the exit does not end the test program. If the open
  // fails or the read reports no error, the child leaves with 0, which does not match the expected
  // 100.
  EXPECT_EXIT(
      {
        if (common::OpenConfig(mem)) common::NextConfigLine();
        std::exit(0);
      },
      ::testing::ExitedWithCode(100), "");
}

}  // namespace
