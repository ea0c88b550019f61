#pragma once
// Octree colour quantiser: counts the pixels of one true-colour image,
// merges similar colours until no more than maxColours remain, numbers the
// remaining colours from firstIndex on and maps any colour to its index.
//
// Calling order: QuantInit, any number of QuantAddColour, one
// QuantBuildPalette, then any number of QuantGetPalette, QuantColoursFit
// and QuantMapColour. A new image starts with QuantInit again.
//
// Memory: every node and every reduction candidate is a block of
// platform::HeapAlloc. When a block cannot be had, QuantAddColour returns
// false or QuantBuildPalette returns -1; the tree is then only good for the
// next QuantInit, which frees it.
#include <cstdint>

#include "colour/rgb.h"

namespace colour {

struct QuantNode {
  std::uint8_t isLeaf = 0;
  std::uint32_t sums[3] = {0, 0, 0};  // blue, green, red
  // Pixels counted in the node; a leaf's palette index once numbered.
  std::int32_t pixelCount = 0;
  QuantNode* child[8] = {};
};

struct QuantState {
  QuantNode* root = nullptr;
  std::int16_t leafCount = 0;
  std::int16_t maxColours = 0;
  std::uint16_t firstIndex = 0;
  std::uint16_t nextIndex = 0;
  std::uint8_t depthLimit = 6;
  Rgb pendingColour;
  std::uint32_t runLength = 0;
  Rgb lookupColour;
  std::uint8_t bestIndex = 0;
  std::int32_t bestDistance = 0;
  std::int32_t squares[511] = {};  // entry d + 255 holds d * d
  PaletteTable palette{};
  bool failed = false;  // memory ran out since QuantInit
  bool built = false;   // QuantBuildPalette numbered the leaves
  // The last colour QuantMapColour looked up and its index: a run of one
  // colour is looked up once.
  bool lastMappedValid = false;
  Rgb lastMapped;
  std::int16_t lastMappedIndex = 0;
};

QuantState& Quant();
// Frees the tree and returns the module to its program-start state.
void ResetQuantState();

// Frees the previous tree and starts an empty one: at most maxColours
// (at least 1) colours, numbered from firstIndex on. Always true.
bool QuantInit(std::int16_t maxColours, std::uint16_t firstIndex);

// Counts one pixel. False when memory ran out, and after
// QuantBuildPalette (the pixel is not counted).
bool QuantAddColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// Counts a run of n (at least 1) pixels of one colour: the same as n calls
// of QuantAddColour, and false exactly when the first of them would be
// (the others only lengthen the pending run).
bool QuantAddRun(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint32_t n);

// Numbers the colours and fills the palette. The number of colours, or -1
// when memory ran out (now or in an earlier QuantAddColour), or when not
// even one colour could be placed at firstIndex (firstIndex above 255).
// The count can exceed maxColours by a few when the reduction fell behind
// (maxColours 1 can give 2), but never hands out an index above 255.
// A second call returns the same count and changes nothing.
std::int16_t QuantBuildPalette();

// All 256 entries; first = firstIndex, last = the index of the last colour
// (first - 1 when there is none).
void QuantGetPalette(PaletteTable& palette, std::int16_t& first, std::int16_t& last);

// Whether the built palette ends at or below maxLast. The renderer, whose
// entries from 229 on belong to other parts of the screen, checks
// QuantColoursFit(228) and falls back to dithering when it is false.
// False before QuantBuildPalette or after it failed.
bool QuantColoursFit(std::int16_t maxLast);

// The palette index for a colour: its own leaf's for a counted colour, else
// the nearest colour within the parent's subtree, or 0 when none lies
// closer than a squared distance of 100000. 0 before QuantBuildPalette.
std::int16_t QuantMapColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

}  // namespace colour
