#pragma once
// Where the programs find their configuration file (and LUSTR its scene)
// when the working directory holds none: the one installed beside the
// program (PREFIX/bin/../share/lustr/LUSTR.CFG), or, when the program runs
// from its build tree, the build's data/ (the scene GLAZBAKE made there) or
// the checkout's data/. Found from the running executable's own path, never
// from a path compiled into it.
#include <string>

namespace common {

constexpr const char* kDefaultConfigName = "LUSTR.CFG";
constexpr const char* kDefaultSceneName = "TRACE.PRE";

// The shipped file of that name for an executable at exePath:
// exePath's directory/../share/lustr/NAME when it exists; else, when a
// directory above the executable holds a CMakeCache.txt naming the source
// tree, that build directory's data/NAME or else the source tree's
// data/NAME, when it exists; else empty.
std::string ShippedFileFor(const std::string& exePath, const std::string& name);

// ShippedFileFor the running executable (/proc/self/exe); empty when there
// is none or the executable's path cannot be read.
std::string ShippedFile(const std::string& name);

// The file to read for name: the name found whatever its case
// (ResolveNameCase) when it exists (as anything) or was named by the user;
// else the shipped file called shippedName when there is one; else the name
// as it was, which then reads as missing.
std::string ChooseFile(const std::string& name, bool named, const std::string& shippedName);

// The shipped configuration for an executable at exePath: exePath's
// directory/../share/lustr/LUSTR.CFG when it exists; else, when a directory
// above the executable holds a CMakeCache.txt naming the source tree, that
// tree's data/LUSTR.CFG when it exists; else empty.
std::string ShippedConfigFor(const std::string& exePath);

// ShippedConfigFor the running executable (/proc/self/exe); empty when
// there is none or the executable's path cannot be read.
std::string ShippedConfig();

// The file to read for the configuration name: the name found whatever its
// case (ResolveNameCase) when it exists (as anything) or was named by the
// user; else the
// shipped configuration when there is one; else the name as it was, which
// then reads as missing.
std::string ChooseConfigFile(const std::string& name, bool named);

}  // namespace common
