// The options a host writes in the middle of a session, as the web page
// does when it is hidden or closed: the bytes a quit at that moment writes;
// none outside a session, or while the file read at start-up could not be
// used (the quit keeps that one aside).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "lustr/lustr_program.h"
#include "lustr/startup.h"
#include "lustr_support.h"
#include "shade/texture.h"

namespace {

// Asks once, at the first poll after the sphere's diffuse became 0 (the
// script's edit).
class AskOnEditBackend : public platform::HeadlessBackend {
 public:
  explicit AskOnEditBackend(const lustr_test::Workspace& ws) : ws_(ws) {}

  std::uint16_t MouseButtons() override {
    if (!asked && shade::Textures().textures[shade::kSphereTexture].diffuse == 0) {
      asked = true;
      result = lustr::OptionsToSaveNow(name, options);
      before = ws_.ReadFile("LUSTR.OPT");
    }
    return HeadlessBackend::MouseButtons();
  }

  bool asked = false;
  bool result = false;
  std::string name;
  std::string options;
  std::string before;  // LUSTR.OPT then

 private:
  const lustr_test::Workspace& ws_;
};

struct SaveCase {
  const char* name;
  const char* before;  // LUSTR.OPT at the start, or null for none
};

class OptionsNow : public testing::TestWithParam<SaveCase> {
 protected:
  void TearDown() override { lustr::ResetAllModules(); }
  lustr_test::Workspace ws_;
};

TEST_P(OptionsNow, AreWhatTheQuitWrites) {
  ASSERT_TRUE(ws_.ready);
  const SaveCase& c = GetParam();
  if (c.before != nullptr) ws_.WriteFile("LUSTR.OPT", c.before);
  lustr::ResetAllModules();
  auto backend = std::make_unique<AskOnEditBackend>(ws_);
  std::string error;
  // Diffuse to 0 by its key, a while for the question, then quit.
  ASSERT_TRUE(backend->LoadScript("wait 100\nmove " + std::to_string(lustr_test::kDiffuse.trackX + 50) + " " +
                                      std::to_string(lustr_test::kDiffuse.y) +
                                      "\nwait 50\nkey 0\nwait 300\nkey q\nwait 100\n",
                                  error))
      << error;
  AskOnEditBackend* b = backend.get();
  platform::InstallBackend(std::move(backend));
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(ws_.Dir());
  testing::internal::CaptureStdout();
  const int code = lustr::RunRenderer({});
  const std::string out = testing::internal::GetCapturedStdout();
  std::filesystem::current_path(old);
  ASSERT_EQ(code, 99) << out;

  ASSERT_TRUE(b->asked) << "the edit never landed";
  EXPECT_EQ(b->before, c.before != nullptr ? c.before : "") << "nothing was written in the session";
  if (c.before != nullptr) {
    EXPECT_FALSE(b->result) << "a file that could not be used is the quit's to keep aside";
    EXPECT_EQ(ws_.ReadFile("LUSTR.OPT.BAK"), c.before);
    return;
  }
  ASSERT_TRUE(b->result);
  EXPECT_EQ(b->name, "LUSTR.OPT");
  EXPECT_EQ(b->options, ws_.ReadFile("LUSTR.OPT")) << "the quit wrote other bytes";
  exports::PersistentOptions saved;
  ASSERT_TRUE(exports::DecodeOptions(b->options, saved));
  EXPECT_EQ(saved.textures[shade::kSphereTexture].diffuse, 0) << "the edit is in it";
}

INSTANTIATE_TEST_SUITE_P(OptionsFiles, OptionsNow,
                         testing::Values(SaveCase{"None", nullptr}, SaveCase{"Refused", "not an options file"}),
                         [](const testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

TEST(OptionsNowOutsideASession, AreNone) {
  lustr::ResetAllModules();
  std::string name;
  std::string bytes;
  EXPECT_FALSE(lustr::OptionsToSaveNow(name, bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
