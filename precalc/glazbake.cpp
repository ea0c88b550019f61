/*
 * Runs the precalculation from command line to saved trace file, with an exit code for each way it
 * can end. RunGlazbake reads the settings, checks the camera, reserves the result blocks and
 * checks the output name before it asks for the refraction index, so that these problems show up
 * before the long work. PrecalculationRun then traces into the blocks and saves them. The blocks
 * belong to a local ResultBlocks, whose destructor releases them on every return after its
 * declaration.
 */
#include "precalc/glazbake.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "common/config_lookup.h"
#include "common/file_case.h"
#include "common/file_write.h"
#include "common/io_error.h"
#include "platform/heap.h"
#include "precalc/precalc_settings.h"
#include "precalc/refraction_answer.h"
#include "precalc/scene_file.h"
#include "precalc/tracer.h"

namespace precalc {

namespace {

// The four result blocks; they live until the program ends.
struct ResultBlocks {
  SceneBlocks blocks;
  ~ResultBlocks() {
    platform::HeapFree(blocks.primary);
    platform::HeapFree(blocks.reflected);
    platform::HeapFree(blocks.refracted);
    platform::HeapFree(blocks.transmitted);
  }
};

// Allocated in file order, each after checking the largest free block.
bool AllocateBlocks(SceneSize size, ResultBlocks& result, std::ostream& out) {
  struct Slot {
    std::uint8_t** block;
    const char* name;
  };
  const Slot slots[4] = {{&result.blocks.primary, "Primary"},
                         {&result.blocks.reflected, "Reflected"},
                         {&result.blocks.refracted, "Refracted"},
                         {&result.blocks.transmitted, "Transmitted"}};
  // The size travels with the pointers, so the tracer and the save get both in one SceneBlocks.
  result.blocks.size = size;
  const std::size_t blockBytes = BlockBytes(size);
  for (const Slot& slot : slots) {
    // When the largest free block is too small the pointer is left as it was, so one null test
    // below covers both this case and a failed HeapAlloc. That relies on the pointers being null
    // beforehand.
    if (platform::LargestFreeBlock() >= static_cast<std::int64_t>(blockBytes)) {
      *slot.block = static_cast<std::uint8_t*>(platform::HeapAlloc(blockBytes));
    }
    if (*slot.block == nullptr) {
      out << "Not enough memory for " << slot.name << " Pars!\n";
      return false;
    }
  }
  return true;
}

int PrecalculationRun(const TraceSetup& setup, const SceneBlocks& blocks, const std::string& traceFileName,
                      std::ostream& out) {
  out << "\nCreating Scene ...\n";
  TraceScene(setup, blocks, out);
  out << '\n';
  // Flushed because no line end follows: the text should be visible while the save is still
  // running.
  out << "Saving data ..." << std::flush;
  const common::FileResult saved = SaveScene(traceFileName, blocks, setup.refractionIndex);
  if (!saved.ok) {
    out << '\n' << saved.message << '\n';
    // A failed save may carry kIoOk as its code; returning that would hide the failure, so
    // kIoDiskWrite takes its place.
    return saved.ioError != common::kIoOk ? saved.ioError : common::kIoDiskWrite;
  }
  out << "Done.\n";
  return kExitDone;
}

}  // namespace

int RunGlazbake(const std::vector<std::string>& params, std::istream& in, std::ostream& out) {
  const CommandLine cl = ParseCommandLine(params);
  // Help is tested before version and wins when both are set. Both return before the banner line,
  // which the usage text does get.
  if (cl.showHelp) {
    WriteHelp(out);
    return kExitDone;
  }
  if (cl.showVersion) {
    out << kVersionLine << '\n';
    return kExitDone;
  }
  out << "GLAZ    V1.0\n";
  if (cl.showUsage) {
    WriteUsage(out);
    return kExitUsageOrMemory;
  }

  PrecalcSettings settings;
  // The name comes upper-cased; find the file whatever the case of its name,
  // or the shipped one when none is here and none was named.
  ReadPrecalcSettings(common::ChooseConfigFile(cl.configFileName, cl.configNamed), settings);
  // An empty text means the camera is usable; this is settled before BuildScreenAxes works with
  // it.
  const std::string cameraProblem = CameraProblem(settings);
  if (!cameraProblem.empty()) {
    out << cameraProblem << '\n';
    return kExitBadCamera;
  }
  TraceSetup setup;
  setup.camera = settings.camera;
  setup.lightPos = settings.lightPos;
  // The axes and the result blocks are both made from settings.size and have to stay in agreement.
  BuildScreenAxes(settings.camera, settings.aperture, settings.aspect, settings.size, setup.axes);

  // Declared here so that it outlives PrecalculationRun, which only borrows the pointers. If a
  // later block cannot be had, the earlier ones are released on return.
  ResultBlocks result;
  if (!AllocateBlocks(settings.size, result, out)) {
    return kExitUsageOrMemory;
  }

  WriteSettings(settings, out);

  // The name comes upper-cased: its directories are found whatever their
  // case. A save that cannot succeed is told now, not after the tracing.
  const std::string traceFile = common::ResolveNameCase(cl.traceFileName);
  const common::FileResult writable = common::CheckWritableName(traceFile);
  if (!writable.ok) {
    out << writable.message << '\n';
    return writable.ioError;
  }

  out << "Refraction ? " << std::flush;
  const RefractionAnswer answer = ReadRefractionAnswer(in);
  if (answer.status == AnswerStatus::kInvalid) {
    out << "Invalid numeric format: " << answer.text << '\n';
    return kExitInvalidNumber;
  }
  // An answer of 0 ends the run just as the end of input does. Unreadable text was already turned
  // away above with its own exit code.
  if (answer.status == AnswerStatus::kEndOfInput || answer.value == 0.0f) {
    out << "Aborted.\n";
    return kExitAborted;
  }
  // Only the success of the conversion matters here: milli is not used further, and the tracer
  // gets the float. The limits in the message are those of a 16-bit integer in thousandths, 32767
  // / 1000 = 32.767.
  std::int16_t milli = 0;
  if (!IorToMilli(answer.value, milli)) {
    out << "Index of refraction out of range: " << answer.text << " (allowed: -32.768 to 32.767)\n";
    return kExitInvalidNumber;
  }
  setup.refractionIndex = answer.value;

  return PrecalculationRun(setup, result.blocks, traceFile, out);
}

}  // namespace precalc
