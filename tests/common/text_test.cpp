/*
 * Pins down string helpers that pick words, find and add file extensions, upper-case single-byte
 * text and cut to a length limit. Rows with a zero byte build their std::string with an explicit
 * length, since a plain literal would end at that byte.
 */
#include "common/text.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(NthWordTest, Table) {
  struct Case {
    int n;
    std::string s;
    const char* delimiters;
    std::string expected;
  };
  // Words count from 1 and a run of delimiters separates only once, so word 2 of "((1,,2),3)" is
  // "2". A number outside the words gives an empty string, and with no delimiters the whole text
  // is word 1.
  const Case cases[] = {
      {1, "  alpha  beta ", " ", "alpha"},
      {2, "  alpha  beta ", " ", "beta"},
      {3, "  alpha  beta ", " ", ""},
      {0, "alpha", " ", ""},
      {-1, "alpha", " ", ""},
      {1, "", " ", ""},
      {1, "    ", " ", ""},
      {1, "abc", "", "abc"},
      {2, "a\tb c", " ", "c"},
      {2, "((1,,2),3)", "(),", "2"},
      {3, "((1,,2),3)", "(),", "3"},
      {2, "+(0,25)", "()+,", "25"},
      {2, std::string("a\0b c", 5), " ", "c"},
      {1, std::string("a\0b c", 5), " ", std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::NthWord(c.n, c.s, c.delimiters), c.expected) << "word " << c.n << " of \"" << c.s << "\"";
  }
}

TEST(FileNameTest, ExtensionDotAndDefaultExtension) {
  struct Case {
    std::string name;
    bool hasExtension;
    int dotPos;
    std::string withPre;
  };
  const std::string longTail(64, 'x');
  // dotPos is the 1-based place of the last dot even when that dot starts no extension, as in
  // "C:\\DIR.X\\SCENE" with 7, and 0 without a dot. A trailing dot counts as an extension, so
  // nothing is added.
  const Case cases[] = {
      {"SCENE", false, 0, "SCENE.PRE"},
      {"SCENE.DAT", true, 6, "SCENE.DAT"},
      {"SCENE.", true, 6, "SCENE."},
      {"C:\\DIR.X\\SCENE", false, 7, "C:\\DIR.X\\SCENE.PRE"},
      {"C:\\DIR.X\\SCENE.TXT", true, 15, "C:\\DIR.X\\SCENE.TXT"},
      {"../scenes/trace", false, 2, "../scenes/trace.PRE"},
      {"./TRACE.PRE", true, 8, "./TRACE.PRE"},
      {"", false, 0, ".PRE"},
      // Only the 64 characters after the dot are searched for a separator.
      {"A." + longTail + "\\B", true, 2, "A." + longTail + "\\B"},
      {"A." + longTail.substr(1) + "\\B", false, 2, "A." + longTail.substr(1) + "\\B.PRE"},
  };
  for (const Case& c : cases) {
    // No row expects -1, so a call that leaves dotPos unset fails.
    int dotPos = -1;
    EXPECT_EQ(common::FindExtensionDot(c.name, dotPos), c.hasExtension) << c.name;
    EXPECT_EQ(dotPos, c.dotPos) << c.name;
    EXPECT_EQ(common::WithDefaultExtension(c.name, "PRE"), c.withPre) << c.name;
  }
}

TEST(FileNameTest, DefaultExtensionKeepsTheStringLimit) {
  // 253 characters plus ".P" make 255, so the rest of ".PRE" is dropped.
  const std::string name(253, 'N');
  EXPECT_EQ(common::WithDefaultExtension(name, "PRE"), name + ".P");
}

TEST(UpperCaseTest, LettersAndCodePageTable) {
  struct Case {
    unsigned char in;
    unsigned char out;
  };
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},  {'`', '`'},   {'{', '{'},   {'0', '0'},   {0x00, 0x00}, {0x80, 0x80},
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x87, 0x80}, {0x8E, 0x8E}, {0x91, 0x92}, {0x94, 0x99},
      {0x98, 'Y'},  {0x9F, 0x9F}, {0xA0, 'A'}, {0xA4, 0xA5}, {0xA7, 'O'},  {0xA8, 0xA8}, {0xE1, 0xE1}, {0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    // Where char is signed, 0x9A would compare as a negative number without the outer cast.
    EXPECT_EQ(static_cast<unsigned char>(common::UpCaseChar(static_cast<char>(c.in))), c.out)
        << "character " << static_cast<int>(c.in);
  }
  EXPECT_EQ(common::UpperCase("caf\x82"), "CAF\x90");
  EXPECT_EQ(common::UpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(common::UpperCase(""), "");
}

TEST(CutStringTest, CutsAtTheLimit) {
  EXPECT_EQ(common::CutString("abcdef", 3), "abc");
  EXPECT_EQ(common::CutString("ab", 3), "ab");
  // Without a second argument the limit is 255.
  EXPECT_EQ(common::CutString(std::string(300, 'x')).size(), 255u);
}

}  // namespace
