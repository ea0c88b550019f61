#include "common/config.h"

#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "common/file_open.h"
#include "common/io_error.h"
#include "common/numeric.h"
#include "common/text.h"

namespace common {

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr std::size_t kMaxNumberField = 50;
constexpr std::int32_t kMaxFieldIndex = 256;  // past the last possible field
constexpr std::string_view kFieldDelimiters = " ";
constexpr std::string_view kAbsoluteDelimiters = "(),";
constexpr std::string_view kRelativeDelimiters = "()+,";

struct ConfigState {
  bool isOpen = false;
  std::FILE* file = nullptr;
  std::string fileName;
  bool fileEnded = false;  // physical end or Ctrl-Z seen
  std::string rawLine;
  std::string workLine;
  std::int32_t fieldIndex = 1;
  bool atEnd = false;
  Rect lastRect;
  std::set<std::string> refusedNames;  // special files already reported
};

ConfigState state;

// A damaged disk under an open file is the run time's error stop: message,
// exit code 100. std::exit runs the programs' exit handlers, as the old run
// time ran its exit procedures.
[[noreturn]] void ReadErrorStop(int err) {
  std::printf("Cannot read %s: %s\n", state.fileName.c_str(), IoCauseText(err, false).c_str());
  std::fflush(stdout);
  std::exit(kIoDiskRead);
}

int ReadByte() {
  const int c = std::getc(state.file);
  if (c == EOF && std::ferror(state.file)) {
    ReadErrorStop(errno != 0 ? errno : EIO);
  }
  return c;
}

// One line of the DOS text file: ends at CR LF, LF or a lone CR; a Ctrl-Z or
// the physical end ends the file. At most 255 characters are kept; the rest
// of a longer line is skipped.
std::string ReadLine() {
  std::string line;
  if (state.fileEnded) {
    return line;
  }
  for (;;) {
    const int c = ReadByte();
    if (c == EOF || c == kCtrlZ) {
      state.fileEnded = true;
      return line;
    }
    if (c == '\n') {
      break;
    }
    if (c == '\r') {
      const int next = ReadByte();
      if (next != '\n' && next != EOF) {
        std::ungetc(next, state.file);
      } else if (next == EOF) {
        state.fileEnded = true;
      }
      break;
    }
    if (line.size() < kMaxString) {
      line.push_back(static_cast<char>(c));
    }
  }
  // A line end right before the physical end or a Ctrl-Z: the file has
  // ended, as a text file's end-of-file test would say.
  if (!state.fileEnded) {
    const int next = ReadByte();
    if (next == EOF || next == kCtrlZ) {
      state.fileEnded = true;
    } else {
      std::ungetc(next, state.file);
    }
  }
  return line;
}

// Delete at the first apostrophe while any apostrophe is left: one
// apostrophe goes alone, two or more take everything between them along.
std::string RemoveQuotedPart(const std::string& line) {
  const std::size_t first = line.find('\'');
  if (first == std::string::npos) {
    return line;
  }
  const std::size_t last = line.rfind('\'');
  return line.substr(0, first) + line.substr(last + 1);
}

std::string NextField() {
  std::string field = NthWord(static_cast<int>(state.fieldIndex), state.workLine, kFieldDelimiters);
  if (state.fieldIndex < kMaxFieldIndex) {
    ++state.fieldIndex;
  }
  return field;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseConfigInt(std::string_view s, std::int16_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i >= s.size()) {
    return false;
  }
  std::int64_t magnitude = 0;
  if (s[i] == '$') {
    // Hexadecimal gives any 32-bit pattern ($FFFFFFFF is -1).
    ++i;
    if (i >= s.size()) {
      return false;
    }
    for (; i < s.size(); ++i) {
      const int h = HexValue(s[i]);
      if (h < 0) {
        return false;
      }
      magnitude = (magnitude * 16) + h;
      if (magnitude > 0xFFFFFFFFLL) {
        return false;
      }
    }
    const std::int64_t pattern = negative ? -magnitude : magnitude;
    value = Wrap16(pattern);
    return true;
  }
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) {
      return false;
    }
    magnitude = (magnitude * 10) + (s[i] - '0');
    if (magnitude > 2147483648LL) {
      return false;
    }
  }
  const std::int64_t n = negative ? -magnitude : magnitude;
  if (n > 2147483647LL) {
    return false;
  }
  value = Wrap16(n);
  return true;
}

bool ParseConfigReal(std::string_view s, float& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  std::size_t mantissaDigits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    ++i;
    ++mantissaDigits;
  }
  // "5." is five: the point may end the mantissa as long as it has a digit.
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++mantissaDigits;
    }
  }
  if (mantissaDigits == 0) {
    return false;
  }
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      ++i;
    }
    std::size_t exponentDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
      ++i;
      ++exponentDigits;
    }
    if (exponentDigits == 0) {
      return false;
    }
  }
  if (i != s.size()) {
    return false;
  }
  // Converted in extended precision, then stored as a single. strtold in
  // the C locale (the programs never set another) rather than from_chars,
  // which not every standard library offers for floating point; the syntax
  // is already checked, so both read the same text the same way.
  const std::string digits(s.substr(start));
  char* end = nullptr;
  errno = 0;
  long double x = std::strtold(digits.c_str(), &end);
  const bool outOfRange = errno == ERANGE;
  if (end != digits.c_str() + digits.size()) {
    return false;
  }
  if (outOfRange) {
    // Beyond extended range only through a huge exponent (the field has at
    // most 50 characters): a negative one is a value too small to hold, which
    // reads as zero; a positive one no single can hold.
    if (s.find("e-") == std::string_view::npos && s.find("E-") == std::string_view::npos) {
      return false;
    }
    x = 0.0L;
  }
  // Beyond half an ulp above FLT_MAX a single cannot hold the value.
  if (x >= 0x1.ffffffp127L) {
    return false;
  }
  const float f = static_cast<float>(x);
  value = negative ? -f : f;
  return true;
}

bool OpenConfig(const std::string& fileName) {
  if (state.isOpen) {
    return false;
  }
  int err = 0;
  std::FILE* f = OpenRegularFileForReading(fileName, err);
  if (f == nullptr) {
    // A FIFO or a device (a link to /dev/zero is one endless line) is
    // refused like a missing file, but the user is told once which name.
    if (err == kErrNotRegularFile && !state.refusedNames.contains(fileName)) {
      state.refusedNames.insert(fileName);
      std::printf("Cannot read %s: %s\n", fileName.c_str(), IoCauseText(err, false).c_str());
      std::fflush(stdout);
    }
    return false;
  }
  state.file = f;
  state.fileName = fileName;
  state.fileEnded = false;
  state.isOpen = true;
  return true;
}

bool NextConfigLine() {
  if (!state.isOpen) {
    return false;
  }
  std::string line;
  bool found = false;
  for (;;) {
    line = ReadLine();
    const std::size_t semicolon = line.find(';');
    if (semicolon != std::string::npos) {
      line.erase(semicolon);
    }
    if (!line.empty()) {
      found = true;
      break;
    }
    if (state.fileEnded) {
      break;
    }
  }
  state.rawLine = line;
  state.workLine = RemoveQuotedPart(line);
  state.fieldIndex = 1;
  state.atEnd = !found;
  return found;
}

bool FindSection(const std::string& name) {
  if (!state.isOpen) {
    return false;
  }
  const std::string header = CutString("[" + UpperCase(name) + "]");
  while (NextConfigLine()) {
    if (UpperCase(state.rawLine).starts_with(header)) {
      return true;
    }
  }
  return false;
}

bool EndOfSection() { return state.atEnd || (!state.workLine.empty() && state.workLine[0] == '['); }

void CloseConfig() {
  if (!state.isOpen) {
    return;
  }
  std::FILE* f = state.file;
  state.file = nullptr;
  state.isOpen = false;
  if (std::fclose(f) != 0) {
    ReadErrorStop(errno != 0 ? errno : EIO);
  }
}

std::string GetWord() { return UpperCase(NextField()); }

std::int16_t GetInt() {
  const std::string field = CutString(NextField(), kMaxNumberField);
  std::int16_t value = 0;
  return ParseConfigInt(field, value) ? value : std::int16_t{0};
}

float GetReal() {
  const std::string field = CutString(NextField(), kMaxNumberField);
  float value = 0.0f;
  return ParseConfigReal(field, value) ? value : 0.0f;
}

Rect GetRect() {
  const Rect zero;
  const std::string field = CutString(NextField(), kMaxNumberField);
  if (!field.empty() && field[0] == '+') {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    if (!ParseConfigInt(NthWord(1, field, kRelativeDelimiters), dx) ||
        !ParseConfigInt(NthWord(2, field, kRelativeDelimiters), dy)) {
      return zero;
    }
    Rect& r = state.lastRect;
    r.x1 = Wrap16(std::int32_t{r.x1} + dx);
    r.x2 = Wrap16(std::int32_t{r.x2} + dx);
    r.y1 = Wrap16(std::int32_t{r.y1} + dy);
    r.y2 = Wrap16(std::int32_t{r.y2} + dy);
    return r;
  }
  std::int16_t* const members[4] = {&state.lastRect.x1, &state.lastRect.y1, &state.lastRect.x2, &state.lastRect.y2};
  for (int k = 0; k < 4; ++k) {
    // Members converted before a failure stay in lastRect.
    if (!ParseConfigInt(NthWord(k + 1, field, kAbsoluteDelimiters), *members[k])) {
      return zero;
    }
  }
  return state.lastRect;
}

std::string GetQuotedText() {
  const std::size_t first = state.rawLine.find('\'');
  if (first == std::string::npos) {
    return std::string();
  }
  std::string text = state.rawLine.substr(first + 1);
  const std::size_t close = text.find('\'');
  if (close != std::string::npos) {
    text.erase(close);
  }
  return text;
}

void ResetConfigState() {
  if (state.file != nullptr) {
    std::fclose(state.file);
  }
  state = ConfigState{};
}

}  // namespace common
