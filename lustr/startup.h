#pragma once
// LUSTR's start-up and its way out: the command line, the buffers, the
// options file, the screen and the main menu; then, after the main loop,
// the options saved, the screen closed and the exit texts written.
#include <cstdint>
#include <string>
#include <vector>

namespace lustr {

// The first line LUSTR writes, and the one it repeats when it closes the screen.
extern const char* const kBannerLine;
extern const char* const kClosingBannerLine;

// The lines ExitProgram writes for a code (the closing banner not included).
std::vector<std::string> ExitLines(std::int16_t code);

// Closes the screen when it is open (writing the closing banner), then
// writes the lines of the code; returns the code. ExitProgram = this and
// the end of the process.
int FinishProgram(std::int16_t code);
[[noreturn]] void ExitProgram(std::int16_t code);

// The start-up, from the command line to the scene loaded: 0 when the main
// loop can begin, else the exit code (its texts written, the screen closed).
int StartRenderer(const std::vector<std::string>& args);

// The whole program with the arguments after the program name; returns the
// exit code instead of ending the process.
int RunRenderer(const std::vector<std::string>& args);
// RunRenderer, then the end of the process with its code.
[[noreturn]] void RendererMain(int argc, char** argv);

// The options file's name and the bytes a quit at this moment would write
// into it, for a host that may end LUSTR without a quit and then writes
// them itself (the web page, when it is hidden or closed). It reads and
// writes nothing, so a host may call it while the program waits. False
// outside a session of RunRenderer, and when the file read at start-up
// could not be used: only the quit keeps that one aside.
bool OptionsToSaveNow(std::string& fileName, std::string& bytes);

// The start-up's own state back to the start, for tests.
void ResetStartupState();

}  // namespace lustr
