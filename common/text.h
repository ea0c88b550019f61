#pragma once
// Text utilities shared by both programs. Strings hold CP437 bytes and at
// most 255 characters unless a caller gives a smaller limit.
#include <cstddef>
#include <string>
#include <string_view>

namespace common {

constexpr std::size_t kMaxString = 255;

// s cut to at most limit characters.
std::string CutString(std::string_view s, std::size_t limit = kMaxString);

// The n-th (from 1) maximal run of characters not in delimiters; empty when
// there are fewer than n words or n is 0.
std::string NthWord(int n, std::string_view s, std::string_view delimiters);

// dotPos := 1-based position of the last "." (0 when none). True when there
// is a "." and no "\" among the at most 64 characters after it.
bool FindExtensionDot(std::string_view name, int& dotPos);

// name when it has an extension, else name + "." + ext.
std::string WithDefaultExtension(std::string_view name, std::string_view ext);

// a..z to A..Z and the CP437 table for 81h..A7h; all else unchanged.
char UpCaseChar(char c);
std::string UpperCase(std::string_view s);

}  // namespace common
