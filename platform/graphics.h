#pragma once
// The 256-colour graphics kernel in place of the old graphics library:
// drawing colour, solid and wide-dot fill, current position, lines, bars,
// pixels, and saved images, all drawn into the indexed surface and clipped
// to the screen.
#include <cstdint>
#include <string>

namespace platform {

/// Opens the screen through the backend; false with the cause.
bool InitGraphics(int width, int height, const std::string& title, std::string& error);
void CloseGraphics();
bool GraphicsOpen();

/// Largest coordinates (width - 1, height - 1).
int GetMaxX();
int GetMaxY();

void SetColor(int colour);
int GetColor();

enum class FillPattern { kSolid, kWideDot };
/// Fill used by Bar. Wide dots draw only the pattern's dots in the colour
/// and leave the pixels between them untouched.
void SetFillStyle(FillPattern pattern, int colour);

void MoveTo(int x, int y);
int GetX();
int GetY();
/// Lines include both end points. LineTo and LineRel move the current position.
void Line(int x1, int y1, int x2, int y2);
void LineTo(int x, int y);
void LineRel(int dx, int dy);

/// Filled bar, both corners inclusive, in the current fill.
void Bar(int x1, int y1, int x2, int y2);

void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);

/// Bytes GetImage needs: width * height + 4, without 16-bit wrap.
std::int32_t ImageSize(int x1, int y1, int x2, int y2);
/// Copies the block into buffer (4-byte header, then one byte per pixel).
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
/// Puts a saved block back with its top-left corner at (x, y), copy mode.
void PutImage(int x, int y, const void* buffer);

/// Copies n pixel bytes straight into the surface at (x, y) (the direct
/// video-memory row copy of the 320 x 200 mode).
void WriteRow(const std::uint8_t* pixels, int x, int y, int n);

}  // namespace platform
