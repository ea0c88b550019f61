#pragma once
// The configuration file reader: one INI-like DOS text file, one open file
// at a time, sections searched forward only. Malformed fields read as empty,
// 0, 0.0 or the all-zero rectangle.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/types.h"

namespace common {

bool OpenConfig(const std::string& fileName);
bool FindSection(const std::string& name);
bool NextConfigLine();
bool EndOfSection();
void CloseConfig();

std::string GetWord();
std::int16_t GetInt();
float GetReal();
Rect GetRect();
std::string GetQuotedText();

// The number syntax of integer and real fields, for callers that convert
// text of their own (hotkeys). False when s is not such a number.
bool ParseConfigInt(std::string_view s, std::int16_t& value);
bool ParseConfigReal(std::string_view s, float& value);

// Closes any open file and puts the reader back to its program-start state
// (empty lines, zero lastRect). For tests.
void ResetConfigState();

}  // namespace common
