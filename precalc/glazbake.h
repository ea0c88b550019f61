#pragma once
// The GLAZBAKE program as a function of its parameters, console input and
// console output, so that it can run inside a test as well as from main.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace precalc {

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitUsageOrMemory = 1;
constexpr int kExitAborted = 3;
constexpr int kExitBadCamera = 4;        // the camera direction has no screen axes
constexpr int kExitInvalidNumber = 106;  // answer not a number, or an index the file cannot hold
// A failed save exits with its I/O error number (101 when the disk is full).

// params are the parameters after the program name. Returns the exit code.
int RunGlazbake(const std::vector<std::string>& params, std::istream& in, std::ostream& out);

}  // namespace precalc
