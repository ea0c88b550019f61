/*
 * Checks the saved export options twice: as a byte string, through EncodeOptions and
 * DecodeOptions, and as a file on disk, through SaveOptions, LoadOptions, ReadOptions and
 * KeepRefusedOptions. The byte tests encode options, often those of Changed(), patch or extend the
 * bytes, and decode them again. The file tests work in a scratch directory that the fixture
 * provides. One rule runs through both halves: input that DecodeOptions or LoadOptions turns down
 * leaves the caller's options as they were, while unusable bytes after the last name are passed
 * over.
 */
#include "export/options_file.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include "tests/support/scratch_dir.h"

namespace {

using exports::PersistentOptions;
using shade::TextureParams;

// The names are 6 and 12 characters long, so these options encode to 122 + 6 + 12 = 140 bytes. The
// shading choice and the true-colour view are left alone, so no record follows the names; tests
// that append records by hand rely on that.
PersistentOptions Changed() {
  PersistentOptions o;
  o.textures[1].red = 12;
  o.textures[2].blue = 99;
  o.textures[2].alpha = 200;
  o.textures[2].shadedRed = 0x12CB;                       // high byte travels along
  o.textures[3].green = static_cast<std::int16_t>(-300);  // any word survives
  o.linkTotal = 1.3f;
  o.linkMode = 2;
  o.exportTarget = 5;
  o.textureName = "my tex";
  o.outputName = "C:\\OUT\\TEX.V";
  return o;
}

// Reads a little-endian word: bytes E8 03 give 0xE8 | 0x03 << 8 = 1000. The casts to uint8_t
// matter where char is signed: E8 would otherwise widen to -24, its sign bits would swamp the high
// byte, and the result would be 65512. The caller must make sure that at + 1 lies inside the
// string, since operator[] does not check.
std::uint16_t WordAt(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

// Overwrites two bytes in place, low byte first, so the string keeps its length and later offsets
// stay valid: 300 becomes 2C 01.
void SetWordAt(std::string& b, std::size_t at, std::uint16_t w) {
  b[at] = static_cast<char>(w & 0xFF);
  b[at + 1] = static_cast<char>(w >> 8);
}

TEST(OptionsBytes, LayoutOfTheFile) {
  PersistentOptions o;
  o.textureName = "ab";
  o.outputName = "XYZ";
  const std::string b = exports::EncodeOptions(o);
  // An assertion that ends the test here, because the indexing below would run past a shorter
  // string.
  ASSERT_EQ(b.size(), 122u + 2u + 3u);
  EXPECT_EQ(b.substr(0, 4), "LSTO");
  EXPECT_EQ(WordAt(b, 4), 256);
  // The three texture blocks start at 6, 42 and 78, so each takes 36 bytes, or 18 words, and the
  // last one ends at 114. Field n of a block is at its start + 2 * n.
  EXPECT_EQ(WordAt(b, 6), 96);            // floor ambient
  EXPECT_EQ(WordAt(b, 6 + 2 * 7), 3);     // floor phong size
  EXPECT_EQ(WordAt(b, 42), 76);           // sphere ambient
  EXPECT_EQ(WordAt(b, 42 + 2 * 7), 20);   // sphere phong size
  EXPECT_EQ(WordAt(b, 78 + 2 * 8), 255);  // light red
  EXPECT_EQ(WordAt(b, 114), 1000);
  // These two settings take one byte each, unlike the words around them, which is why the first
  // name's length word is at 118.
  EXPECT_EQ(b[116], 0);
  EXPECT_EQ(b[117], 3);
  EXPECT_EQ(WordAt(b, 118), 2);
  EXPECT_EQ(b.substr(120, 2), "ab");
  // The second length word has no fixed place: it follows the first name, here at 120 + 2 = 122.
  EXPECT_EQ(WordAt(b, 122), 3);
  EXPECT_EQ(b.substr(124, 3), "XYZ");

  // Empty names are only their length words.
  EXPECT_EQ(exports::EncodeOptions(PersistentOptions{}).size(), 122u);
}

TEST(OptionsBytes, LinkTotalIsStoredInThousandthsHalvesToEven) {
  // 0.0625 is 62.5 thousandths and goes down to 62, 0.1875 is 187.5 and goes up to 188: both ties
  // end on the even number. Both fractions are exact in binary, so they really are ties. Totals
  // too large for a signed word stop at its ends instead of wrapping, and -500 is stored in two's
  // complement as 65036.
  const std::pair<float, std::uint16_t> cases[] = {
      {1.0f, 1000},
      {1.3f, 1300},
      {0.0625f, 62},
      {0.1875f, 188},
      {-0.5f, static_cast<std::uint16_t>(-500)},
      {1.0e9f, 32767},
      {-1.0e9f, static_cast<std::uint16_t>(-32768)},
  };
  for (const auto& [total, word] : cases) {
    PersistentOptions o;
    o.linkTotal = total;
    EXPECT_EQ(WordAt(exports::EncodeOptions(o), 114), word) << total;
  }
}

TEST(OptionsBytes, RoundTrip) {
  const PersistentOptions saved = Changed();
  PersistentOptions read;
  ASSERT_TRUE(exports::DecodeOptions(exports::EncodeOptions(saved), read));
  EXPECT_EQ(read, saved);

  // The longest names that fit.
  PersistentOptions longNames = saved;
  longNames.textureName = std::string(255, 't');
  longNames.outputName = std::string(255, 'o');
  ASSERT_TRUE(exports::DecodeOptions(exports::EncodeOptions(longNames), read));
  EXPECT_EQ(read, longNames);

  // A name beyond 255 characters is saved cut to 255.
  PersistentOptions tooLong = saved;
  tooLong.outputName = std::string(300, 'x');
  ASSERT_TRUE(exports::DecodeOptions(exports::EncodeOptions(tooLong), read));
  EXPECT_EQ(read.outputName, std::string(255, 'x'));
}

// The shading choice follows the old program's fields, which its reader
// stops at: a file without a choice keeps the old layout to the byte, one
// with a choice has the same fields first, and bytes that are not the
// record as it is written (another record first, one cut short) are passed
// over with all that follows them, so that a file taken writes back the
// same bytes.
TEST(OptionsBytes, ShadingChoiceAfterTheOldFields) {
  const PersistentOptions plain = Changed();
  const std::string old = exports::EncodeOptions(plain);
  ASSERT_EQ(old.size(), 122u + 6u + 12u);
  for (const bool target : {true, false}) {
    PersistentOptions chosen = plain;
    chosen.shadingTarget = target;
    const std::string b = exports::EncodeOptions(chosen);
    EXPECT_EQ(b.substr(0, old.size()), old) << "the old program reads the same fields";
    // The length is passed to the string constructor because the literal holds a zero byte, at
    // which a plain C string would end. A record is a four-byte tag, a length word and the
    // payload, here 4 + 2 + 1 = 7 bytes.
    EXPECT_EQ(b.substr(old.size()), std::string("SHAD\x01\x00", 6) + (target ? '\x01' : '\x00'));
    PersistentOptions read;
    ASSERT_TRUE(exports::DecodeOptions(b, read));
    EXPECT_EQ(read, chosen);
  }
  PersistentOptions read;
  ASSERT_TRUE(exports::DecodeOptions(old, read));
  EXPECT_FALSE(read.shadingTarget.has_value());

  struct Case {
    const char* what;
    std::string tail;
    std::optional<bool> expected;
  };
  // Only a SHAD record of length 1 with the value 0 or 1, directly after the names, sets the
  // choice. In the cut-short case the length word promises two bytes and one follows. A bad tail
  // costs only the choice: DecodeOptions still returns true for the file.
  const Case cases[] = {
      {"an unknown record before it", std::string("TRUC\x02\x00xySHAD\x01\x00\x01", 15), std::nullopt},
      {"the first record counts", std::string("SHAD\x01\x00\x01SHAD\x01\x00\x00", 14), true},
      {"a value beyond the two", std::string("SHAD\x01\x00\x02", 7), std::nullopt},
      {"a record cut short", std::string("SHAD\x02\x00\x01", 7), std::nullopt},
      {"a tag cut short", std::string("SHA", 3), std::nullopt},
      {"an empty record", std::string("SHAD\x00\x00", 6), std::nullopt},
  };
  for (const Case& c : cases) {
    PersistentOptions got;
    ASSERT_TRUE(exports::DecodeOptions(old + c.tail, got)) << c.what;
    EXPECT_EQ(got.shadingTarget, c.expected) << c.what;
    // With the choice cleared, the comparison shows that the tail changed none of the other
    // fields.
    got.shadingTarget.reset();
    EXPECT_EQ(got, plain) << c.what;
  }
}

// The true-colour view travels in a record after the names, where the
// design's reader has stopped: without the view the file is as before;
// only the record as it is written, first after the names, turns it on.
TEST(OptionsBytes, TheTrueColourViewIsARecordAfterTheDesignsFields) {
  const std::string plain = exports::EncodeOptions(Changed());
  PersistentOptions on = Changed();
  on.trueColourView = true;
  const std::string withView = exports::EncodeOptions(on);
  ASSERT_EQ(withView.size(), plain.size() + 7);
  EXPECT_EQ(withView.substr(0, plain.size()), plain) << "the design's fields stay as they are";
  EXPECT_EQ(withView.substr(plain.size()), std::string("VIEW\x01\x00\x01", 7));

  struct Case {
    const char* what;
    std::string bytes;
    bool view;
  };
  // VIEW counts only in first place, so the same seven bytes that turn the view on are ignored
  // behind NOTE or even behind a valid SHAD.
  const Case cases[] = {
      {"no record", plain, false},
      {"the view on", withView, true},
      {"the view off", plain + std::string("VIEW\x01\x00\x00", 7), false},
      {"behind a record of another kind", plain + std::string("NOTE\x02\x00xy", 8) + withView.substr(plain.size()),
       false},
      {"behind the shading's record", plain + std::string("SHAD\x01\x00\x01", 7) + withView.substr(plain.size()),
       false},
      {"another length", plain + std::string("VIEW\x02\x00\x01\x01", 8), false},
      {"a record cut short", plain + std::string("VIEW\x01\x00", 6), false},
      {"stray bytes", plain + "trailing", false},
  };
  for (const Case& c : cases) {
    PersistentOptions read;
    // Starts from the opposite of the expected value, so a decoder that left the field alone when
    // no usable record is there would fail.
    read.trueColourView = !c.view;
    ASSERT_TRUE(exports::DecodeOptions(c.bytes, read)) << c.what;
    EXPECT_EQ(read.trueColourView, c.view) << c.what;
    EXPECT_EQ(read.textures, Changed().textures) << c.what;
    EXPECT_EQ(read.outputName, Changed().outputName) << c.what;
    // What was taken is written back as it stood.
    const std::string again = exports::EncodeOptions(read);
    // Compares only as many bytes as were written back, since ignored bytes are dropped on
    // encoding. Behind the shading's record, for instance, SHAD is written again and the VIEW
    // after it is gone. A result longer than the input would fail as well.
    EXPECT_EQ(again, c.bytes.substr(0, again.size())) << c.what;
  }
  // Both records, in the order they are written.
  PersistentOptions both = on;
  both.shadingTarget = true;
  PersistentOptions read;
  ASSERT_TRUE(exports::DecodeOptions(exports::EncodeOptions(both), read));
  EXPECT_EQ(read, both);
}

TEST(OptionsBytes, VersionsAndMagic) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint16_t word;
    bool accepted;
  };
  // The version is compared as a signed number, so 0xFFFF counts as -1 and passes the upper limit
  // of 256. The magic is patched a word at a time, giving LSTX and LsTO, so that each half is seen
  // to be checked.
  const Case cases[] = {
      {"version 256", 4, 256, true},
      {"version 255", 4, 255, true},
      {"version 0", 4, 0, true},
      {"negative version (signed compare)", 4, 0xFFFF, true},
      {"version 257", 4, 257, false},
      {"version 32767", 4, 32767, false},
      {"magic LS but not TO", 2, 'T' | ('X' << 8), false},
      {"magic not LS", 0, 'L' | ('s' << 8), false},
  };
  for (const Case& c : cases) {
    std::string b = exports::EncodeOptions(Changed());
    SetWordAt(b, c.offset, c.word);
    PersistentOptions read;
    EXPECT_EQ(exports::DecodeOptions(b, read), c.accepted) << c.what;
    // A rejected record must leave the defaults that read started with, even though everything
    // behind the patched word is valid.
    EXPECT_EQ(read, c.accepted ? Changed() : PersistentOptions{}) << c.what;
  }
}

// Saving and reading treat long names differently: EncodeOptions cuts a name to 255 characters,
// while DecodeOptions refuses a length word above that instead of cutting.
TEST(OptionsBytes, NameLengthAboveTheLimitRejectsTheWholeFile) {
  for (const std::size_t at : {std::size_t{0}, std::size_t{1}}) {
    PersistentOptions o = Changed();
    // Both names are emptied to pin the length words to 118 and 120; any text in the first would
    // push the second along.
    o.textureName = "";
    o.outputName = "";
    std::string b = exports::EncodeOptions(o);
    const std::size_t lengthWord = at == 0 ? 118 : 120;
    // Length 300 followed by 300 characters, as a writer without the limit would have it.
    b.insert(lengthWord + 2, std::string(300, 'a'));
    // The inserted characters sit behind the length word, so its offset still holds. Length and
    // text now agree, which leaves the limit as the only reason to reject the record.
    SetWordAt(b, lengthWord, 300);
    PersistentOptions read;
    EXPECT_FALSE(exports::DecodeOptions(b, read)) << "name " << at;
    EXPECT_EQ(read, PersistentOptions{}) << "name " << at;
  }
}

class OptionsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    file_ = (dir_ / "LUSTR.OPT").string();
  }

  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // bytes are on disk before a test reads them.
  void WriteRaw(const std::string& bytes) { std::ofstream(file_, std::ios::binary | std::ios::trunc) << bytes; }

  // Returns an empty string for a missing file as well as for an empty one, so it cannot tell the
  // two apart.
  std::string ReadRaw() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  test_support::ScratchDir scratch_{"options"};
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(OptionsFileTest, SaveThenLoad) {
  ASSERT_TRUE(exports::SaveOptions(file_, Changed()).ok);
  // The file holds exactly the encoded bytes, with nothing added before or after, which lets other
  // tests write encoded bytes straight to disk.
  EXPECT_EQ(ReadRaw(), exports::EncodeOptions(Changed()));
  PersistentOptions read;
  ASSERT_TRUE(exports::LoadOptions(file_, read));
  EXPECT_EQ(read, Changed());
}

TEST_F(OptionsFileTest, MissingFileChangesNothing) {
  // Starts from changed options, so that a failed load which reset them to the defaults would be
  // noticed.
  PersistentOptions read = Changed();
  EXPECT_FALSE(exports::LoadOptions((dir_ / "NONE.OPT").string(), read));
  EXPECT_FALSE(exports::LoadOptions(dir_.string(), read));  // a directory
  EXPECT_EQ(read, Changed());
}

// What a save at quit may overwrite: nothing there, or a directory that no
// save replaces, is missing; a file that is there but unusable is refused.
TEST_F(OptionsFileTest, ReadingTellsAMissingFileFromARefusedOne) {
  using exports::OptionsRead;
  const std::string good = exports::EncodeOptions(Changed());
  std::string newer = good;
  newer[4] = 0x01;
  newer[5] = 0x01;  // 257
  std::filesystem::create_directory(dir_ / "DIR.OPT");
  // Nothing ever writes to this pipe, and an ordinary blocking open for reading would wait for a
  // writer. ReadOptions has to return kRefused without waiting, or the test hangs.
  ASSERT_EQ(mkfifo((dir_ / "FIFO.OPT").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string bytes;  // written to the name first unless empty
    OptionsRead expected;
  };
  const Case cases[] = {
      {"GOOD.OPT", good, OptionsRead::kTaken},
      {"NONE.OPT", "", OptionsRead::kMissing},
      {"DIR.OPT", "", OptionsRead::kMissing},
      {"NEWER.OPT", newer, OptionsRead::kRefused},
      {"SHORT.OPT", good.substr(0, 40), OptionsRead::kRefused},
      {"JUNK.OPT", "not an options file", OptionsRead::kRefused},
      {"FIFO.OPT", "", OptionsRead::kRefused},
  };
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.name).string();
    // Empty bytes mean that the name is left as it is: absent for NONE.OPT, already made as a
    // directory or a pipe for the other two. Opening the pipe here for writing would block too.
    if (!c.bytes.empty()) std::ofstream(path, std::ios::binary) << c.bytes;
    PersistentOptions read;
    EXPECT_EQ(exports::ReadOptions(path, read), c.expected) << c.name;
    EXPECT_EQ(read == Changed(), c.expected == OptionsRead::kTaken) << c.name;
  }
  PersistentOptions read;
  // This device delivers zero bytes without end, so a reader that first collected the whole file
  // would not come back.
  EXPECT_EQ(exports::ReadOptions("/dev/zero", read), OptionsRead::kRefused);

  // Kept aside: the refused file moves, an older backup is replaced.
  const std::string newerPath = (dir_ / "NEWER.OPT").string();
  std::ofstream(newerPath + ".BAK") << "older backup";
  ASSERT_TRUE(exports::KeepRefusedOptions(newerPath, newerPath + ".BAK").ok);
  EXPECT_FALSE(std::filesystem::exists(newerPath));
  std::ifstream in(newerPath + ".BAK", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
  // The first call moved the file away, so the same call now has no source and must report that
  // with both paths in the message.
  const common::FileResult gone = exports::KeepRefusedOptions(newerPath, newerPath + ".BAK");
  EXPECT_FALSE(gone.ok);
  EXPECT_EQ(gone.message, "Cannot keep " + newerPath + " as " + newerPath + ".BAK: file not found");
}

TEST_F(OptionsFileTest, FileEndingAtAnyOffsetIsIgnoredWhole) {
  const std::string full = exports::EncodeOptions(Changed());
  // Covers all 140 lengths from 0 to 139. The last one lacks just the final character of the
  // output name and is still turned down as a whole.
  for (std::size_t size = 0; size < full.size(); ++size) {
    WriteRaw(full.substr(0, size));
    PersistentOptions read;
    // A value that is neither the default nor in the file, so both a partial read and a reset to
    // defaults would show.
    read.textures[1].ambient = 7;  // what the program held before
    PersistentOptions before = read;
    EXPECT_FALSE(exports::LoadOptions(file_, read)) << "ends after " << size << " bytes";
    EXPECT_EQ(read, before) << "ends after " << size << " bytes";
  }
  // Extra bytes are harmless once the last name is complete: they stand where a record would,
  // match no known tag and are ignored.
  WriteRaw(full + "trailing");
  PersistentOptions read;
  EXPECT_TRUE(exports::LoadOptions(file_, read));
  EXPECT_EQ(read, Changed());
}

TEST_F(OptionsFileTest, FailedSaveReportsAndKeepsThePreviousFile) {
  const common::FileResult missing = exports::SaveOptions((dir_ / "nodir" / "LUSTR.OPT").string(), Changed());
  EXPECT_FALSE(missing.ok);
  EXPECT_NE(missing.message.find("nodir"), std::string::npos) << missing.message;

  // A save that runs out of room half-way: the old file stays as it was.
  PersistentOptions old;
  old.outputName = "OLD.DAT";
  ASSERT_TRUE(exports::SaveOptions(file_, old).ok);
  const std::string before = ReadRaw();

  PersistentOptions big = Changed();
  // Makes the new file 122 + 255 + 12 = 389 bytes, well above the limit of 200 set below, while
  // the old one with 122 + 7 = 129 bytes fits under it.
  big.textureName = std::string(255, 'n');
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the file size limit raises SIGXFSZ, which by default ends the process. With the
  // signal ignored, the write fails with an error that SaveOptions can report.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 200;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const common::FileResult full = exports::SaveOptions(file_, big);
  // The limit and the handler belong to the whole process, so both are put back before any check
  // can end the test and leave them to later ones.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(full.ok);
  EXPECT_FALSE(full.message.empty());
  EXPECT_EQ(ReadRaw(), before);
  PersistentOptions read;
  ASSERT_TRUE(exports::LoadOptions(file_, read));
  EXPECT_EQ(read, old);
  // No temporary left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator{}), 1);
}

}  // namespace
