/*
 * Turns the argument list of lustr-batch into a BatchCommandLine and touches no file while doing
 * so. ParseBatchCommandLine clears the result, looks for a help or version request, then hands
 * over to Parser, which walks the arguments once with a single shared index: file switches first,
 * then command words. Each command's method consumes its own arguments and leaves the index on the
 * first one it does not own. A mistake stores a message and returns false up through the callers.
 * The functions at the end turn targets and shading models into words and escape text for
 * messages.
 */
#include "batch/batch_command_line.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "batch/preview_image.h"
#include "common/text.h"
#include "export/export_text.h"
#include "shade/slider_fields.h"
#include "shade/texture.h"

namespace batch {

namespace {

// Command-line names of the export targets, by target number.
constexpr std::string_view kTargetWords[] = {"rayce", "polyray", "pov05", "pov10", "vivid", "pov37"};

// These words end the open-ended argument lists of set and list, so they must match the ones
// CommandFor knows. The match is exact: "list a.inc save" lists one file and then saves, while
// "./save" would be taken as a file.
bool IsCommandWord(std::string_view s) {
  return s == "set" || s == "render" || s == "export" || s == "scene" || s == "show" || s == "save" || s == "import" ||
         s == "list";
}

// Changes A to Z by range, so the result does not depend on the locale and other bytes pass
// unchanged.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A whole number within [low, high]; false otherwise.
bool ParseWhole(const std::string& s, long low, long high, long& value) {
  // Nine digits at most keep the number below a billion, which fits even a 32-bit long, so strtol
  // cannot overflow. Leading zeros count towards the nine.
  if (s.empty() || s.size() > 9) return false;
  // strtol itself would accept leading blanks, a sign and trailing text; this loop refuses them
  // first.
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  // value is written even when the range test then fails, so callers may use it only after true.
  value = std::strtol(s.c_str(), nullptr, 10);
  return value >= low && value <= high;
}

// True when a file name holds a character below 32 or 127: a line end in
// a name would land in the text of what is written.
bool HasControlCharacter(std::string_view s) {
  for (const char c : s) {
    // Where char is signed, the bytes of a UTF-8 name would be negative and pass for control
    // characters without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return true;
  }
  return false;
}

// Good for one Run, since the index is never set back. Commands go into cl as they are parsed, so
// after a failure cl may still hold the earlier ones and must not be run.
class Parser {
 public:
  Parser(const std::vector<std::string>& args, BatchCommandLine& cl, std::string& error)
      : args_(args), cl_(cl), error_(error) {}

  bool Run() {
    // Switches are read only ahead of the first command; later, "-Tname" where a command is
    // expected is an unknown command.
    while (i_ < args_.size() && IsFileSwitch(args_[i_])) {
      if (!FileSwitch(args_[i_++])) return false;
    }
    if (i_ < args_.size() && !args_[i_].empty() && args_[i_][0] == '-') {
      return Fail("unknown option \"" + args_[i_] + "\"");
    }
    if (i_ == args_.size()) return Fail("no command given");
    while (i_ < args_.size()) {
      // The index is already past the word here, so each command method starts at its first
      // argument.
      const std::string word = args_[i_++];
      if (!CommandFor(word)) return false;
    }
    return true;
  }

 private:
  // The size test comes first so that a[1] exists. A bare "-T" passes here, which lets FileSwitch
  // report the missing name.
  static bool IsFileSwitch(const std::string& a) {
    return a.size() >= 2 && (a[0] == '-' || a[0] == '/') &&
           (a[1] == 'T' || a[1] == 't' || a[1] == 'C' || a[1] == 'c' || a[1] == 'O' || a[1] == 'o');
  }

  bool FileSwitch(const std::string& a) {
    const char which = common::UpCaseChar(a[1]);
    // The name is joined to the switch: "-Troom" gives "room". When a switch is repeated, the last
    // one wins.
    const std::string name = a.substr(2);
    if (name.empty()) return Fail(a + " needs a file name right after it (" + a + "NAME)");
    if (HasControlCharacter(name)) {
      return Fail(a.substr(0, 2) + ": the file name " + ShownText(name) + " holds a control character");
    }
    if (which == 'T') {
      cl_.sceneName = common::CutString(common::WithDefaultExtension(name, "PRE"));
    } else if (which == 'C') {
      cl_.configName = common::CutString(common::WithDefaultExtension(name, "CFG"));
      // Set even if the name given equals the default, since RunBatch stops on a missing
      // configuration only when it was named.
      cl_.configNamed = true;
    } else {
      cl_.optionsName = common::CutString(common::WithDefaultExtension(name, "OPT"));
      cl_.optionsNamed = true;
    }
    return true;
  }

  // Returns false so that a caller can report and leave in one statement.
  bool Fail(const std::string& message) {
    error_ = message;
    return false;
  }

  // The next argument as the file name of what, which may hold no control
  // character; false with the message otherwise.
  bool FileName(const std::string& what, std::string& name) {
    // The caller must have checked HasArg; nothing here guards the end of the list.
    name = args_[i_++];
    if (!HasControlCharacter(name)) return true;
    return Fail(what + ": the file name " + ShownText(name) + " holds a control character");
  }

  bool HasArg() const { return i_ < args_.size(); }
  // Only a double dash marks an option, so "render -x" takes "-x" as its file name.
  bool NextIsOption() const { return HasArg() && args_[i_].rfind("--", 0) == 0; }

  // The command is built in a local and appended only once its arguments have passed, so cl never
  // holds a half-parsed one.
  bool CommandFor(const std::string& word) {
    Command c;
    if (word == "set") {
      c.kind = CommandKind::kSet;
      if (!Set(c)) return false;
    } else if (word == "render") {
      c.kind = CommandKind::kRender;
      if (!Render(c)) return false;
    } else if (word == "export") {
      c.kind = CommandKind::kExport;
      if (!Export(c)) return false;
    } else if (word == "scene") {
      c.kind = CommandKind::kScene;
      if (!Scene(c)) return false;
    } else if (word == "show") {
      c.kind = CommandKind::kShow;
      while (NextIsOption()) {
        const std::string o = args_[i_++];
        if (o != "--json") return Fail("show: unknown option \"" + o + "\"");
        c.json = true;
      }
    } else if (word == "save") {
      // save takes no arguments; whatever follows is read as the next command.
      c.kind = CommandKind::kSave;
    } else if (word == "import") {
      c.kind = CommandKind::kImport;
      if (!Import(c)) return false;
    } else if (word == "list") {
      c.kind = CommandKind::kList;
      if (!List(c)) return false;
    } else {
      return Fail("unknown command \"" + word + "\"");
    }
    cl_.commands.push_back(std::move(c));
    return true;
  }

  bool Set(Command& c) {
    while (HasArg() && !IsCommandWord(args_[i_])) {
      const std::string a = args_[i_++];
      Assignment as;
      if (!ParseAssignment(a, as)) return false;
      c.assignments.push_back(as);
    }
    if (c.assignments.empty()) return Fail("set needs FIELD=VALUE (for instance sphere.red=0.5)");
    return true;
  }

  bool ParseAssignment(const std::string& a, Assignment& as) {
    as.text = a;
    // Splits at the first equals sign; a later one stays in the value and is refused there.
    const std::size_t eq = a.find('=');
    if (eq == std::string::npos) return Fail("set: \"" + a + "\" is not FIELD=VALUE");
    const std::string field = a.substr(0, eq);
    const std::string value = a.substr(eq + 1);
    if (FieldKey(field) == "light") {
      as.light = true;
      std::size_t start = 0;
      // A comma must be absent for the third part and present for the first two. "10,20" fails at
      // k = 1, where none is left; "1,2,3,4" fails at k = 2, where one is still found.
      for (int k = 0; k < 3; ++k) {
        const std::size_t comma = value.find(',', start);
        const bool last = k == 2;
        if (last != (comma == std::string::npos))
          return Fail("set: light needs R,G,B (0 to 255 each), not \"" + value + "\"");
        const std::string part = value.substr(start, last ? std::string::npos : comma - start);
        long v = 0;
        if (!ParseWhole(part, 0, 255, v)) {
          return Fail("set: light: \"" + part + "\" is not a whole number from 0 to 255");
        }
        as.rgb[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(v);
        // After the third part comma is npos and this wraps to 0, which is harmless because the
        // loop ends and start is not read again.
        start = comma + 1;
      }
      return true;
    }
    const std::size_t dot = field.find('.');
    // Without a dot, or with another object, texture stays 0, which the lines below take as no
    // object.
    const std::string object = dot == std::string::npos ? "" : FieldKey(field.substr(0, dot));
    if (object == "sphere") {
      as.texture = shade::kSphereTexture;
    } else if (object == "floor") {
      as.texture = shade::kFloorTexture;
    }
    as.field = as.texture != 0 ? FindSliderField(field.substr(dot + 1)) : nullptr;
    if (as.field == nullptr) {
      const std::string nearest = NearestField(field);
      if (!nearest.empty()) return Fail("set: unknown field \"" + field + "\"; did you mean " + nearest + "?");
      if (as.texture == 0) return Fail("set: unknown field \"" + field + "\" (sphere.NAME, floor.NAME or light)");
      return Fail("set: unknown field \"" + field + "\"");
    }
    // LUSTR keeps the floor opaque: its Alpha slider is disabled while the
    // floor is the active texture, and no ray tracer renders a see-through
    // floor as the preview would.
    if (as.texture == shade::kFloorTexture && as.field->id == shade::slider_ids::kAlpha) {
      return Fail("set: floor.alpha cannot be set: LUSTR keeps the floor opaque, as its window does");
    }
    std::string why;
    // Only the text of the value is dealt with here. Its fit to the slider is tested later by
    // CheckSetValues, once the configuration has given the slider ranges.
    if (!ParseSliderValue(value, as.value, why)) return Fail("set: " + field + ": " + why);
    return true;
  }

  // The settable field nearest to an unknown one: the one it begins, else
  // the one the fewest typing mistakes away, if that is close enough to be
  // meant; empty otherwise.
  static std::string NearestField(const std::string& typed) {
    std::vector<std::string> names = {"light"};
    for (const char* object : {"sphere.", "floor."}) {
      for (const SliderField& f : SliderFields()) {
        // floor.alpha is left out because ParseAssignment refuses it, and a suggestion should be
        // one that works.
        const bool floorAlpha = std::string_view(object) == "floor." && f.id == shade::slider_ids::kAlpha;
        if (!floorAlpha) names.push_back(object + std::string(f.name));
      }
    }
    const std::string key = FieldKey(typed);
    const std::size_t dot = key.find('.');
    // A beginning counts only with a character after the dot, and only if it fits a single field.
    // With the names in the usage text, "sphere.br" leads to sphere.brilliance, while "sphere.re"
    // fits red, reflection and refraction and goes on to the distance test.
    if (dot != std::string::npos && dot + 1 < key.size()) {
      std::string only;
      int begun = 0;
      for (const std::string& n : names) {
        if (FieldKey(n).rfind(key, 0) == 0) {
          only = n;
          ++begun;
        }
      }
      if (begun == 1) return only;
    }
    // A typing mistake for every three characters of the name, none for a
    // name of one or two.
    const std::size_t nameLength = dot == std::string::npos ? key.size() : key.size() - dot - 1;
    const std::size_t allowed = nameLength < 3 ? 0 : std::max<std::size_t>(1, nameLength / 3);
    std::string best;
    // Starting one above the limit makes the strict comparison below accept only distances within
    // it. For "sphere.diffse" the name has 6 characters, so 2 mistakes are allowed, the start is
    // 3, and sphere.diffuse at distance 1 is taken. On a tie the earlier name stays.
    std::size_t bestDistance = allowed + 1;
    for (const std::string& n : names) {
      const std::size_t d = EditDistance(key, FieldKey(n));
      if (d < bestDistance) {
        best = n;
        bestDistance = d;
      }
    }
    return best;
  }

  bool Render(Command& c) {
    if (!HasArg() || NextIsOption()) return Fail("render needs the name of the PNG file to write");
    if (!FileName("render", c.file)) return false;
    while (NextIsOption()) {
      const std::string o = args_[i_++];
      if (o == "--dither") {
        c.dither = true;
      } else if (o == "--true-colour" || o == "--true-color") {
        c.trueColour = true;
      } else if (o == "--as") {
        const std::string word = HasArg() ? Lower(args_[i_]) : "";
        for (const shade::ShadingModel m :
             {shade::ShadingModel::kDesign, shade::ShadingModel::kPov37, shade::ShadingModel::kPolyRay}) {
          if (word == ShadingWord(m)) c.as = m;
        }
        if (!c.as.has_value()) return Fail("render: --as needs pov37, polyray or design");
        ++i_;
      } else if (o == "--scale") {
        long n = 0;
        // HasArg must be tested first, as --scale may be the last argument.
        if (!HasArg() || !ParseWhole(args_[i_], 1, kMaxScale, n)) {
          return Fail("render: --scale needs a whole number from 1 to " + std::to_string(kMaxScale));
        }
        ++i_;
        c.scale = static_cast<int>(n);
      } else {
        return Fail("render: unknown option \"" + o + "\"");
      }
    }
    // Tested after the loop so the order of the options does not matter. The renderer looks at
    // trueColour first and would otherwise drop the dither silently.
    if (c.dither && c.trueColour) return Fail("render: --dither and --true-colour exclude each other");
    return true;
  }

  bool Export(Command& c) {
    if (!HasArg()) return Fail("export needs a target and a file name");
    const std::string t = args_[i_++];
    c.target = ParseExportTarget(t);
    if (c.target < 0) return Fail("export: unknown target \"" + t + "\"" + TargetList());
    if (!HasArg() || NextIsOption()) return Fail("export needs the name of the file to append to");
    if (!FileName("export", c.file)) return false;
    while (NextIsOption()) {
      const std::string o = args_[i_++];
      bool taken = false;
      // False means the name is missing and the message is set; an option that is not shared comes
      // back true with taken unset.
      if (!FloorOrName("export", o, c, taken)) return false;
      if (!taken) return Fail("export: unknown option \"" + o + "\"");
    }
    return true;
  }

  // --floor and --name NAME, which export and import share: taken is set
  // when o is one of them; false when its name is missing.
  bool FloorOrName(const std::string& command, const std::string& o, Command& c, bool& taken) {
    taken = o == "--floor" || o == "--name";
    if (o == "--floor") c.floor = true;
    if (o == "--name") {
      if (!HasArg()) return Fail(command + ": --name needs the texture's name");
      // An empty name is kept as given, distinct from no --name at all; CheckTextureNames relies
      // on this to word its message.
      c.name = common::CutString(args_[i_++]);
    }
    return true;
  }

  bool Import(Command& c) {
    if (!HasArg() || NextIsOption()) return Fail("import needs the name of the export file to read");
    if (!FileName("import", c.file)) return false;
    while (NextIsOption()) {
      const std::string o = args_[i_++];
      bool taken = false;
      if (!FloorOrName("import", o, c, taken)) return false;
      if (taken) continue;
      if (o == "--index") {
        long n = 0;
        // Counting starts at 1 because 0 in index means that none was given, which the exclusion
        // test below depends on.
        if (!HasArg() || !ParseWhole(args_[i_], 1, 99999999, n)) {
          return Fail("import: --index needs the declaration's place in the file, from 1");
        }
        ++i_;
        c.index = static_cast<int>(n);
      } else {
        return Fail("import: unknown option \"" + o + "\"");
      }
    }
    if (c.name.has_value() && c.index > 0) return Fail("import: --name and --index exclude each other");
    return true;
  }

  bool List(Command& c) {
    // Files and --json may come in any order, unlike the other commands, whose options follow the
    // file name.
    while (HasArg() && !IsCommandWord(args_[i_])) {
      const std::string a = args_[i_++];
      if (a == "--json") {
        c.json = true;
      } else if (a.rfind("--", 0) == 0) {
        return Fail("list: unknown option \"" + a + "\"");
      } else if (HasControlCharacter(a)) {
        return Fail("list: the file name " + ShownText(a) + " holds a control character");
      } else {
        c.files.push_back(a);
      }
    }
    if (c.files.empty()) return Fail("list needs the names of the export files to read");
    return true;
  }

  bool Scene(Command& c) {
    if (!HasArg()) return Fail("scene needs a target (pov37) and a file name");
    const std::string t = Lower(args_[i_++]);
    if (t != "pov37") return Fail("scene: unknown target \"" + t + "\" (the one target is pov37)");
    if (!HasArg() || NextIsOption()) return Fail("scene needs the name of the file to write");
    std::string file;
    if (!FileName("scene", file)) return false;
    c.file = common::CutString(common::WithDefaultExtension(file, "pov"));
    // scene has no options; without this test the option would be reported as an unknown command.
    if (NextIsOption()) return Fail("scene: unknown option \"" + args_[i_] + "\"");
    return true;
  }

  // Starts with a space because it is appended to the message for an unknown target: " (0 rayce, 1
  // polyray, ...)".
  static std::string TargetList() {
    std::string s = " (";
    for (int t = 0; t < exports::kExportTargetCount; ++t) {
      if (t > 0) s += ", ";
      s += std::to_string(t) + " " + ExportTargetWord(t);
    }
    return s + ")";
  }

  const std::vector<std::string>& args_;
  BatchCommandLine& cl_;
  std::string& error_;
  // Index of the next unread argument, shared by all the methods; an argument is used up by moving
  // it on.
  std::size_t i_ = 0;
};

}  // namespace

bool ParseBatchCommandLine(const std::vector<std::string>& args, BatchCommandLine& cl, std::string& error) {
  cl = BatchCommandLine{};
  // A request for help or version wins wherever it stands, even after a mistaken argument, and the
  // first of the two found decides.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      cl.help = true;
      return true;
    }
    if (a == "--version") {
      cl.version = true;
      return true;
    }
  }
  return Parser(args, cl, error).Run();
}

namespace {

// A character of a message as C writes it: line ends and tabs by name, the
// other control characters (and, when asked, bytes above 126) in hex.
void AppendEscaped(std::string& out, char c, bool high) {
  static constexpr char kHex[] = "0123456789abcdef";
  const auto u = static_cast<unsigned char>(c);
  if (c == '\n') {
    out += "\\n";
  } else if (c == '\t') {
    out += "\\t";
  } else if (c == '\r') {
    out += "\\r";
  } else if (u < 32 || u == 127 || (high && u > 126)) {
    // Two hex digits, high half first: byte 27 becomes \x1b.
    out += "\\x";
    out += kHex[u >> 4];
    out += kHex[u & 15];
  } else {
    out += c;
  }
}

}  // namespace

std::string ShownText(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    // AppendEscaped passes a quote or backslash through as it is, so the extra backslash has to go
    // in before it.
    if (c == '"' || c == '\\') out += '\\';
    AppendEscaped(out, c, true);
  }
  return out + "\"";
}

std::string OneLine(std::string_view s) {
  std::string out;
  // Bytes above 126 other than 127 stay, so UTF-8 remains readable, and backslashes are not
  // doubled, so a name already escaped by ShownText passes unchanged.
  for (const char c : s) AppendEscaped(out, c, false);
  return out;
}

int ParseExportTarget(const std::string& text) {
  long n = 0;
  // The number is tried first; no target word consists of digits, so the two forms cannot clash. A
  // number out of range falls through to the words and ends as -1.
  if (ParseWhole(text, 0, exports::kExportTargetCount - 1, n)) return static_cast<int>(n);
  const std::string lower = Lower(text);
  for (int t = 0; t < exports::kExportTargetCount && t < static_cast<int>(std::size(kTargetWords)); ++t) {
    if (kTargetWords[t] == lower) return t;
  }
  return -1;
}

// Render compares the --as argument with these words and show --json prints them, so changing one
// changes both the accepted input and the output.
std::string ShadingWord(shade::ShadingModel model) {
  switch (model) {
    case shade::ShadingModel::kPov37:
      return "pov37";
    case shade::ShadingModel::kPolyRay:
      return "polyray";
    default:
      return "design";
  }
}

// The reverse of ParseExportTarget: 3 gives "pov10", and "pov10" gives 3. Both ends are tested
// before the table is indexed.
std::string ExportTargetWord(int target) {
  if (target < 0 || target >= exports::kExportTargetCount || target >= static_cast<int>(std::size(kTargetWords))) {
    return "";
  }
  return std::string(kTargetWords[target]);
}

}  // namespace batch
