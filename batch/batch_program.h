#pragma once
// lustr-batch: LUSTR's textures, preview and exports from the command line.
#include <ostream>
#include <string>
#include <vector>

namespace batch {

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitWriteFailed = 1;  // a PNG, export, scene or options file could not be written
constexpr int kExitUsage = 2;        // a command, option, field or value it does not know, or an import it cannot do
constexpr int kExitReadFailed = 3;   // the scene, a named configuration or an export file could not be read

extern const char* const kVersionLine;

// The usage text of --help.
std::string UsageText();

// The whole program with the arguments after its name; returns the exit
// code. Results of show go to out, messages to err.
int RunBatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace batch
