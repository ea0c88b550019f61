/*
 * Runs the batch program's logic inside the test process and supplies the inputs that its tests
 * share. RunBatchIn enters the workspace, captures both output streams, then restores the working
 * directory and resets the modules, so the next run starts from what is on disk.
 */
#include "tests/batch/batch_support.h"

#include <filesystem>
#include <sstream>

#include "batch/batch_program.h"
#include "batch/preview_image.h"
#include "lustr/lustr_program.h"

namespace batch_test {

BatchResult RunBatchIn(const lustr_test::Workspace& ws, const std::vector<std::string>& args) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(ws.Dir());
  std::ostringstream out;
  std::ostringstream err;
  BatchResult r;
  r.exitCode = batch::RunBatch(args, out, err);
  r.out = out.str();
  r.err = err.str();
  std::filesystem::current_path(old);
  batch::ResetPreviewImage();
  lustr::ResetAllModules();
  return r;
}

shade::TextureParams GlassTexture() {
  shade::TextureParams t = shade::StartupTexture(shade::kSphereTexture);
  t.red = 180;
  t.green = 220;
  t.blue = 255;
  t.alpha = 200;
  t.refraction = 190;
  t.transmit = 90;
  t.reflection = 60;
  t.brilliance = 3;
  t.phong = 230;
  t.phongSize = 60;
  t.ambient = 40;
  t.diffuse = 70;
  // Comes after the colour is set; otherwise the HLS words would keep the start-up sphere's 100,
  // 200, 255.
  shade::UpdateHlsFromColour(t);
  return t;
}

void WriteOptions(const lustr_test::Workspace& ws, const exports::PersistentOptions& o) {
  ws.WriteFile("LUSTR.OPT", exports::EncodeOptions(o));
}

}  // namespace batch_test
