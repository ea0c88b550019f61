#include "precalc/refraction_answer.h"

#include <istream>
#include <sstream>
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/text.h"

namespace precalc {

namespace {

// Blanks and control characters separate numbers.
bool IsSeparator(int c) { return c <= ' ' || c == 0x7F; }

}  // namespace

RefractionAnswer ReadRefractionAnswer(std::istream& in) {
  RefractionAnswer answer;
  std::istream::int_type c = in.get();
  while (c != std::istream::traits_type::eof() && IsSeparator(c)) {
    c = in.get();
  }
  if (c == std::istream::traits_type::eof()) {
    return answer;  // end of input reads as 0
  }
  // The token is kept to a string's length; anything longer is no number
  // the old run time could have read either.
  bool tooLong = false;
  while (c != std::istream::traits_type::eof() && !IsSeparator(c)) {
    if (answer.text.size() < common::kMaxString) {
      answer.text.push_back(static_cast<char>(c));
    } else {
      tooLong = true;
    }
    c = in.get();
  }
  // Discard the rest of the typed line.
  while (c != std::istream::traits_type::eof() && c != '\n') {
    c = in.get();
  }
  float value = 0.0f;
  if (tooLong || !common::ParseConfigReal(answer.text, value)) {
    answer.status = AnswerStatus::kInvalid;
    return answer;
  }
  answer.status = AnswerStatus::kNumber;
  answer.value = value;
  return answer;
}

RefractionAnswer ParseRefractionAnswer(std::string_view input) {
  std::istringstream in{std::string(input)};
  return ReadRefractionAnswer(in);
}

}  // namespace precalc
