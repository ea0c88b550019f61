/*
 * Reads texture declarations back from the text of several ray tracers and inverts the export's
 * mapping to get the words of a LUSTR texture. The text is split into tokens, a scanner finds
 * declarations by their opening words, and a reader for each syntax collects the numbers before it
 * fills the fields, marking each as read or estimated. A LUSTR comment before a declaration is
 * used instead when exporting its words again gives the same reading. A declaration that cannot be
 * mapped is still reported, with its problem and line. Token texts are views, so the scanned text
 * must stay alive until the results have been built.
 */
#include "export/export_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "export/export_text.h"

namespace exports {
namespace {

using shade::SetTextureWord;
using shade::TextureParams;
using shade::TextureWord;
using shade::UpdateHlsFromColour;

// ---------------------------------------------------------------------------
// Tokens

enum class Tok { kWord, kNumber, kPunct, kLustrComment, kEnd };

// A default token has the kind kEnd, which also serves as "no comment" where comment tokens are
// stored. The words are meaningful only for kLustrComment.
struct Token {
  Tok kind = Tok::kEnd;
  std::string_view text;
  int line = 0;
  std::array<std::int16_t, kCommentWords> words{};  // kLustrComment
};

// "#" is taken only as the first character, which makes "#declare" one word.
bool IsWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '#'; }
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "LUSTR texture" and its fifteen words, nothing else; false for any other
// comment.
bool ParseLustrComment(std::string_view body, std::array<std::int16_t, kCommentWords>& words) {
  // strtol needs a terminating zero, which a view does not promise, so the body is copied; p walks
  // through this copy.
  std::string s(body);
  const char* p = s.c_str();
  auto skipBlanks = [&p] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  skipBlanks();
  for (const char* word : {"LUSTR", "texture"}) {
    const std::string_view w(word);
    if (std::string_view(p).substr(0, w.size()) != w) return false;
    p += w.size();
    // A blank has to follow each of the two words, so a longer word such as "textures" does not
    // pass.
    if (*p != ' ' && *p != '\t') return false;
    skipBlanks();
  }
  for (std::size_t i = 0; i < kCommentWords; ++i) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // end == p means that no digits were found. A number too large for long comes back as the
    // largest or smallest long, which the range test refuses as well.
    if (end == p || v < -32768 || v > 32767) return false;
    words[i] = static_cast<std::int16_t>(v);
    p = end;
    // Two numbers need a blank between them: "12-5" is refused, although strtol alone would read
    // 12 and then -5. After the last word only blanks may follow.
    if (i + 1 < kCommentWords && *p != ' ' && *p != '\t') return false;
    skipBlanks();
  }
  return *p == '\0';
}

// Splits text into words, numbers and single punctuation characters. Line
// ends may be LF, CR LF or CR. The C comments ("//" and "/* */", nested)
// are dropped, except LUSTR's comment line, which becomes a token; RAYCE
// has no comments.
std::vector<Token> Tokenize(std::string_view text, bool cComments) {
  std::vector<Token> tokens;
  int line = 1;
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto newline = [&](std::size_t at) {
    // In CR LF only the LF counts, so the pair raises the line number once; a CR without LF counts
    // by itself.
    if (text[at] == '\n' || (text[at] == '\r' && (at + 1 >= n || text[at + 1] != '\n'))) ++line;
  };
  while (i < n) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      newline(i);
      ++i;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c)) != 0) {
      ++i;
      continue;
    }
    if (cComments && c == '/' && i + 1 < n && text[i + 1] == '/') {
      // The scan stops before the line end and leaves it to the main loop, which counts it.
      std::size_t end = i + 2;
      while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
      Token t;
      if (ParseLustrComment(text.substr(i + 2, end - i - 2), t.words)) {
        t.kind = Tok::kLustrComment;
        t.text = text.substr(i, end - i);
        t.line = line;
        tokens.push_back(t);
      }
      i = end;
      continue;
    }
    if (cComments && c == '/' && i + 1 < n && text[i + 1] == '*') {
      // The first turn of the loop meets the opening mark itself and raises depth to 1. Line ends
      // inside the comment go through newline, so later tokens keep their true line.
      int depth = 0;
      const int startLine = line;
      const std::size_t start = i;
      while (i < n) {
        if (text[i] == '/' && i + 1 < n && text[i + 1] == '*') {
          ++depth;
          i += 2;
        } else if (text[i] == '*' && i + 1 < n && text[i + 1] == '/') {
          i += 2;
          if (--depth == 0) break;
        } else {
          newline(i);
          ++i;
        }
      }
      Token t;
      if (depth == 0 && ParseLustrComment(text.substr(start + 2, i - start - 4), t.words)) {
        t.kind = Tok::kLustrComment;
        t.text = text.substr(start, i - start);
        t.line = startLine;
        tokens.push_back(t);
      }
      continue;
    }
    Token t;
    t.line = line;
    const std::size_t start = i;
    // A sign belongs to a number only when a digit, or a point and a digit, follows directly. So
    // "1-2" becomes the numbers 1 and -2, while "- 2" becomes a punctuation character and a
    // number.
    const bool signedNumber = (c == '-' || c == '+') && i + 1 < n &&
                              (IsDigit(text[i + 1]) || (text[i + 1] == '.' && i + 2 < n && IsDigit(text[i + 2])));
    if (IsDigit(c) || signedNumber || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
      if (c == '-' || c == '+') ++i;
      while (i < n && IsDigit(text[i])) ++i;
      if (i < n && text[i] == '.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i;
      }
      // The exponent is taken only when it has digits; otherwise the "e" is left for the next
      // token, so "2em" gives the number 2 and the word "em".
      if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < n && IsDigit(text[j])) {
          while (j < n && IsDigit(text[j])) ++j;
          i = j;
        }
      }
      t.kind = Tok::kNumber;
    } else if (IsWordStart(c)) {
      ++i;
      while (i < n && IsWordChar(text[i])) ++i;
      t.kind = Tok::kWord;
    } else {
      ++i;
      t.kind = Tok::kPunct;
    }
    t.text = text.substr(start, i - start);
    tokens.push_back(t);
  }
  // Cursor relies on this closing token: it is what a look past the end returns, and it makes sure
  // the list is never empty. Its line is the last one of the text, used when a declaration is cut
  // off.
  Token end;
  end.line = line;
  tokens.push_back(end);
  return tokens;
}

// The decimals a number was written with; -1 for scientific notation.
int DecimalsOf(std::string_view number) {
  // Trailing zeros count, since the number's format matters here and not its value: "0.350" gives
  // 5 - 1 - 1 = 3, and both "12" and "12." give 0.
  if (number.find_first_of("eE") != std::string_view::npos) return -1;
  const std::size_t dot = number.find('.');
  return dot == std::string_view::npos ? 0 : static_cast<int>(number.size() - dot - 1);
}

// The copy supplies the terminating zero that strtold needs. A number beyond the range of long
// double becomes infinite and is refused later by the range test in Put.
long double NumberValue(std::string_view number) { return std::strtold(std::string(number).c_str(), nullptr); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The fields being read back

// Layout order of the record's first twelve words, and their slider names.
enum Field {
  kAmbient,
  kDiffuse,
  kPhong,
  kReflection,
  kBrilliance,
  kTransmit,
  kRefraction,
  kPhongSize,
  // The readers reach the three channels as kRed + i, so these must stay adjacent and in this
  // order.
  kRed,
  kGreen,
  kBlue,
  kAlpha,
  kFieldCount
};
// Indexed by Field, so the order has to follow the enumeration. The names appear both in range
// messages and in the list of estimated fields.
constexpr std::array<const char*, kFieldCount> kFieldNames = {"ambient",    "diffuse",  "phong",      "reflection",
                                                              "brilliance", "transmit", "refraction", "phong-size",
                                                              "red",        "green",    "blue",       "alpha"};

// A texture as far as the text determines it: each field either read or
// estimated.
struct Inverted {
  TextureParams t;
  // The flags start as false, which means "read exactly". A reader therefore has to put each
  // field, also those its text says nothing of, or a field it left out would pass as read.
  std::array<bool, kFieldCount> estimated{};
  std::string problem;

  // Rounds word to a whole number and stores it in field f; 0.35 * 255 = 89.25 is stored as 89. On
  // a value out of range the field is left alone and the result is false; only the first such
  // problem is kept.
  bool Put(Field f, long double word, bool exact, std::string_view what, int line) {
    const long double r = std::nearbyint(word);
    // The test comes before the cast, because converting a value outside the type's range is
    // undefined. Written as a negation it also refuses a NaN, for which both comparisons are
    // false.
    if (!(r >= -32768.0L && r <= 32767.0L)) {
      if (problem.empty()) {
        problem = "\"" + std::string(kFieldNames[f]) + " " + std::string(what) + "\" is out of range (line " +
                  std::to_string(line) + ")";
      }
      return false;
    }
    SetTextureWord(t, static_cast<std::size_t>(f), static_cast<std::int16_t>(r));
    estimated[f] = !exact;
    return true;
  }
};

// A number of the text with where it came from, for the messages.
struct Number {
  long double value = 0.0L;
  std::string_view text;
  int line = 0;
};

// ---------------------------------------------------------------------------
// The parser's cursor

class Cursor {
 public:
  // The list must end with a kEnd token, as Tokenize leaves it; Peek and SeekEnd count on the last
  // element being that token.
  explicit Cursor(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  const Token& Peek(std::size_t ahead = 0) const {
    const std::size_t i = at_ + ahead;
    return i < tokens_.size() ? tokens_[i] : tokens_.back();
  }
  // The cursor stops on the closing kEnd token, so at the end Next returns the same token again
  // and loops must test for kEnd to finish. The reference stays valid after the move, since the
  // token list does not change.
  const Token& Next() {
    const Token& t = Peek();
    if (at_ + 1 < tokens_.size()) ++at_;
    return t;
  }
  std::size_t At() const { return at_; }
  // There is no range check: positions come from At or from EndOfBraces, whose 0 for "no closing
  // brace" must be sorted out by the caller first.
  void Seek(std::size_t at) { at_ = at; }
  void SeekEnd() { at_ = tokens_.size() - 1; }
  bool AtEnd() const { return Peek().kind == Tok::kEnd; }

  bool IsPunct(char c, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::kPunct && t.text.size() == 1 && t.text[0] == c;
  }
  bool IsWord(std::string_view w, std::size_t ahead = 0) const {
    const Token& t = Peek(ahead);
    return t.kind == Tok::kWord && t.text == w;
  }

  // The first problem wins; every later call keeps it.
  bool Fail(std::string_view item, int line) {
    // Fail and its relatives return false, so that a reader can record the problem and give up in
    // one statement.
    if (problem_.empty()) problem_ = "cannot map \"" + std::string(item) + "\" (line " + std::to_string(line) + ")";
    return false;
  }
  bool FailHere() {
    const Token& t = Peek();
    if (t.kind == Tok::kEnd) return FailEnd();
    return Fail(t.text, t.line);
  }
  bool FailEnd() { return FailWhy("the file ends inside the declaration", tokens_.back().line); }
  // A problem that is no single item of the text.
  bool FailWhy(std::string_view why, int line) {
    if (problem_.empty()) problem_ = std::string(why) + " (line " + std::to_string(line) + ")";
    return false;
  }
  const std::string& Problem() const { return problem_; }
  void ClearProblem() { problem_.clear(); }

  bool Expect(char c) {
    if (IsPunct(c)) {
      Next();
      return true;
    }
    return FailHere();
  }

  // A number after keyword, which names the item in a message.
  bool ReadNumber(const Token& keyword, Number& out) {
    const Token& t = Peek();
    if (t.kind != Tok::kNumber) {
      if (t.kind == Tok::kEnd) return FailEnd();
      return Fail(std::string(keyword.text) + " " + std::string(t.text), t.line);
    }
    Next();
    out = Number{NumberValue(t.text), t.text, t.line};
    // Only the first number after ResetDecimals counts. Its decimals are taken for the whole
    // declaration, and CommentMatches writes the texture again with them.
    if (decimals_ == kNoDecimals) decimals_ = DecimalsOf(t.text);
    return true;
  }

  // "<a, b, c>" or with a fourth number; the commas may be left out.
  bool ReadVector(const Token& keyword, std::size_t count, std::array<Number, 4>& out) {
    if (!IsPunct('<')) return Fail(std::string(keyword.text) + " " + std::string(Peek().text), Peek().line);
    Next();
    // A count of 3 leaves the fourth element of out as it was, so callers start from a zeroed
    // array.
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0 && IsPunct(',')) Next();
      if (!ReadNumber(keyword, out[i])) return false;
    }
    if (!IsPunct('>')) return FailHere();
    Next();
    return true;
  }

  // From an opening brace at the cursor: the index just past its closing
  // brace, or 0 when it has none.
  std::size_t EndOfBraces(std::size_t from) const {
    // For the tokens "{ a { b } }" starting at index 0 the result is 6, since only the last brace
    // brings depth back to 0. A real result is at least 2, which leaves 0 free to mean "not
    // closed".
    int depth = 0;
    for (std::size_t i = from; i < tokens_.size(); ++i) {
      const Token& t = tokens_[i];
      if (t.kind != Tok::kPunct) continue;
      if (t.text == "{") ++depth;
      if (t.text == "}" && --depth == 0) return i + 1;
    }
    return 0;
  }

  int Decimals() const { return decimals_ == kNoDecimals ? 0 : decimals_; }
  void ResetDecimals() { decimals_ = kNoDecimals; }

 private:
  // Marks that no number has been read yet. It cannot be -1, which already means scientific
  // notation.
  static constexpr int kNoDecimals = 1000;
  std::vector<Token> tokens_;
  std::size_t at_ = 0;
  std::string problem_;
  int decimals_ = kNoDecimals;
};

// What a declaration's body gave, before the mapping is inverted.
struct Body {
  int target = -1;
  std::string name;
  int line = 0;
  long double ior = 1.0L;  // the index the text gives, for writing it again
  Inverted inv;
};

// Weights of 0 to 1 in the text are words of 0 to 255. The result is not rounded here but in Put:
// 0.5 gives 127.5, which becomes 128.
long double Weight(const Number& n) { return n.value * 255.0L; }

// Keyword-value pairs of one braced block or of a PoV 0.5 body; a keyword
// read twice keeps the last value, as the tracers do.
using Values = std::array<std::optional<Number>, kFieldCount>;

// ---------------------------------------------------------------------------
// PoV 0.5 and 1.0: "declare NAME = texture" ... "end_texture" or "{ ... }"

bool ReadPovOldBody(Cursor& c, std::size_t end, bool pov05, Body& b) {
  // The numbers are collected first and the fields put afterwards, because the meaning of a
  // missing keyword depends on which others were there.
  Values v;
  bool sawDiffuse = false;
  // end is the index of the closing word or brace itself; the caller steps over it.
  while (c.At() < end) {
    const Token kw = c.Next();
    // For a PoV 1.0 body without a closing brace the caller passes 0 - 1, which wraps to a huge
    // index, so it is this test that ends the loop.
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    if (pov05 && kw.kind == Tok::kPunct && kw.text == "{") {
      // The old syntax's comments are in braces.
      const std::size_t close = c.EndOfBraces(c.At() - 1);
      if (close == 0) return c.FailEnd();
      c.Seek(close);
      continue;
    }
    if (kw.kind != Tok::kWord) return c.Fail(kw.text, kw.line);
    const std::string_view w = kw.text;
    Number n;
    if (w == "colour" || w == "color") {
      bool any = false;
      // The parts may come in any order, and the loop ends at the first word that is none of them,
      // which is then read as the next keyword. After "colour red 0.5" green and blue stay unset
      // and later count as a known 0.
      while (c.Peek().kind == Tok::kWord) {
        const Token part = c.Peek();
        Field f = kRed;
        if (part.text == "red") {
          f = kRed;
        } else if (part.text == "green") {
          f = kGreen;
        } else if (part.text == "blue") {
          f = kBlue;
        } else if (part.text == "alpha") {
          f = kAlpha;
        } else {
          break;
        }
        c.Next();
        if (!c.ReadNumber(part, n)) return false;
        v[f] = n;
        any = true;
      }
      if (!any) return c.Fail(std::string(w) + " " + std::string(c.Peek().text), c.Peek().line);
      continue;
    }
    struct Key {
      std::string_view word;
      Field field;
    };
    static constexpr Key kKeys[] = {
        {"refraction", kRefraction}, {"transmit", kTransmit},     {"ambient", kAmbient},
        {"diffuse", kDiffuse},       {"brilliance", kBrilliance}, {"reflection", kReflection},
        {"phong", kPhong},           {"phongsize", kPhongSize},   {"phong_size", kPhongSize}};
    bool known = false;
    for (const Key& k : kKeys) {
      if (w == k.word) {
        if (!c.ReadNumber(kw, n)) return false;
        v[k.field] = n;
        // A diffuse line without a brilliance means the default of 1 was left out on purpose, so
        // it counts as read; without a diffuse line the 1 is an estimate.
        if (k.field == kDiffuse) sawDiffuse = true;
        known = true;
      }
    }
    if (w == "ior") {
      if (!c.ReadNumber(kw, n)) return false;
      b.ior = n.value;
      known = true;
    }
    if (!known) return c.Fail(w, kw.line);
  }

  Inverted& inv = b.inv;
  // A message quotes the number as written and its line; a missing keyword has neither, so the
  // field's name and the declaration's line stand in.
  auto put = [&](Field f, long double word, bool exact, const std::optional<Number>& n) {
    return inv.Put(f, word, exact, n ? n->text : std::string_view(kFieldNames[f]), n ? n->line : b.line);
  };
  // weight scales a number by 255, while whole, below, takes it as the word itself. For a missing
  // keyword exactWhenAbsent tells whether its absence still settles the value or leaves it a
  // guess.
  auto weight = [&](Field f, long double fallback, bool exactWhenAbsent) {
    if (v[f]) return put(f, Weight(*v[f]), true, v[f]);
    return put(f, fallback, exactWhenAbsent, v[f]);
  };
  auto whole = [&](Field f, long double fallback, bool exactWhenAbsent) {
    if (v[f]) return put(f, v[f]->value, true, v[f]);
    return put(f, fallback, exactWhenAbsent, v[f]);
  };
  // The export leaves out what the texture does not use: no alpha part
  // for alpha 0, no refraction, ior and transmit lines without alpha or
  // refraction, no ambient and diffuse line for alpha 1.
  const bool ok = weight(kRed, 0, true) && weight(kGreen, 0, true) && weight(kBlue, 0, true) &&
                  weight(kAlpha, 0, true) && weight(kAmbient, 0, false) && weight(kDiffuse, 0, false) &&
                  whole(kBrilliance, 1, sawDiffuse) && weight(kReflection, 0, true) && weight(kPhong, 0, false) &&
                  whole(kPhongSize, 40, false);
  if (!ok) return false;
  // The order matters: the refraction step uses the alpha just stored, and the transmit step the
  // refraction. With alpha above 0 a missing refraction is a known 0; with alpha 0 the line is
  // absent whatever its value was, so the 0 is an estimate. Transmit needs both to be non-zero to
  // be known.
  const bool seesThrough = inv.t.alpha > 0;
  if (!weight(kRefraction, 0, seesThrough)) return false;
  return weight(kTransmit, 0, seesThrough && inv.t.refraction != 0);
}

// ---------------------------------------------------------------------------
// PoV 3.7: "#declare NAME = material { texture { pigment finish } interior_texture interior }"

struct PovPigment {
  // The fourth number counts only with filter set. seen tells a black pigment from a missing one,
  // since both hold zeros.
  std::array<Number, 4> rgbf{};
  bool filter = false;
  bool seen = false;
};

// Takes one rgb or rgbf vector, with or without "color" before it, and nothing after it. The
// closing brace must come next, so a pigment with a pattern or a map is refused at the first token
// that does not fit.
bool ReadPigment(Cursor& c, PovPigment& p) {
  if (!c.Expect('{')) return false;
  if (c.IsWord("color") || c.IsWord("colour")) c.Next();
  const Token kw = c.Peek();
  if (kw.kind == Tok::kWord && (kw.text == "rgb" || kw.text == "rgbf")) {
    c.Next();
    p.filter = kw.text == "rgbf";
    if (!c.ReadVector(kw, p.filter ? 4 : 3, p.rgbf)) return false;
  } else {
    return c.FailHere();
  }
  p.seen = true;
  return c.Expect('}');
}

// Values are written into v keyword by keyword, so a second finish block changes only what it
// names. An unknown keyword is refused instead of skipped, because its effect could not be kept.
bool ReadFinish(Cursor& c, Values& v) {
  if (!c.Expect('{')) return false;
  while (!c.IsPunct('}')) {
    const Token kw = c.Next();
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    Number n;
    std::optional<Field> f;
    if (kw.text == "ambient") f = kAmbient;
    if (kw.text == "diffuse") f = kDiffuse;
    if (kw.text == "brilliance") f = kBrilliance;
    if (kw.text == "phong") f = kPhong;
    if (kw.text == "phong_size") f = kPhongSize;
    if (kw.kind != Tok::kWord) f.reset();
    if (kw.kind == Tok::kWord && kw.text == "reflection") {
      // "reflection { r }" as written, or the older "reflection r".
      const bool braced = c.IsPunct('{');
      if (braced) c.Next();
      if (!c.ReadNumber(kw, n)) return false;
      if (braced && !c.Expect('}')) return false;
      v[kReflection] = n;
      continue;
    }
    if (!f) return c.Fail(kw.text, kw.line);
    if (!c.ReadNumber(kw, n)) return false;
    v[*f] = n;
  }
  c.Next();
  return true;
}

// Pigment and finish may come in either order and more than once. Another item, such as a normal,
// refuses the whole texture.
bool ReadPovTexture(Cursor& c, PovPigment& pigment, Values& finish) {
  if (!c.Expect('{')) return false;
  while (!c.IsPunct('}')) {
    const Token kw = c.Peek();
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    if (kw.kind == Tok::kWord && kw.text == "pigment") {
      c.Next();
      if (!ReadPigment(c, pigment)) return false;
    } else if (kw.kind == Tok::kWord && kw.text == "finish") {
      c.Next();
      if (!ReadFinish(c, finish)) return false;
    } else {
      return c.Fail(kw.text, kw.line);
    }
  }
  c.Next();
  return true;
}

// The fields of a POV-Ray 3.x texture or material.
bool InvertPov37(Cursor& c, Body& b, const PovPigment& pigment, const Values& v, const std::optional<Number>& grey,
                 bool interior) {
  Inverted& inv = b.inv;
  auto put = [&](Field f, long double word, bool exact, const std::optional<Number>& n) {
    return inv.Put(f, word, exact, n ? n->text : std::string_view(kFieldNames[f]), n ? n->line : b.line);
  };
  if (!pigment.seen) return c.FailWhy("a texture without a pigment", b.line);
  for (int i = 0; i < 3; ++i) {
    if (!put(static_cast<Field>(kRed + i), Weight(pigment.rgbf[static_cast<std::size_t>(i)]), true,
             pigment.rgbf[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  // The filter share is what the export made of alpha. A plain rgb has no such share, which is a
  // known 0 and not an estimate.
  if (!put(kAlpha, pigment.filter ? Weight(pigment.rgbf[3]) : 0, true, pigment.rgbf[3])) return false;
  // POV-Ray's own defaults stand in for what a hand-written finish leaves out.
  auto weight = [&](Field f, long double fallback) {
    // The fallback is given as a weight of 0 to 1 and scaled here: a missing diffuse becomes 0.6 *
    // 255 = 153 and is marked as estimated.
    return v[f] ? put(f, Weight(*v[f]), true, v[f]) : put(f, fallback * 255.0L, false, v[f]);
  };
  const bool ok = weight(kAmbient, 0.1L) && weight(kDiffuse, 0.6L) && weight(kPhong, 0.0L) &&
                  (v[kReflection] ? put(kReflection, Weight(*v[kReflection]), true, v[kReflection])
                                  : put(kReflection, 0, true, v[kReflection])) &&
                  (v[kBrilliance] ? put(kBrilliance, v[kBrilliance]->value, true, v[kBrilliance])
                                  : put(kBrilliance, 1, true, v[kBrilliance])) &&
                  (v[kPhongSize] ? put(kPhongSize, v[kPhongSize]->value, true, v[kPhongSize])
                                 : put(kPhongSize, 40, false, v[kPhongSize]));
  if (!ok) return false;
  // The inner grey is the seen-through weight times a^0.85: refraction and
  // transmit folded into one number, so each is only estimated.
  const long double a = inv.t.alpha / 255.0L;
  if (!interior) {
    if (!put(kRefraction, 0, true, std::nullopt)) return false;
    // Without refraction the export writes nothing of transmit.
    return put(kTransmit, 0, false, std::nullopt);
  }
  // An interior without an inner grey is read as full weight. With a grey, the power of alpha is
  // divided out again; the test for a > 0 keeps the division from meeting a zero.
  long double sum = 255.0L;
  if (grey && a > 0) sum = grey->value / std::pow(a, 0.85L) * 255.0L;
  // Refraction takes as much of the sum as 1 to 255 allows and transmit gets the rest. With alpha
  // 255 a grey of 0.4 gives 102 and 0, and a grey of 1.2 gives 306, split into 255 and 51. The
  // lower limit of 1 keeps a texture with an interior from losing its refraction.
  const long double refraction = std::max(1.0L, std::min(255.0L, std::nearbyint(sum)));
  return put(kRefraction, refraction, false, grey) && put(kTransmit, std::max(0.0L, sum - refraction), false, grey);
}

// The parts may stand in any order, so they are only gathered in the loop. The inversion runs
// after the closing brace, because it needs the outer pigment, the inner grey and the presence of
// an interior together.
bool ReadPov37Material(Cursor& c, Body& b) {
  if (!c.Expect('{')) return false;
  PovPigment pigment;
  Values finish;
  std::optional<Number> grey;
  bool interior = false;
  while (!c.IsPunct('}')) {
    const Token kw = c.Next();
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    if (kw.kind == Tok::kWord && kw.text == "texture") {
      if (!ReadPovTexture(c, pigment, finish)) return false;
    } else if (kw.kind == Tok::kWord && kw.text == "interior_texture") {
      // Only the plain grey filter the export writes.
      PovPigment inner;
      Values innerFinish;
      if (!ReadPovTexture(c, inner, innerFinish)) return false;
      const auto& g = inner.rgbf;
      // One number can stand for the inner texture only when its three channels are equal, its
      // filter is 1 and it has no ambient or diffuse light. A finish that leaves those two out
      // counts as having none.
      const bool plainGrey = inner.filter && g[0].value == g[1].value && g[1].value == g[2].value &&
                             g[3].value == 1.0L && (!innerFinish[kAmbient] || innerFinish[kAmbient]->value == 0) &&
                             (!innerFinish[kDiffuse] || innerFinish[kDiffuse]->value == 0);
      if (!plainGrey) return c.Fail("interior_texture", kw.line);
      grey = g[0];
    } else if (kw.kind == Tok::kWord && kw.text == "interior") {
      if (!c.Expect('{')) return false;
      while (!c.IsPunct('}')) {
        const Token ik = c.Next();
        if (ik.kind == Tok::kEnd) return c.FailEnd();
        // Another interior item is refused, not dropped, so that a mapped texture never hides a
        // loss.
        if (ik.kind != Tok::kWord || ik.text != "ior") return c.Fail(ik.text, ik.line);
        Number n;
        if (!c.ReadNumber(ik, n)) return false;
        b.ior = n.value;
      }
      c.Next();
      interior = true;
    } else {
      return c.Fail(kw.text, kw.line);
    }
  }
  c.Next();
  return InvertPov37(c, b, pigment, finish, grey, interior);
}

// A texture without a material around it has no interior, so its refraction is a known 0 and its
// transmit an estimated 0.
bool ReadPov37Texture(Cursor& c, Body& b) {
  PovPigment pigment;
  Values finish;
  if (!ReadPovTexture(c, pigment, finish)) return false;
  return InvertPov37(c, b, pigment, finish, std::nullopt, false);
}

// ---------------------------------------------------------------------------
// PolyRay: "define NAME texture { surface { ... } }"

// The inverse of the export's microfacet angle: n = -ln 2 / ln cos(2 angle),
// back to the word whose effective exponent it is.
long double PhongSizeOfAngle(long double degrees) {
  const long double twice = 2.0L * degrees * 3.14159265358979323846264338327950288L / 180.0L;
  const long double cosine = std::cos(twice);
  // An angle of 0 gives a cosine of 1, whose logarithm would be a zero divisor, and yields the
  // word 0. From 45 degrees on, the doubled angle has no positive cosine, and the widest
  // highlight, 1, is used.
  if (!(cosine > 0.0L && cosine < 1.0L)) return degrees <= 0 ? 0.0L : 1.0L;
  // For 22.5 degrees the cosine of 45 is 0.7071 and its logarithm -0.3466, so n = 0.6931 / 0.3466
  // = 2.
  long double n = std::nearbyint(-std::log(2.0L) / std::log(cosine));
  if (n < 1.0L) n = 1.0L;
  if (n >= 65536.0L) return 0.0L;
  // Exponents above 32767 do not fit the signed word and are stored as its negative values: 40000
  // becomes 40000 - 65536 = -25536. Without this step Put would refuse them.
  return n > 32767.0L ? n - 65536.0L : n;
}

// The front-face mask a see-through texture's light terms end with, token
// for token as the export writes it; false, at the first token that
// differs, for any other expression.
bool SkipFrontFaceMask(Cursor& c) {
  // The mask is split only once, on the first call. Tokens are compared by kind and text, so
  // blanks and line breaks in the declaration make no difference.
  static const std::vector<Token> mask = Tokenize(kPolyRayFrontFaceMask, false);
  for (const Token& t : mask) {
    // Tokenize closes its list with kEnd, which is no part of the mask and must not be matched.
    if (t.kind == Tok::kEnd) break;
    if (c.Peek().kind != t.kind || c.Peek().text != t.text) return c.FailHere();
    c.Next();
  }
  return true;
}

// "white, s", "<1, 1, 1>, s" or just "s", each perhaps with the mask.
bool ReadWhiteScale(Cursor& c, const Token& kw, Number& out) {
  if (c.IsWord("white")) {
    c.Next();
    if (c.IsPunct(',')) c.Next();
  }
  if (!c.ReadNumber(kw, out)) return false;
  // The "*" is only looked at and not consumed, because it is compared as the first token of the
  // mask.
  return !c.IsPunct('*') || SkipFrontFaceMask(c);
}

// The items are gathered first and inverted after the closing brace. Ambient and diffuse can be
// unfolded only when alpha is known, and alpha comes from the transmission item, which may follow
// them.
bool ReadPolyRaySurface(Cursor& c, Body& b) {
  if (!c.Expect('{')) return false;
  Values v;
  std::array<Number, 4> colour{};
  bool sawColour = false;
  std::optional<Number> scale;
  std::optional<Number> angle;
  while (!c.IsPunct('}')) {
    const Token kw = c.Next();
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    if (kw.kind != Tok::kWord) return c.Fail(kw.text, kw.line);
    Number n;
    const std::string_view w = kw.text;
    if (w == "color" || w == "colour") {
      if (c.IsWord("white") || c.IsWord("black")) {
        const long double x = c.Next().text == "white" ? 1.0L : 0.0L;
        for (int i = 0; i < 3; ++i) colour[static_cast<std::size_t>(i)] = Number{x, "", kw.line};
      } else if (!c.ReadVector(kw, 3, colour)) {
        return false;
      }
      sawColour = true;
    } else if (w == "ambient" || w == "diffuse" || w == "specular" || w == "reflection") {
      if (!ReadWhiteScale(c, kw, n)) return false;
      // PolyRay's specular carries the phong weight; the highlight's size comes from microfacet.
      v[w == "ambient" ? kAmbient : w == "diffuse" ? kDiffuse : w == "specular" ? kPhong : kReflection] = n;
    } else if (w == "brilliance") {
      if (!c.ReadNumber(kw, n)) return false;
      v[kBrilliance] = n;
    } else if (w == "microfacet") {
      // PhongSizeOfAngle inverts the Phong model's angle only, so another model is refused.
      if (!c.IsWord("Phong")) return c.Fail("microfacet " + std::string(c.Peek().text), kw.line);
      const Token model = c.Next();
      if (!c.ReadNumber(model, n)) return false;
      angle = n;
    } else if (w == "transmission") {
      // The filter colour has to be present, but its numbers are dropped: only the scale and the
      // index are used.
      std::array<Number, 4> filter{};
      if (!c.ReadVector(kw, 3, filter)) return false;
      if (c.IsPunct(',')) c.Next();
      Number s;
      if (!c.ReadNumber(kw, s)) return false;
      if (c.IsPunct(',')) c.Next();
      if (!c.ReadNumber(kw, n)) return false;
      scale = s;
      b.ior = n.value;
    } else {
      return c.Fail(w, kw.line);
    }
  }
  c.Next();

  Inverted& inv = b.inv;
  auto put = [&](Field f, long double word, bool exact, const std::optional<Number>& num) {
    return inv.Put(f, word, exact, num ? num->text : std::string_view(kFieldNames[f]), num ? num->line : b.line);
  };
  for (int i = 0; i < 3; ++i) {
    const Number& x = colour[static_cast<std::size_t>(i)];
    // Without a colour item the channels become 0 and are marked as estimated.
    if (!put(static_cast<Field>(kRed + i), sawColour ? Weight(x) : 0, sawColour, x)) return false;
  }
  // Without refraction (the index 1) the scale is alpha itself; with it,
  // alpha and the seen-through weight are folded into the one scale.
  const bool refracts = scale && b.ior != 1.0L;
  const long double a = scale ? scale->value : 0.0L;
  const bool aKnown = !refracts;
  if (!put(kAlpha, a * 255.0L, aKnown, scale)) return false;
  // alpha is taken from the stored word, after rounding. A scale of 0.2 with the index 1 gives
  // alpha 51 and keep = 0.8.
  const long double keep = 1.0L - inv.t.alpha / 255.0L;
  // Divides the factor for alpha out of a light term: with keep at 0.8 an ambient of 0.32 gives
  // 0.32 * 255 / 0.8 = 102. When keep is 0 or less, nothing of the original weight can be
  // recovered and an estimated 0 is stored. The result counts as read only if alpha does.
  auto unfolded = [&](Field f) {
    if (!v[f]) return put(f, 0, false, v[f]);
    if (keep <= 0.0L) return put(f, 0, false, v[f]);
    return put(f, Weight(*v[f]) / keep, aKnown, v[f]);
  };
  // Phong and reflection are taken as written, without dividing by keep.
  auto plain = [&](Field f, long double fallback, bool exactWhenAbsent) {
    return v[f] ? put(f, Weight(*v[f]), true, v[f]) : put(f, fallback, exactWhenAbsent, v[f]);
  };
  const bool ok =
      unfolded(kAmbient) && unfolded(kDiffuse) &&
      (v[kBrilliance] ? put(kBrilliance, v[kBrilliance]->value, true, v[kBrilliance])
                      : put(kBrilliance, 1, false, v[kBrilliance])) &&
      plain(kPhong, 0, false) && plain(kReflection, 0, true) &&
      (angle ? put(kPhongSize, PhongSizeOfAngle(angle->value), true, angle) : put(kPhongSize, 1, false, angle));
  if (!ok) return false;
  // A transmission item with the index 1 proves that there is no refraction. Without the item the
  // 0 is only an estimate, although alpha itself counts as read.
  if (!refracts) return put(kRefraction, 0, scale.has_value(), scale) && put(kTransmit, 0, false, scale);
  // Alpha took the whole scale above, so full refraction and no transmit are the matching choice,
  // both estimated.
  return put(kRefraction, 255, false, scale) && put(kTransmit, 0, false, scale);
}

bool ReadPolyRayTexture(Cursor& c, Body& b) {
  if (!c.Expect('{')) return false;
  bool sawSurface = false;
  while (!c.IsPunct('}')) {
    const Token kw = c.Next();
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    // A see-through texture's surface is special: its light terms carry
    // the front-face mask.
    const bool special = kw.kind == Tok::kWord && kw.text == "special" && c.IsWord("surface");
    if (special) c.Next();
    // Only one surface is accepted; a second one falls through to the refusal, since it could not
    // be merged with the first.
    if (kw.kind == Tok::kWord && (kw.text == "surface" || special) && !sawSurface) {
      if (!ReadPolyRaySurface(c, b)) return false;
      sawSurface = true;
    } else {
      return c.Fail(kw.text, kw.line);
    }
  }
  c.Next();
  if (!sawSurface) return c.FailWhy("a texture without a surface", b.line);
  return true;
}

// ---------------------------------------------------------------------------
// Vivid: "surface { ... }", known by its place in the file

bool ReadThree(Cursor& c, const Token& kw, std::array<Number, 4>& out) {
  // Reads three bare numbers, without the brackets and commas of ReadVector. The fourth element is
  // not touched.
  for (std::size_t i = 0; i < 3; ++i) {
    if (!c.ReadNumber(kw, out[i])) return false;
  }
  return true;
}

bool AllEqual(const std::array<Number, 4>& n) { return n[0].value == n[1].value && n[1].value == n[2].value; }

// Keywords are matched in either letter case. The three numbers of shine, specular and transparent
// must be equal, because each ends in a single word that cannot hold a tint.
bool ReadVividSurface(Cursor& c, Body& b) {
  if (!c.Expect('{')) return false;
  std::optional<std::array<Number, 4>> diffuse;
  std::optional<std::array<Number, 4>> ambient;
  std::optional<Number> shineSize;
  std::optional<Number> shine;
  std::optional<Number> specular;
  std::optional<Number> transparent;
  while (!c.IsPunct('}')) {
    const Token kw = c.Next();
    if (kw.kind == Tok::kEnd) return c.FailEnd();
    if (kw.kind != Tok::kWord) return c.Fail(kw.text, kw.line);
    std::array<Number, 4> three{};
    Number n;
    if (EqualsNoCase(kw.text, "diffuse") || EqualsNoCase(kw.text, "ambient")) {
      if (!ReadThree(c, kw, three)) return false;
      (EqualsNoCase(kw.text, "diffuse") ? diffuse : ambient) = three;
    } else if (EqualsNoCase(kw.text, "shine")) {
      if (!c.ReadNumber(kw, n)) return false;
      shineSize = n;
      // The weights after the size are optional. Without them shine stays unset, and only the size
      // of the highlight is known.
      if (c.Peek().kind == Tok::kNumber) {
        if (!ReadThree(c, kw, three)) return false;
        if (!AllEqual(three)) return c.Fail("shine " + std::string(three[0].text), kw.line);
        shine = three[0];
      }
    } else if (EqualsNoCase(kw.text, "specular")) {
      if (!ReadThree(c, kw, three)) return false;
      if (!AllEqual(three)) return c.Fail("specular " + std::string(three[0].text), kw.line);
      specular = three[0];
      if (c.Peek().kind == Tok::kNumber) {
        if (!c.ReadNumber(kw, n)) return false;
        // The number after specular is used as the size only if no shine line came earlier; a
        // shine line that comes later replaces it.
        if (!shineSize) shineSize = n;
      }
    } else if (EqualsNoCase(kw.text, "transparent")) {
      if (!ReadThree(c, kw, three)) return false;
      if (!AllEqual(three)) return c.Fail("transparent " + std::string(three[0].text), kw.line);
      transparent = three[0];
    } else if (EqualsNoCase(kw.text, "ior")) {
      if (!c.ReadNumber(kw, n)) return false;
      b.ior = n.value;
    } else {
      return c.Fail(kw.text, kw.line);
    }
  }
  c.Next();

  Inverted& inv = b.inv;
  auto put = [&](Field f, long double word, bool exact, const std::optional<Number>& num) {
    return inv.Put(f, word, exact, num ? num->text : std::string_view(kFieldNames[f]), num ? num->line : b.line);
  };
  // Colour times weight is all the text holds: the brightest channel is
  // taken as full, which gives the colour and both weights.
  std::array<long double, 3> d{};
  std::array<long double, 3> am{};
  for (std::size_t i = 0; i < 3; ++i) {
    d[i] = diffuse ? (*diffuse)[i].value : 0.0L;
    am[i] = ambient ? (*ambient)[i].value : 0.0L;
  }
  // The diffuse colour is the basis unless it is black, in which case ambient is the only one left
  // that can show the hue.
  const std::array<long double, 3>& basis = (d[0] > 0 || d[1] > 0 || d[2] > 0) ? d : am;
  std::size_t k = 0;
  for (std::size_t i = 1; i < 3; ++i) {
    if (basis[i] > basis[k]) k = i;
  }
  const long double top = basis[k];
  for (std::size_t i = 0; i < 3; ++i) {
    // For diffuse 0.2 0.4 0.08 the top is 0.4, and the colour becomes 128, 255 and 51. It is an
    // estimate, as a darker colour with a larger weight would give the same text. If both colours
    // are black, top is 0 and the division is skipped.
    if (!put(static_cast<Field>(kRed + i), top > 0 ? basis[i] / top * 255.0L : 0, false, std::nullopt)) return false;
  }
  const long double colourK = top > 0 ? 1.0L : 0.0L;  // the brightest channel, as a fraction
  // Both light weights are taken at channel k, the one scaled to 255: a diffuse of 0.4 there gives
  // 102. A missing shine is a known 0 only if there is no specular either. transparent is one
  // number for two fields, so refraction takes it as read and alpha copies it as an estimate.
  const bool ok = put(kDiffuse, colourK > 0 ? d[k] * 255.0L : 0, false, std::nullopt) &&
                  put(kAmbient, colourK > 0 ? am[k] * 255.0L : 0, false, std::nullopt) &&
                  put(kReflection, specular ? Weight(*specular) : 0, true, specular) &&
                  put(kPhong, shine ? Weight(*shine) : 0, shine.has_value() || !specular, shine) &&
                  put(kPhongSize, shineSize ? shineSize->value : 1, shineSize.has_value(), shineSize) &&
                  put(kRefraction, transparent ? Weight(*transparent) : 0, true, transparent) &&
                  put(kAlpha, transparent ? Weight(*transparent) : 0, false, transparent) &&
                  put(kTransmit, 0, false, std::nullopt) && put(kBrilliance, 1, false, std::nullopt);
  return ok;
}

// ---------------------------------------------------------------------------
// RAYCE: the fixed block "0  Opaque Texture" and its numbers, by position

bool ReadRayceBlock(Cursor& c, Body& b) {
  std::array<Number, 12> matrix{};
  // RAYCE's numbers have no keywords, so the block's first token is used as the item's name in
  // messages about a missing number.
  const Token head = c.Peek();
  for (std::size_t i = 0; i < matrix.size(); ++i) {
    if (!c.ReadNumber(head, matrix[i])) return false;
    // The first nine numbers must be the identity matrix, with 1 at the indices 0, 4 and 8, and
    // the last three must be 0. A transformed texture is refused, because no field could hold the
    // transformation.
    const long double identity = (i < 9 && i % 4 == 0) ? 1.0L : 0.0L;
    if (matrix[i].value != identity) return c.Fail(matrix[i].text, matrix[i].line);
  }
  Number ambient, diffuse, phong, size, reflection, ior;
  std::array<Number, 4> colour{};
  // Reads a number that can have only one value in an exported block. Another value is refused,
  // since it would be lost without notice.
  auto fixed = [&](long double expected) {
    Number n;
    if (!c.ReadNumber(head, n)) return false;
    if (n.value != expected) return c.Fail(n.text, n.line);
    return true;
  };
  // The chain of || runs from left to right and stops at the first failure, so its order is the
  // order of the numbers in the block and must not be changed.
  if (!c.ReadNumber(head, ambient) || !c.ReadNumber(head, diffuse) || !c.ReadNumber(head, phong) ||
      !c.ReadNumber(head, size) || !fixed(0) || !fixed(0) || !fixed(1) || !fixed(1) || !fixed(1)) {
    return false;
  }
  if (!c.IsWord("Constant") || !c.IsWord("Shading", 1)) {
    return c.Fail(std::string(c.Peek().text) + " " + std::string(c.Peek(1).text), c.Peek().line);
  }
  c.Next();
  c.Next();
  if (!c.ReadNumber(head, reflection) || !fixed(0) || !c.ReadNumber(head, ior) || !ReadThree(c, head, colour)) {
    return false;
  }
  b.ior = ior.value;
  Inverted& inv = b.inv;
  auto put = [&](Field f, long double word, bool exact, const Number& n) {
    return inv.Put(f, word, exact, n.text, n.line);
  };
  const Number none{0, "", b.line};
  // The block is always opaque: what makes a texture see-through is lost.
  return put(kAmbient, Weight(ambient), true, ambient) && put(kDiffuse, Weight(diffuse), true, diffuse) &&
         put(kPhong, Weight(phong), true, phong) && put(kPhongSize, size.value, true, size) &&
         put(kReflection, Weight(reflection), true, reflection) && put(kRed, Weight(colour[0]), true, colour[0]) &&
         put(kGreen, Weight(colour[1]), true, colour[1]) && put(kBlue, Weight(colour[2]), true, colour[2]) &&
         put(kAlpha, 0, false, none) && put(kRefraction, 0, false, none) && put(kTransmit, 0, false, none) &&
         put(kBrilliance, 1, false, none);
}

// ---------------------------------------------------------------------------
// Files

struct Found {
  Body body;
  bool mapped = false;
  std::string problem;
  int decimals = 0;
};

// The family's declarations, found by their opening words; a refused one
// is passed over to its end, so the ones after it are still found.
class Scanner {
 public:
  Scanner(std::string_view text, ExportFamily family)
      : family_(family), cursor_(Tokenize(text, family != ExportFamily::kRayce)) {}

  std::vector<Found> Run() {
    while (!cursor_.AtEnd()) {
      const Token& t = cursor_.Peek();
      if (t.kind == Tok::kLustrComment) {
        // The comment waits here for the next declaration. A later LUSTR comment replaces it, and
        // a token that belongs to neither a declaration nor a brace group drops it.
        pending_ = t;
        hasPending_ = true;
        cursor_.Next();
        continue;
      }
      if (!Declaration()) {
        // Not a texture: a brace group is passed over whole (at the top
        // of a PoV 0.5 file it is a comment, which leaves a pending LUSTR
        // comment to the declaration after it).
        if (cursor_.IsPunct('{')) {
          const std::size_t close = cursor_.EndOfBraces(cursor_.At());
          // Where an unclosed group ends cannot be told, so the scan stops and returns what it has
          // found so far.
          if (close == 0) break;
          cursor_.Seek(close);
        } else {
          cursor_.Next();
          hasPending_ = false;
        }
      }
    }
    // The list is moved out, so a Scanner is good for one Run.
    return std::move(found_);
  }

 private:
  // Reads a declaration starting at the cursor; false (the cursor where it
  // was) when none starts there.
  bool Declaration() {
    switch (family_) {
      case ExportFamily::kPov:
        return PovDeclaration();
      case ExportFamily::kPolyRay:
        return PolyRayDeclaration();
      case ExportFamily::kVivid:
        return VividDeclaration();
      case ExportFamily::kRayce:
        return RayceDeclaration();
      default:
        return false;
    }
  }

  // Parses with read from the cursor; on a refusal the cursor goes to end
  // (when known) so that the scan goes on after the declaration.
  template <typename Read>
  void Parse(int target, std::string name, int line, std::size_t end, Read read) {
    Found f;
    f.body.target = target;
    f.body.name = std::move(name);
    f.body.line = line;
    // The cursor keeps the first problem it meets, so the one of an earlier declaration has to be
    // cleared or it would be reported for this one too.
    cursor_.ClearProblem();
    cursor_.ResetDecimals();
    f.mapped = read(f.body);
    // A reader has to stop exactly at end. If tokens are left over, the reading becomes a refusal
    // that names the first of them.
    if (f.mapped && end != 0 && cursor_.At() != end) f.mapped = cursor_.FailHere();
    f.decimals = cursor_.Decimals();
    if (!f.mapped) {
      // A refusal comes either from the syntax, which the cursor records, or from a number out of
      // range, which Inverted records; the cursor's message goes first.
      f.problem = cursor_.Problem().empty() ? f.body.inv.problem : cursor_.Problem();
      if (end != 0) cursor_.Seek(end);
    }
    // One entry is added for each declaration, an empty token if it has no comment, so that
    // commentStore_ and found_ stay matched by index. Clearing the flag keeps a comment from
    // serving two declarations.
    commentStore_.push_back(hasPending_ ? pending_ : Token{});
    hasPending_ = false;
    found_.push_back(std::move(f));
  }

  bool PovDeclaration() {
    Cursor& c = cursor_;
    // A PoV 0.5 comment counts as handled here, so Run does not pass over it as an ordinary brace
    // group.
    if (family_ == ExportFamily::kPov && c.IsPunct('{') && OldComment()) return true;
    const bool hash = c.IsWord("#declare");
    if (!hash && !c.IsWord("declare")) return false;
    const Token& start = c.Peek();
    if (c.Peek(1).kind != Tok::kWord || !c.IsPunct('=', 2)) return false;
    const std::string name(c.Peek(1).text);
    if (c.IsWord("material", 3) && c.IsPunct('{', 4)) {
      // Four tokens are passed, "#declare NAME = material", which leaves the cursor on the brace
      // that EndOfBraces must start from.
      c.Seek(c.At() + 4);
      const std::size_t end = c.EndOfBraces(c.At());
      Parse(kExportPov37, name, start.line, end, [&c](Body& b) { return ReadPov37Material(c, b); });
      if (end == 0) c.SeekEnd();
      return true;
    }
    if (!c.IsWord("texture", 3)) return false;
    c.Seek(c.At() + 4);
    // The old form ends with the word end_texture and takes braces for
    // comments, so a brace after "texture" opens the new form only when no
    // end_texture follows before the next declaration.
    std::size_t end05 = 0;
    // i is an index into the whole list, while Peek counts from the cursor, hence the subtraction.
    for (std::size_t i = c.At(); c.Peek(i - c.At()).kind != Tok::kEnd; ++i) {
      const Token& t = c.Peek(i - c.At());
      if (t.kind == Tok::kPunct && t.text == "{") {
        const std::size_t close = c.EndOfBraces(i);
        if (close == 0) break;
        // Brace groups are jumped over, so an end_texture inside one does not count. The 1 is
        // taken off because the loop's own step adds it again.
        i = close - 1;
      } else if (t.kind == Tok::kWord && t.text == "end_texture") {
        end05 = i + 1;
        break;
      } else if (t.kind == Tok::kWord && (t.text == "declare" || t.text == "#declare")) {
        break;
      }
    }
    if (end05 == 0 && c.IsPunct('{')) {
      const std::size_t end = c.EndOfBraces(c.At());
      // Both forms have braces; the "#" decides between the keyword blocks of the newer syntax and
      // the flat list of PoV 1.0.
      if (hash) {
        Parse(kExportPov37, name, start.line, end, [&c](Body& b) { return ReadPov37Texture(c, b); });
      } else {
        Parse(kExportPov10, name, start.line, end, [&c, end](Body& b) {
          // Passes the opening brace. The index end - 1 is that of the closing brace, which Expect
          // consumes, so the cursor arrives at end as Parse demands.
          c.Next();
          return ReadPovOldBody(c, end - 1, false, b) && c.Expect('}');
        });
      }
      if (end == 0) c.SeekEnd();
      return true;
    }
    // The index end05 - 1 is that of the word end_texture, and the comma expression steps over it
    // and yields true. Without that word the declaration is refused as cut off.
    Parse(kExportPov05, name, start.line, end05, [&c, end05](Body& b) {
      return end05 != 0 ? ReadPovOldBody(c, end05 - 1, true, b) && (c.Next(), true) : c.FailEnd();
    });
    if (end05 == 0) c.SeekEnd();
    return true;
  }

  // PoV 0.5's comment line, "{ LUSTR texture ... }", at the cursor.
  bool OldComment() {
    Cursor& c = cursor_;
    const std::size_t close = c.EndOfBraces(c.At());
    if (close == 0 || !c.IsWord("LUSTR", 1) || !c.IsWord("texture", 2)) return false;
    const std::size_t count = close - c.At();
    // The 4 are the two braces and the words LUSTR and texture. Any other number of tokens makes
    // this an ordinary comment.
    if (count != kCommentWords + 4) return false;
    Token t;
    t.kind = Tok::kLustrComment;
    t.line = c.Peek().line;
    for (std::size_t i = 0; i < kCommentWords; ++i) {
      const Token& w = c.Peek(3 + i);
      // The words must be written as whole numbers; a point or an exponent refuses the comment.
      // The cursor has not moved yet, so a refusal leaves it on the brace.
      if (w.kind != Tok::kNumber || w.text.find_first_of(".eE") != std::string_view::npos) return false;
      const long double v = NumberValue(w.text);
      if (v < -32768 || v > 32767) return false;
      t.words[i] = static_cast<std::int16_t>(v);
    }
    c.Seek(close);
    pending_ = t;
    hasPending_ = true;
    return true;
  }

  bool PolyRayDeclaration() {
    Cursor& c = cursor_;
    if (!c.IsWord("define") || c.Peek(1).kind != Tok::kWord || !c.IsWord("texture", 2) || !c.IsPunct('{', 3)) {
      return false;
    }
    const int line = c.Peek().line;
    const std::string name(c.Peek(1).text);
    c.Seek(c.At() + 3);
    const std::size_t end = c.EndOfBraces(c.At());
    Parse(kExportPolyRay, name, line, end, [&c](Body& b) { return ReadPolyRayTexture(c, b); });
    if (end == 0) c.SeekEnd();
    return true;
  }

  bool VividDeclaration() {
    Cursor& c = cursor_;
    if (!c.IsWord("surface") || !c.IsPunct('{', 1)) return false;
    const int line = c.Peek().line;
    c.Next();
    const std::size_t end = c.EndOfBraces(c.At());
    // A Vivid surface has no name, so the name stays empty and the declaration is known by its
    // position and line.
    Parse(kExportVivid, "", line, end, [&c](Body& b) { return ReadVividSurface(c, b); });
    if (end == 0) c.SeekEnd();
    return true;
  }

  bool RayceDeclaration() {
    Cursor& c = cursor_;
    if (c.Peek().kind != Tok::kNumber || c.Peek(1).kind != Tok::kWord || !c.IsWord("Texture", 2)) return false;
    const Token& start = c.Peek();
    const std::string kind(c.Peek(1).text);
    c.Seek(c.At() + 3);
    // The block has no closing mark, so end is 0. After a refusal the cursor stays where reading
    // stopped, and Run goes on from there to the next opening.
    Parse(kExportRayce, "", start.line, 0, [&c, &kind, &start](Body& b) {
      // A texture of another kind is refused inside Parse, not skipped, so that it still appears
      // in the result and counts in the positions.
      if (kind != "Opaque") return c.Fail(kind + " Texture", start.line);
      return ReadRayceBlock(c, b);
    });
    return true;
  }

 public:
  std::vector<Token> commentStore_;

 private:
  ExportFamily family_;
  Cursor cursor_;
  Token pending_;
  bool hasPending_ = false;
  std::vector<Found> found_;
};

std::vector<Found> Scan(std::string_view text, ExportFamily family, std::vector<Token>& comments) {
  Scanner s(text, family);
  // Run has to come before the comments are moved out, since it fills both lists.
  std::vector<Found> found = s.Run();
  comments = std::move(s.commentStore_);
  return found;
}

// The family a target's text is read in.
ExportFamily FamilyOfTarget(int target) {
  switch (target) {
    case kExportPolyRay:
      return ExportFamily::kPolyRay;
    case kExportVivid:
      return ExportFamily::kVivid;
    case kExportRayce:
      return ExportFamily::kRayce;
    default:
      return ExportFamily::kPov;
  }
}

TextureParams CommentTexture(const Token& comment) {
  TextureParams t;
  for (std::size_t i = 0; i < kCommentWords; ++i) SetTextureWord(t, i, comment.words[i]);
  return t;
}

// The flags are compared as well as the words. In PoV 1.0 a phong_size of 40 and a missing one
// give the same word, but only the first counts as read, so the two texts differ.
bool SameReading(const Inverted& a, const Inverted& b) {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (TextureWord(a.t, i) != TextureWord(b.t, i) || a.estimated[i] != b.estimated[i]) return false;
  }
  return true;
}

// The comment's fields are taken when the declaration is what LUSTR writes
// for them, layout aside: a declaration edited by hand after the export is
// read from its text.
bool CommentMatches(const Found& f, const TextureParams& fromComment) {
  // The comment's texture is written with the declaration's own target, name, decimals and index,
  // so that a difference found afterwards lies in the fields.
  const std::string again = TextureDeclaration(f.body.target, fromComment, f.body.name,
                                               static_cast<std::int16_t>(f.decimals), static_cast<float>(f.body.ior));
  std::vector<Token> ignored;
  // Both sides go through the same reader, which makes rounding and estimates equal for equal
  // texts. Scan is used because ReadDeclarations would come back here.
  const std::vector<Found> reread = Scan(again, FamilyOfTarget(f.body.target), ignored);
  return reread.size() == 1 && reread[0].mapped && SameReading(reread[0].body.inv, f.body.inv);
}

}  // namespace

ExportFamily FamilyOfFileName(std::string_view fileName) {
  // Only the last part of the path is searched for a dot, so "a.b/scene" has no extension.
  const std::size_t slash = fileName.find_last_of('/');
  const std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos) return ExportFamily::kUnknown;
  const std::string_view ext = base.substr(dot + 1);
  for (const char* e : {"DAT", "INC", "POV"}) {
    if (EqualsNoCase(ext, e)) return ExportFamily::kPov;
  }
  if (EqualsNoCase(ext, "PL")) return ExportFamily::kPolyRay;
  if (EqualsNoCase(ext, "V")) return ExportFamily::kVivid;
  if (EqualsNoCase(ext, "WLD")) return ExportFamily::kRayce;
  return ExportFamily::kUnknown;
}

ExportFamily GuessFamily(std::string_view text) {
  // Splitting with C comments on keeps a word inside such a comment from deciding the family.
  const std::vector<Token> tokens = Tokenize(text, true);
  // The first telling word wins. The bound keeps the look at i + 1 inside the list, which holds at
  // least the closing token.
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != Tok::kWord) continue;
    if (t.text == "declare" || t.text == "#declare") return ExportFamily::kPov;
    if (t.text == "define") return ExportFamily::kPolyRay;
    if (t.text == "surface" && tokens[i + 1].text == "{") return ExportFamily::kVivid;
    if (t.text == "Opaque" && tokens[i + 1].text == "Texture") return ExportFamily::kRayce;
  }
  return ExportFamily::kPov;
}

std::vector<ReadDeclaration> ReadDeclarations(std::string_view text, ExportFamily family) {
  if (family == ExportFamily::kUnknown) family = GuessFamily(text);
  std::vector<Token> comments;
  const std::vector<Found> found = Scan(text, family, comments);
  std::vector<ReadDeclaration> out;
  out.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Found& f = found[i];
    ReadDeclaration d;
    d.target = f.body.target;
    d.name = f.body.name;
    // Positions count from 1 and include refused declarations, so they match the order in the
    // text.
    d.position = static_cast<int>(i) + 1;
    d.line = f.body.line;
    d.mapped = f.mapped;
    d.problem = f.problem;
    if (f.mapped) {
      d.texture = f.body.inv.t;
      // The declaration sets only the first twelve words, so what is derived from the colour must
      // be brought up to date here. A texture taken from a comment replaces this one whole and
      // needs no such step.
      UpdateHlsFromColour(d.texture);
      const bool hasComment = comments[i].kind == Tok::kLustrComment;
      if (hasComment && CommentMatches(f, CommentTexture(comments[i]))) {
        d.texture = CommentTexture(comments[i]);
        // The estimated list stays empty in this case: the comment gives even the fields that the
        // declaration alone could only suggest.
        d.fromComment = true;
      } else {
        if (hasComment) d.commentNote = "the LUSTR comment does not match the declaration, which is read instead";
        for (std::size_t k = 0; k < kFieldCount; ++k) {
          if (f.body.inv.estimated[k]) d.estimated.emplace_back(kFieldNames[k]);
        }
      }
    }
    out.push_back(std::move(d));
  }
  return out;
}

// Joins the two remarks on one line, as in "estimated: phong, transmit", followed by "; " and the
// comment note when there is one. The result is empty when neither applies.
std::string EstimateNote(const ReadDeclaration& d) {
  std::string note;
  if (!d.estimated.empty()) {
    note = "estimated:";
    for (std::size_t i = 0; i < d.estimated.size(); ++i) note += (i == 0 ? " " : ", ") + d.estimated[i];
  }
  if (!d.commentNote.empty()) note += (note.empty() ? "" : "; ") + d.commentNote;
  return note;
}

// Copies only the words that a LUSTR comment holds; anything else in t keeps its value.
void ApplyReadTexture(TextureParams& t, const TextureParams& read) {
  for (std::size_t i = 0; i < kCommentWords; ++i) SetTextureWord(t, i, TextureWord(read, i));
}

}  // namespace exports
