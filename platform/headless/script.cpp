/*
 * Turns script text into a list of input events. ParseScript cuts the text into lines, passes over
 * blank and comment lines, and gives the others to ParseLine, which picks the command by its first
 * word, checks the arguments and appends the events. The type and screenshot commands take their
 * argument from the raw line instead of the word list, because it may contain blanks. A failure
 * comes back as false with a reason, to which ParseScript adds the line number.
 */
#include "platform/headless/script.h"

#include <charconv>
#include <cstdio>

#include "platform/keycodes.h"

namespace platform {
namespace {

// Must accept the same characters as the find_first_not_of calls below, or a line judged non-blank
// could yield no words.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !IsBlank(line[j])) ++j;
    // Trailing blanks leave j equal to i; without the test they would add an empty word.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// The number must fill the whole word: "12x" fails, and so does "+5", since from_chars takes no
// plus sign. A value too large for int is reported through ec. On failure out keeps its old value.
bool ParseInt(const std::string& word, int lo, int hi, int& out) {
  int v = 0;
  const char* end = word.data() + word.size();
  const std::from_chars_result r = std::from_chars(word.data(), end, v);
  if (r.ec != std::errc() || r.ptr != end || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseButton(const std::string& word, std::uint16_t& bits) {
  const std::string w = LowerAscii(word);
  if (w == "left")
    bits = buttons::kLeft;
  else if (w == "right")
    bits = buttons::kRight;
  else if (w == "middle")
    bits = buttons::kMiddle;
  else
    return false;
  return true;
}

std::string Trim(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Parses one non-empty, non-comment line; false with the reason.
bool ParseLine(const std::string& line, int number, std::vector<ScriptEvent>& out, std::string& why) {
  const std::vector<std::string> words = Words(line);
  // ParseScript passes only lines with a non-blank character, so the first word exists.
  const std::string command = LowerAscii(words[0]);
  const std::size_t args = words.size() - 1;
  ScriptEvent e;
  e.line = number;
  // Fills in the reason itself, so a caller only has to return false.
  auto want = [&](std::size_t n) {
    if (args == n) return true;
    why = command + " takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments");
    return false;
  };
  if (command == "move" || command == "motion") {
    if (!want(2)) return false;
    e.op = command == "move" ? ScriptOp::kMove : ScriptOp::kMotion;
    if (!ParseInt(words[1], -32768, 32767, e.x) || !ParseInt(words[2], -32768, 32767, e.y)) {
      why = command + " needs two whole numbers from -32768 to 32767";
      return false;
    }
    out.push_back(e);
    return true;
  }
  if (command == "press" || command == "release" || command == "click") {
    if (!want(1)) return false;
    if (!ParseButton(words[1], e.value)) {
      why = "unknown button \"" + words[1] + "\" (left, right or middle)";
      return false;
    }
    e.op = command == "release" ? ScriptOp::kRelease : ScriptOp::kPress;
    out.push_back(e);
    // A click reuses the event for its release, with the same button and line number.
    if (command == "click") {
      e.op = ScriptOp::kRelease;
      out.push_back(e);
    }
    return true;
  }
  if (command == "key") {
    if (!want(1)) return false;
    if (!ParseKeyName(words[1], e.value)) {
      why = "unknown key \"" + words[1] + "\"";
      return false;
    }
    e.op = ScriptOp::kKey;
    out.push_back(e);
    return true;
  }
  if (command == "type") {
    // The text is the rest of the line after "type" and one blank.
    const std::size_t start = line.find_first_not_of(" \t");
    // Skips the four letters of the command. In "type  x", with two blanks, after is 4 and the
    // text starts at index 5, so a space and an x are typed.
    const std::size_t after = start + 4;
    if (after >= line.size() || !IsBlank(line[after]) || after + 1 >= line.size()) {
      why = "type needs the text to type";
      return false;
    }
    for (char c : line.substr(after + 1)) {
      e.op = ScriptOp::kKey;
      e.value = BiosCodeForChar(c);
      // A tab is refused here whatever code it has. Keystrokes already appended for this line do
      // no harm, as ParseScript discards its list on failure.
      if (e.value == 0 || c == '\t') {
        char hex[8];
        // Without the step through unsigned char, a negative char would print as eight digits and
        // be cut off by the buffer.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        why = std::string("type cannot type the character with code ") + hex + "h";
        return false;
      }
      out.push_back(e);
    }
    return true;
  }
  if (command == "wait") {
    if (!want(1)) return false;
    e.op = ScriptOp::kWait;
    if (!ParseInt(words[1], 0, 3600000, e.x)) {
      why = "wait needs milliseconds from 0 to 3600000";
      return false;
    }
    out.push_back(e);
    return true;
  }
  if (command == "screenshot") {
    const std::size_t start = line.find_first_not_of(" \t");
    // The command has ten letters, so start + 10 is at most the line's length and substr cannot
    // throw. Blanks inside the file name are kept.
    e.path = Trim(line.substr(start + 10));
    if (e.path.empty()) {
      why = "screenshot needs a file name";
      return false;
    }
    e.op = ScriptOp::kScreenshot;
    out.push_back(e);
    return true;
  }
  if (command == "quit") {
    if (!want(0)) return false;
    // Later lines are still parsed, so a mistake after quit fails the whole script; the events are
    // dropped only when the backend applies the quit.
    e.op = ScriptOp::kQuit;
    out.push_back(e);
    return true;
  }
  why = "unknown command \"" + words[0] + "\"";
  return false;
}

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error) {
  // Events gather here first, so a bad line leaves the caller's list as it was.
  std::vector<ScriptEvent> parsed;
  std::size_t pos = 0;
  int number = 0;
  // The text "quit\n" has size 5: the first pass sets pos to 5, the second sees an empty line and
  // sets pos to 6, which ends the loop.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string why;
    if (!ParseLine(line, number, parsed, why)) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  events.insert(events.end(), parsed.begin(), parsed.end());
  error.clear();
  return true;
}

}  // namespace platform
