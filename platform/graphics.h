#pragma once
// The 256-colour graphics kernel in place of the old graphics library:
// drawing colour, solid and wide-dot fill, current position, lines, bars,
// pixels, and saved images, all drawn into the indexed surface and clipped
// to the screen.
#include <cstdint>
#include <string>

namespace platform {

/// Opens the screen through the backend (OpenVideo); false with the cause.
/// Resets the kernel: colour 15, solid fill in 15, position (0, 0).
bool InitGraphics(int width, int height, const std::string& title, std::string& error);
/// Closes the screen when open.
void CloseGraphics();
bool GraphicsOpen();
/// Back to the state before InitGraphics, for tests.
void ResetGraphicsState();

/// Largest coordinates (width - 1, height - 1).
int GetMaxX();
int GetMaxY();

/// Line and pixel colour; the low 8 bits of colour are the palette index.
void SetColor(int colour);
int GetColor();

enum class FillPattern { kSolid, kWideDot };
/// Fill used by Bar. Wide dots draw only the pattern's dots in the colour
/// and leave the pixels between them untouched.
void SetFillStyle(FillPattern pattern, int colour);

/// Current position; it may lie off the screen.
void MoveTo(int x, int y);
int GetX();
int GetY();
/// Lines include both end points (Bresenham, halves away from the start
/// point) in the drawing colour, clipped to the screen. LineTo and LineRel
/// move the current position to the end point.
void Line(int x1, int y1, int x2, int y2);
void LineTo(int x, int y);
void LineRel(int dx, int dy);

/// Filled bar, both corners inclusive and in any order, in the current
/// fill, clipped to the screen. The wide dots are aligned to screen
/// coordinates (rows y mod 8 of 80h, 00h, 08h, 00h, ...; bit 7 is x mod 8 =
/// 0) and only the dots are drawn.
void Bar(int x1, int y1, int x2, int y2);

/// One pixel; off the screen nothing is drawn.
void PutPixel(int x, int y, int colour);
/// The pixel's index; 0 off the screen.
int GetPixel(int x, int y);

/// Bytes GetImage needs: width * height + 4, without 16-bit wrap (corners
/// in any order; saturates at the 32-bit maximum).
std::int32_t ImageSize(int x1, int y1, int x2, int y2);
/// Copies the block into buffer (4-byte header: width and height as 16-bit
/// little-endian words, then one byte per pixel, row by row). buffer must
/// hold ImageSize bytes; pixels off the screen are saved as 0. A block
/// wider or higher than 65535 is saved as an empty image.
void GetImage(int x1, int y1, int x2, int y2, void* buffer);
/// Puts a saved block back with its top-left corner at (x, y), copy mode,
/// clipped to the screen. buffer must come from GetImage.
void PutImage(int x, int y, const void* buffer);

/// Copies n pixel bytes straight into the surface at (x, y) (the direct
/// video-memory row copy of the 320 x 200 mode), clipped to the screen's
/// row: a row never runs on into the next line.
void WriteRow(const std::uint8_t* pixels, int x, int y, int n);

/// Copies rows rows of n pixel bytes into the surface, row j from
/// pixels + j * stride to (x, y + j), each clipped as WriteRow clips; one
/// change notice for the whole block. A stride of 0 repeats one row.
void WriteRows(const std::uint8_t* pixels, int stride, int x, int y, int n, int rows);

}  // namespace platform
