// GLAZBAKE's answer to "Refraction ? " on arbitrary console input.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>

#include "common/config.h"
#include "fuzz/fuzz_file.h"
#include "precalc/refraction_answer.h"

// Reads the input twice, from a stream and as a whole string, and aborts unless both readers give
// the same status, text and value. In between it checks that the fields fit the status and that
// the stream was left at a line start.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  const precalc::RefractionAnswer a = precalc::ReadRefractionAnswer(in);
  fuzz::Require(a.text.size() <= 255, "answer text too long");
  switch (a.status) {
    case precalc::AnswerStatus::kNumber: {
      float again = 0.0f;
      // Exact equality, so a NaN value fails here, before the finite check.
      fuzz::Require(common::ParseConfigReal(a.text, again) && again == a.value, "number not the text's value");
      fuzz::Require(std::isfinite(a.value), "number not finite");
      break;
    }
    case precalc::AnswerStatus::kEndOfInput:
      fuzz::Require(a.value == 0.0f && a.text.empty(), "end of input with a value");
      break;
    case precalc::AnswerStatus::kInvalid:
      fuzz::Require(!a.text.empty(), "invalid answer without its text");
      break;
  }
  // The rest of the answer's line is gone: what remains starts a new line.
  const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty rest is accepted, since the last line may end without a newline.
  if (a.status != precalc::AnswerStatus::kEndOfInput && !rest.empty()) {
    // With "1.5", a newline and "ab", the rest is 2 of 6 bytes, so used is 4 and input[3] is the
    // newline.
    const std::size_t used = input.size() - rest.size();
    fuzz::Require(used > 0 && input[used - 1] == '\n', "rest of the line not discarded");
  }
  const precalc::RefractionAnswer b = precalc::ParseRefractionAnswer(input);
  fuzz::Require(b.status == a.status && b.text == a.text && (b.value == a.value), "the two readers disagree");
  return 0;
}
