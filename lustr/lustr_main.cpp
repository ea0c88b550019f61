#include <string>

#include "lustr/lustr_program.h"
#include "lustr/startup.h"

namespace {

// What LustrPrepareOptions made: the file name, a zero, the bytes.
std::string prepared;

}  // namespace

// The web page's way to save LUSTR.OPT when it is hidden or closed
// (platform/web/page/index.html). The program is waiting then, and a save
// of its own would wait for the storage: the page writes the file itself,
// with the bytes a quit would write. Returns their number, or -1 when there
// is nothing to write; LustrPreparedOptions points at the name, a zero and
// the bytes.
extern "C" int LustrPrepareOptions() {
  std::string name;
  std::string bytes;
  if (!lustr::OptionsToSaveNow(name, bytes)) return -1;
  prepared = name + '\0' + bytes;
  return static_cast<int>(bytes.size());
}
extern "C" const char* LustrPreparedOptions() { return prepared.c_str(); }

int main(int argc, char** argv) { lustr::RendererMain(argc, argv); }
