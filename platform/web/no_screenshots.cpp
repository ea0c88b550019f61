// The web build has no libpng: a screenshot is refused with its cause.
#include "platform/screenshot.h"

namespace platform {

bool WritePng(const Surface&, const std::string&, std::string& error) {
  error = "PNG screenshots are not part of the web build";
  return false;
}

std::string NextScreenshotName(const std::string&) { return ""; }

}  // namespace platform
