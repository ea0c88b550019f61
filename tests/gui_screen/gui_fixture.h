#pragma once
// A fresh headless platform and fresh screen, font, cursor and
// configuration state for every test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/config.h"
#include "gui/cursor.h"
#include "gui/font.h"
#include "gui/screen.h"
#include "platform/graphics.h"
#include "platform/headless/headless_backend.h"
#include "platform/heap.h"
#include "platform/platform.h"

namespace gui_test {

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    common::ResetConfigState();
    platform::ResetPlatformState();
    platform::ResetGraphicsState();
    platform::SetHeapLimit(-1);
    auto backend = std::make_unique<platform::HeadlessBackend>();
    backend->SetQuitTimeout(0);
    headless_ = backend.get();
    platform::InstallBackend(std::move(backend));
    gui::ResetScreenState();
    gui::ResetFontState();
    gui::ResetPointerState();
  }
  void TearDown() override {
    gui::ResetPointerState();
    platform::CloseGraphics();
    platform::ResetPlatformState();
    platform::SetHeapLimit(-1);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    dir_.clear();
  }

  // Opens a bare screen without the mode table.
  void Open(int w, int h) {
    std::string error;
    ASSERT_TRUE(platform::InitGraphics(w, h, "test", error)) << error;
  }

  // A configuration file with the given text in a private directory.
  std::string WriteConfig(const std::string& text) {
    if (dir_.empty()) {
      dir_ = std::filesystem::temp_directory_path() / ("gui_screen_" + std::to_string(::getpid()) + "_" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
      std::filesystem::create_directories(dir_);
    }
    std::filesystem::path p = dir_ / "LUSTR.CFG";
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p.string();
  }

  // The screen as rows of characters: '.' for index 0, else a letter
  // standing for the index ('a' + index % 26).
  static std::vector<std::string> Rows(int x1, int y1, int x2, int y2) {
    std::vector<std::string> rows;
    for (int y = y1; y <= y2; ++y) {
      std::string row;
      for (int x = x1; x <= x2; ++x) {
        int p = platform::GetPixel(x, y);
        row += p == 0 ? '.' : static_cast<char>('a' + p % 26);
      }
      rows.push_back(row);
    }
    return rows;
  }

  static std::vector<std::uint8_t> Snapshot() {
    const platform::Surface& s = platform::GetSurface();
    return std::vector<std::uint8_t>(s.pixels, s.pixels + s.width * s.height);
  }

  // Every pixel a different-looking value, none of the cursor's colours.
  static void FillPattern() {
    for (int y = 0; y <= platform::GetMaxY(); ++y)
      for (int x = 0; x <= platform::GetMaxX(); ++x) platform::PutPixel(x, y, 1 + (x * 7 + y * 13) % 200);
  }

  platform::HeadlessBackend* headless_ = nullptr;
  std::filesystem::path dir_;
};

}  // namespace gui_test
