// The configuration reader on arbitrary files: find a section, then read
// every entry's fields with a mix of the field readers that the input's
// first byte chooses, past the last field of the line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/config.h"
#include "common/text.h"
#include "fuzz/fuzz_file.h"

namespace {

void ReadEntry(std::uint8_t mix) {
  // Up to 300 reads: more fields than a 255-character line can hold.
  for (int k = 0; k < 300; ++k) {
    switch ((mix + k) % 5) {
      case 0:
        fuzz::Require(common::GetWord().size() <= common::kMaxString, "word too long");
        break;
      case 1:
        (void)common::GetInt();
        break;
      case 2:
        (void)common::GetReal();
        break;
      case 3:
        (void)common::GetRect();
        break;
      default:
        fuzz::Require(common::GetQuotedText().size() <= common::kMaxString, "quoted text too long");
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = fuzz::ScratchPath("config.cfg");
  if (size == 0) return 0;
  const std::uint8_t mix = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::WriteScratch(path, text);

  common::ResetConfigState();
  fuzz::Require(common::OpenConfig(path), "open failed");
  fuzz::Require(!common::OpenConfig(path), "second open accepted");
  // The section names the programs use, and one the input may spell.
  const char* const sections[] = {"S", "PRECALC", "RENDER", "SETTINGS"};
  if (common::FindSection(sections[mix % 4])) {
    // Once the header; then every entry up to the end of the section.
    ReadEntry(mix);
    common::NextConfigLine();
    int entries = 0;
    while (!common::EndOfSection()) {
      fuzz::Require(++entries <= static_cast<int>(size), "more entries than bytes");
      ReadEntry(static_cast<std::uint8_t>(mix + entries));
      common::NextConfigLine();
    }
  }
  // The rest of the file, line by line, to its end.
  int lines = 0;
  while (common::NextConfigLine()) {
    fuzz::Require(++lines <= static_cast<int>(size), "more lines than bytes");
    ReadEntry(static_cast<std::uint8_t>(mix + lines));
  }
  // At the end of the file every read stays harmless.
  fuzz::Require(common::EndOfSection(), "no end of section at the end of the file");
  ReadEntry(mix);
  fuzz::Require(!common::NextConfigLine(), "a line after the end of the file");
  common::CloseConfig();
  common::CloseConfig();
  fuzz::Require(!common::NextConfigLine(), "line after close");

  // The number syntax and the text utilities on the raw text as well.
  std::int16_t i = 0;
  float f = 0.0f;
  (void)common::ParseConfigInt(text, i);
  (void)common::ParseConfigReal(text, f);
  int dot = 0;
  (void)common::FindExtensionDot(text, dot);
  fuzz::Require(dot >= 0 && static_cast<std::size_t>(dot) <= text.size(), "dot out of the name");
  (void)common::WithDefaultExtension(text, "CFG");
  fuzz::Require(common::UpperCase(text).size() == text.size(), "upper case changed the length");
  (void)common::NthWord(mix, text, " (),+");
  return 0;
}
