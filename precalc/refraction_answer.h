#pragma once
// The answer to "Refraction ? ": one number read from the console.
#include <istream>
#include <string>
#include <string_view>

namespace precalc {

enum class AnswerStatus {
  kNumber,      // value holds the number
  kEndOfInput,  // the input ended before a number; reads as 0
  kInvalid,     // text holds what was typed instead of a number
};

struct RefractionAnswer {
  AnswerStatus status = AnswerStatus::kEndOfInput;
  float value = 0.0f;
  std::string text;
};

// Skips blanks and line ends, takes the characters up to the next blank or
// control character as the number, then discards the rest of that line.
RefractionAnswer ReadRefractionAnswer(std::istream& in);

// The same on text already read (the whole input).
RefractionAnswer ParseRefractionAnswer(std::string_view input);

}  // namespace precalc
