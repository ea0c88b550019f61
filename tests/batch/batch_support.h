#pragma once
// Runs of lustr-batch for the tests: in this process (its logic called with
// the workspace as the working directory) or as the built executable.
#include <string>
#include <vector>

#include "tests/lustr/lustr_support.h"

namespace batch_test {

struct BatchResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// RunBatch in the workspace; every module is back at its start afterwards.
BatchResult RunBatchIn(const lustr_test::Workspace& ws, const std::vector<std::string>& args);

// The sphere texture of the glass tests: transparent, refracting,
// transmitting, reflecting, with a brilliance above 1.
shade::TextureParams GlassTexture();

// Writes LUSTR.OPT into the workspace.
void WriteOptions(const lustr_test::Workspace& ws, const exports::PersistentOptions& o);

}  // namespace batch_test
