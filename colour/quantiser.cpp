#include "colour/quantiser.h"

#include <cstdint>

#include "platform/heap.h"

namespace colour {
namespace {

constexpr std::uint8_t kStartDepthLimit = 6;
constexpr std::int32_t kSearchStartDistance = 100000;
constexpr std::int32_t kHighestIndex = 255;

// One entry of the reduction's candidate list, sorted by pixelCount.
struct Candidate {
  QuantNode* node = nullptr;
  Candidate* next = nullptr;
};

QuantState& State() {
  static QuantState state;
  return state;
}

// Bit 7 - depth of each channel: 4 red + 2 green + 1 blue.
int ChildIndex(Rgb c, int depth) {
  const unsigned mask = 0x80u >> depth;
  return ((c.red & mask) != 0 ? 4 : 0) + ((c.green & mask) != 0 ? 2 : 0) + ((c.blue & mask) != 0 ? 1 : 0);
}

void FreeTree(QuantNode* node) {
  if (node == nullptr) return;
  for (QuantNode*& c : node->child) {
    FreeTree(c);
    c = nullptr;
  }
  platform::HeapDelete(node);
}

// Counts are 32-bit; the additions wrap instead of overflowing.
std::int32_t AddCount(std::int32_t count, std::uint32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + n);
}

bool AddRun(QuantState& s, QuantNode*& link, int depth) {
  if (link == nullptr) {
    link = platform::HeapNew<QuantNode>();
    if (link == nullptr) return false;
    if (depth == s.depthLimit) link->isLeaf = 1;
  }
  QuantNode* node = link;
  if (node->isLeaf != 0) {
    if (node->pixelCount == 0) s.leafCount = static_cast<std::int16_t>(s.leafCount + 1);
    node->pixelCount = AddCount(node->pixelCount, s.runLength);
    node->sums[0] += static_cast<std::uint32_t>(s.pendingColour.blue) * s.runLength;
    node->sums[1] += static_cast<std::uint32_t>(s.pendingColour.green) * s.runLength;
    node->sums[2] += static_cast<std::uint32_t>(s.pendingColour.red) * s.runLength;
    return true;
  }
  node->pixelCount = AddCount(node->pixelCount, s.runLength);
  return AddRun(s, node->child[ChildIndex(s.pendingColour, depth)], depth + 1);
}

void FreeCandidates(Candidate* list) {
  while (list != nullptr) {
    Candidate* next = list->next;
    platform::HeapDelete(list);
    list = next;
  }
}

// Inserts before the first entry whose count is >= the node's own, so that
// among equal counts the node collected last comes first.
bool InsertCandidate(Candidate*& list, QuantNode* node) {
  Candidate* entry = platform::HeapNew<Candidate>();
  if (entry == nullptr) return false;
  entry->node = node;
  Candidate** at = &list;
  while (*at != nullptr && (*at)->node->pixelCount < node->pixelCount) at = &(*at)->next;
  entry->next = *at;
  *at = entry;
  return true;
}

// Depth first, children 0..7, leaves not entered; inner nodes at depth
// depthLimit - 1 become candidates.
bool Collect(const QuantState& s, QuantNode* node, int depth, Candidate*& list) {
  if (node == nullptr || node->isLeaf != 0) return true;
  if (depth == s.depthLimit - 1) return InsertCandidate(list, node);
  for (QuantNode* c : node->child) {
    if (!Collect(s, c, depth + 1, list)) return false;
  }
  return true;
}

void MergeChildren(QuantState& s, QuantNode* node) {
  std::int32_t count = 0;
  std::uint32_t sums[3] = {0, 0, 0};
  int children = 0;
  for (QuantNode*& c : node->child) {
    if (c == nullptr) continue;
    count = AddCount(count, static_cast<std::uint32_t>(c->pixelCount));
    for (int i = 0; i < 3; ++i) sums[i] += c->sums[i];
    ++children;
    FreeTree(c);
    c = nullptr;
  }
  node->pixelCount = count;
  for (int i = 0; i < 3; ++i) node->sums[i] = sums[i];
  node->isLeaf = 1;
  s.leafCount = static_cast<std::int16_t>(s.leafCount - children + 1);
}

// One reduction pass. False when a candidate entry could not be allocated;
// the tree is then unchanged apart from a lowered depthLimit. progressed
// tells whether the pass merged a node or lowered depthLimit.
bool Reduce(QuantState& s, bool& progressed) {
  progressed = false;
  Candidate* list = nullptr;
  if (!Collect(s, s.root, 0, list)) {
    FreeCandidates(list);
    return false;
  }
  // Leaves lie at depthLimit - 1 or deeper, so the level above always has
  // inner nodes when the tree holds any leaf: one step up is enough.
  if (list == nullptr && s.depthLimit > 1) {
    s.depthLimit = static_cast<std::uint8_t>(s.depthLimit - 1);
    progressed = true;
    if (!Collect(s, s.root, 0, list)) {
      FreeCandidates(list);
      return false;
    }
  }
  while (list != nullptr && s.leafCount > s.maxColours) {
    Candidate* first = list;
    list = first->next;
    MergeChildren(s, first->node);
    progressed = true;
    platform::HeapDelete(first);
  }
  FreeCandidates(list);
  return true;
}

bool Reduce(QuantState& s) {
  bool progressed = false;
  return Reduce(s, progressed);
}

void Number(QuantState& s, QuantNode* node) {
  if (node == nullptr) return;
  if (node->isLeaf != 0) {
    // QuantBuildPalette reduced the tree to fit below 256; the guard only
    // keeps a damaged count from writing past the table.
    if (s.nextIndex > kHighestIndex) {
      node->pixelCount = 0;
      return;
    }
    // Every leaf counts at least one pixel; the guard keeps a damaged tree
    // from dividing by zero.
    const std::int64_t n = node->pixelCount > 0 ? node->pixelCount : 1;
    Rgb& entry = s.palette[s.nextIndex];
    entry.red = static_cast<std::uint8_t>(static_cast<std::int64_t>(node->sums[2]) / n);
    entry.green = static_cast<std::uint8_t>(static_cast<std::int64_t>(node->sums[1]) / n);
    entry.blue = static_cast<std::uint8_t>(static_cast<std::int64_t>(node->sums[0]) / n);
    node->pixelCount = s.nextIndex;
    s.nextIndex = static_cast<std::uint16_t>(s.nextIndex + 1);
    return;
  }
  for (QuantNode* c : node->child) Number(s, c);
}

void SearchNearest(QuantState& s, const QuantNode* node) {
  if (node == nullptr) return;
  if (node->isLeaf != 0) {
    const Rgb& p = s.palette[static_cast<std::size_t>(node->pixelCount)];
    const std::int32_t d = s.squares[255 + s.lookupColour.red - p.red] +
                           s.squares[255 + s.lookupColour.green - p.green] +
                           s.squares[255 + s.lookupColour.blue - p.blue];
    if (d < s.bestDistance) {
      s.bestDistance = d;
      s.bestIndex = static_cast<std::uint8_t>(node->pixelCount);
    }
    return;
  }
  for (const QuantNode* c : node->child) SearchNearest(s, c);
}

}  // namespace

QuantState& Quant() { return State(); }

void ResetQuantState() {
  QuantState& s = State();
  FreeTree(s.root);
  s = QuantState{};
}

bool QuantInit(std::int16_t maxColours, std::uint16_t firstIndex) {
  QuantState& s = State();
  FreeTree(s.root);
  s.root = nullptr;
  s.leafCount = 0;
  s.runLength = 0;
  s.maxColours = maxColours;
  s.firstIndex = firstIndex;
  s.nextIndex = firstIndex;
  for (int d = -255; d <= 255; ++d) s.squares[d + 255] = d * d;
  s.depthLimit = kStartDepthLimit;
  s.failed = false;
  s.built = false;
  // HeapAlloc already yields null instead of ending the program.
  return true;
}

bool QuantAddColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  QuantState& s = State();
  // Once numbered, the leaves no longer hold counts to add to.
  if (s.built) return false;
  const Rgb incoming{red, green, blue};
  if (s.runLength == 0) {
    s.pendingColour = incoming;
    s.runLength = 1;
    return true;
  }
  if (incoming == s.pendingColour) {
    s.runLength += 1;
    return true;
  }
  if (!AddRun(s, s.root, 0)) {
    s.failed = true;
    return false;
  }
  // The run is in the tree from here on, so the pending colour moves on
  // even when the reduction fails.
  s.pendingColour = incoming;
  s.runLength = 1;
  if (s.leafCount > s.maxColours && !Reduce(s)) {
    s.failed = true;
    return false;
  }
  return true;
}

bool QuantAddRun(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint32_t n) {
  if (n == 0) return true;
  if (!QuantAddColour(red, green, blue)) return false;
  // The pixel is the pending colour now: the rest of the run only counts.
  State().runLength += n - 1;
  return true;
}

std::int16_t QuantBuildPalette() {
  QuantState& s = State();
  if (s.failed) return -1;
  // The leaves hold indices now, not counts: numbering them again would
  // divide by those indices.
  if (s.built) return s.leafCount;
  if (s.runLength > 0) {
    if (!AddRun(s, s.root, 0)) {
      s.failed = true;
      return -1;
    }
    if (s.leafCount > s.maxColours && !Reduce(s)) {
      s.failed = true;
      return -1;
    }
  }
  // The palette has 256 entries: when the reduction fell so far behind
  // that the colours would run past index 255, reduce further until they
  // fit. A single leaf is the least the tree can hold.
  const std::int32_t room = kHighestIndex + 1 - static_cast<std::int32_t>(s.firstIndex);
  if (room < 1 && s.leafCount > 0) {
    s.failed = true;
    return -1;
  }
  while (s.leafCount > room) {
    const std::int16_t maxColours = s.maxColours;
    s.maxColours = static_cast<std::int16_t>(room);
    bool progressed = false;
    const bool ok = Reduce(s, progressed);
    s.maxColours = maxColours;
    if (!ok || !progressed) {
      s.failed = true;
      return -1;
    }
  }
  s.nextIndex = s.firstIndex;
  if (s.leafCount > 0) Number(s, s.root);
  s.built = true;
  return s.leafCount;
}

void QuantGetPalette(PaletteTable& palette, std::int16_t& first, std::int16_t& last) {
  const QuantState& s = State();
  palette = s.palette;
  first = static_cast<std::int16_t>(s.firstIndex);
  last = static_cast<std::int16_t>(s.firstIndex + s.leafCount - 1);
}

bool QuantColoursFit(std::int16_t maxLast) {
  const QuantState& s = State();
  if (!s.built || s.failed) return false;
  return static_cast<std::int32_t>(s.firstIndex) + s.leafCount - 1 <= maxLast;
}

std::int16_t QuantMapColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  QuantState& s = State();
  if (!s.built || s.root == nullptr) return 0;
  s.lookupColour = Rgb{red, green, blue};
  const QuantNode* parent = s.root;
  const QuantNode* node = s.root;
  int depth = 0;
  while (node->isLeaf == 0) {
    const QuantNode* next = node->child[ChildIndex(s.lookupColour, depth)];
    if (next == nullptr) {
      // Never counted: the nearest colour among the leaves under the parent.
      s.bestIndex = 0;
      s.bestDistance = kSearchStartDistance;
      SearchNearest(s, parent);
      return s.bestIndex;
    }
    parent = node;
    node = next;
    ++depth;
  }
  return static_cast<std::int16_t>(node->pixelCount);
}

}  // namespace colour
