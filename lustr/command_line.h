#pragma once
// LUSTR's command line: -T scene file, -C configuration file, a bare name as
// the scene file, "?" or "HELP" for the usage text.
#include <cstdint>
#include <string>
#include <vector>

#include "common/file_case.h"

namespace lustr {

constexpr std::size_t kMaxFileName = 100;

// What the arguments ask for: 0 go on, 1 show the usage, 2 a bad switch
// (both are the exit codes of the program).
constexpr std::int16_t kCommandLineOk = 0;
constexpr std::int16_t kCommandLineHelp = 1;
constexpr std::int16_t kCommandLineBadSwitch = 2;

// Reads the arguments (without the program name) in order; later ones
// override earlier ones. Names are taken upper-cased, get their default
// extension and are cut to 100 characters. Stops at the first argument that
// ends the program and returns its code; the names then hold what the
// arguments before it set.
std::int16_t ParseCommandLine(const std::vector<std::string>& args, std::string& sceneName, std::string& configName);

// The options of this version, written as they are on Linux: --help (or
// -h), --version and --user-folder, wherever they stand.
struct LongOptions {
  bool help = false;
  bool version = false;
  bool userFolder = false;
};

// Takes the long options out of args, leaving the old switches and names.
LongOptions TakeLongOptions(std::vector<std::string>& args);

extern const char* const kVersionLine;

// The usage of --help. shippedDir is where the shipped configuration and
// scene lie, userFolder the folder --user-folder runs in (either may be
// empty when there is none).
std::string HelpText(const std::string& shippedDir, const std::string& userFolder);

using common::ResolveNameCase;

}  // namespace lustr
