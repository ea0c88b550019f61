#pragma once
// The texture record that the sliders edit, the shading reads, the export
// writes and the options file stores, and the table of the three textures
// of the preview scene (floor, sphere, light).
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace shade {

// 18 consecutive signed 16-bit words. Weights and colours use 0..255 for
// 0.0..1.0; the byte layout (little-endian, this order) is also the layout
// of a texture in the options file.
struct TextureParams {
  std::int16_t ambient = 0;
  std::int16_t diffuse = 0;
  std::int16_t phong = 0;
  std::int16_t reflection = 0;
  std::int16_t brilliance = 0;
  std::int16_t transmit = 0;
  std::int16_t refraction = 0;
  std::int16_t phongSize = 0;
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
  std::int16_t alpha = 0;
  std::int16_t hue = 0;
  std::int16_t lightness = 0;
  std::int16_t saturation = 0;
  // Last colour ShadeRay computed with this texture; only the low byte is
  // written, the high byte travels unchanged into the options file.
  std::int16_t shadedRed = 0;
  std::int16_t shadedGreen = 0;
  std::int16_t shadedBlue = 0;
  friend bool operator==(const TextureParams&, const TextureParams&) = default;
};

constexpr std::size_t kTextureWords = 18;
constexpr std::size_t kTextureBytes = 36;
static_assert(sizeof(TextureParams) == kTextureBytes, "TextureParams must be 18 packed 16-bit words");
static_assert(std::is_standard_layout_v<TextureParams>);

// Indices into the table; they are the surface codes of the scene file.
constexpr int kFloorTexture = 1;
constexpr int kSphereTexture = 2;
constexpr int kLightTexture = 3;

// Entries 1..3 are used; entry 0 exists so that a surface code indexes it.
using TextureTable = std::array<TextureParams, 4>;

// The start-up value of texture 1, 2 or 3 (also what the options dialog
// restores); any other index gives an all-zero record.
TextureParams StartupTexture(int index);

// A table with the start-up values in 1..3 and zeros in 0.
TextureTable StartupTextures();

// Word i (0..17) of the record, in layout order.
std::int16_t TextureWord(const TextureParams& t, std::size_t i);
void SetTextureWord(TextureParams& t, std::size_t i, std::int16_t value);

// The 36 little-endian bytes of the record, and back.
void StoreTextureBytes(const TextureParams& t, std::uint8_t* out);
TextureParams LoadTextureBytes(const std::uint8_t* in);

// The HLS view of a texture from its colour (low bytes of red, green,
// blue), and the colour from the HLS view: what the colour sliders keep in
// step.
void UpdateHlsFromColour(TextureParams& t);
void UpdateColourFromHls(TextureParams& t);

// Module state: the textures of the running program.
struct TextureState {
  TextureTable textures = StartupTextures();
};

TextureState& Textures();

// Puts the start-up values back into the table (start-up, tests).
void ResetTextureState();

}  // namespace shade
