/*
 * Checks that a texture record keeps its word order and little-endian byte form through a store
 * and load, and that a reset returns the shared texture table to its startup values.
 */
#include "shade/texture.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

using shade::TextureParams;

TEST(TextureRecord, WordsAreLittleEndianInFieldOrder) {
  TextureParams t;
  for (std::size_t i = 0; i < shade::kTextureWords; ++i) {
    // High byte i, low byte 0x80 + i: word 7 holds 0x0787, so a shifted field or swapped bytes
    // show.
    shade::SetTextureWord(t, i, static_cast<std::int16_t>(0x0100 * static_cast<int>(i) + 0x80 + static_cast<int>(i)));
  }
  EXPECT_EQ(t.ambient, 0x0080);
  EXPECT_EQ(t.phongSize, 0x0787);
  EXPECT_EQ(t.alpha, 0x0B8B);
  EXPECT_EQ(t.shadedBlue, 0x1191);
  // A negative word: -2 is 0xFFFE, stored at word 14 as FE, then FF.
  t.saturation = static_cast<std::int16_t>(-2);

  std::uint8_t bytes[shade::kTextureBytes] = {};
  shade::StoreTextureBytes(t, bytes);
  EXPECT_EQ(bytes[0], 0x80);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(bytes[2 * 7], 0x87);
  EXPECT_EQ(bytes[2 * 7 + 1], 0x07);
  EXPECT_EQ(bytes[2 * 14], 0xFE);
  EXPECT_EQ(bytes[2 * 14 + 1], 0xFF);
  EXPECT_EQ(shade::LoadTextureBytes(bytes), t);
}

TEST(TextureTable, StartupValuesAndReset) {
  const shade::TextureTable table = shade::StartupTextures();
  EXPECT_EQ(table[0], TextureParams{});
  EXPECT_EQ(table[1].diffuse, 148);
  EXPECT_EQ(table[2].phongSize, 20);
  EXPECT_EQ(table[3].red + table[3].green + table[3].blue, 3 * 255);
  EXPECT_EQ(shade::StartupTexture(4), TextureParams{});

  // Dirty two entries first, or the comparison would pass even if the reset did nothing.
  shade::Textures().textures[2].red = 1;
  shade::Textures().textures[3].blue = 0;
  shade::ResetTextureState();
  EXPECT_EQ(shade::Textures().textures, table);
}

}  // namespace
