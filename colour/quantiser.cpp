#include "colour/quantiser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/heap.h"

namespace colour {
namespace {

constexpr std::uint8_t kStartDepthLimit = 6;
constexpr std::int32_t kSearchStartDistance = 100000;
constexpr std::int32_t kHighestIndex = 255;

// The design's reduction keeps its candidates in a list with one heap
// block per entry; the heap is still charged for those blocks, in the same
// order, so that a short heap fails the same reduction at the same
// candidate. The entries themselves live in an array.
struct CandidateEntry {
  QuantNode* node;
  CandidateEntry* next;
};
constexpr std::size_t kCandidateBytes = sizeof(CandidateEntry);

QuantState& State() {
  static QuantState state;
  return state;
}

// Nodes come from chunks that the next tree uses again; the heap is charged
// for each node taken as for the block of its own it is in the design, so
// a failed allocation is still a result where it was.
constexpr int kChunkNodes = 256;
struct NodeChunk {
  QuantNode nodes[kChunkNodes];
  NodeChunk* next = nullptr;
};

struct PathNode {
  QuantNode* node;
  std::uint32_t path;
};

struct LastPath {
  bool valid = false;
  std::uint32_t path = 0;
  int depth = 0;  // of the last node
  QuantNode* nodes[8] = {};
};

struct NodePool {
  NodeChunk* first = nullptr;
  NodeChunk* current = nullptr;  // the chunk handing out fresh nodes
  int used = 0;                  // fresh nodes handed out of current
  QuantNode* freed = nullptr;    // given back, linked through child[0]
  std::int64_t live = 0;
  // The inner nodes of each depth with their paths from the root (the
  // child indices, 3 bits a level): the reduction's candidates without a
  // walk of the tree, and the walk's order by comparing paths.
  std::vector<PathNode> inner[kStartDepthLimit];
  std::vector<PathNode> candidates;  // the reduction's, sorted
  // The nodes the last run went through, root first: neighbouring pixels
  // mostly share the first levels, which need no walk then. Forgotten when
  // the tree changes its shape.
  LastPath lastRun;
  LastPath lastLookup;  // the same for QuantMapColour, on the finished tree
};

// At namespace scope: every node and every run reaches it, and a
// function's static would be checked on each call. Nothing uses it before
// main starts.
NodePool pool;

NodePool& Pool() { return pool; }

QuantNode* NewNode() {
  NodePool& pool = Pool();
  if (!platform::HeapCharge(sizeof(QuantNode))) return nullptr;
  QuantNode* node = nullptr;
  if (pool.freed != nullptr) {
    node = pool.freed;
    pool.freed = node->child[0];
  } else {
    if (pool.current == nullptr || pool.used == kChunkNodes) {
      NodeChunk* next = pool.current == nullptr ? pool.first : pool.current->next;
      if (next == nullptr) {
        next = new (std::nothrow) NodeChunk;
        if (next == nullptr) {
          platform::HeapRelease(sizeof(QuantNode));
          return nullptr;
        }
        if (pool.current == nullptr) {
          pool.first = next;
        } else {
          pool.current->next = next;
        }
      }
      pool.current = next;
      pool.used = 0;
    }
    node = &pool.current->nodes[pool.used++];
  }
  *node = QuantNode{};
  ++pool.live;
  return node;
}

void DeleteNode(QuantNode* node) {
  NodePool& pool = Pool();
  node->child[0] = pool.freed;
  pool.freed = node;
  --pool.live;
  platform::HeapRelease(sizeof(QuantNode));
}

// Every node back at once, for a new tree: the chunks are kept.
void ReleaseAllNodes() {
  NodePool& pool = Pool();
  for (std::vector<PathNode>& level : pool.inner) level.clear();
  pool.lastRun.valid = false;
  pool.lastLookup.valid = false;
  platform::HeapRelease(static_cast<std::size_t>(pool.live) * sizeof(QuantNode));
  pool.live = 0;
  pool.freed = nullptr;
  pool.current = nullptr;
  pool.used = 0;
}

void FreeChunks() {
  NodePool& pool = Pool();
  ReleaseAllNodes();
  while (pool.first != nullptr) {
    NodeChunk* next = pool.first->next;
    delete pool.first;
    pool.first = next;
  }
}

// The child indices of all eight levels of a colour in one number, level 0
// in bits 21..23: each channel's bits spread to every third bit.
constexpr std::array<std::uint32_t, 256> SpreadTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    for (int b = 0; b < 8; ++b) t[v] |= ((v >> b) & 1u) << (3 * b);
  }
  return t;
}
constexpr std::array<std::uint32_t, 256> kSpread = SpreadTable();

std::uint32_t PathOf(Rgb c) { return (kSpread[c.red] << 2) | (kSpread[c.green] << 1) | kSpread[c.blue]; }

// ChildIndex(c, depth) from PathOf(c).
int ChildAt(std::uint32_t path, int depth) { return static_cast<int>((path >> (21 - 3 * depth)) & 7u); }

// The first level at which two paths take different children; 8 when none.
int FirstDifference(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t x = (a ^ b) & 0xFFFFFFu;
  if (x == 0) return 8;
  return (std::countl_zero(x) - 8) / 3;
}

void FreeTree(QuantNode* node) {
  if (node == nullptr) return;
  for (QuantNode*& c : node->child) {
    FreeTree(c);
    c = nullptr;
  }
  DeleteNode(node);
}

// Counts are 32-bit; the additions wrap instead of overflowing.
std::int32_t AddCount(std::int32_t count, std::uint32_t n) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) + n);
}

// Adds the pending run: every node on its path counts it, the leaf also
// sums its colour; missing nodes are made on the way (a leaf at
// depthLimit). False when a node cannot be had; the counts added above it
// stay, as the tree is then only good for freeing.
bool AddRun(QuantState& s) {
  LastPath& last = Pool().lastRun;
  const std::uint32_t path = PathOf(s.pendingColour);
  int depth = last.valid ? std::min(FirstDifference(path, last.path), last.depth) : 0;
  for (int d = 0; d < depth; ++d) last.nodes[d]->pixelCount = AddCount(last.nodes[d]->pixelCount, s.runLength);
  QuantNode** link = depth == 0 ? &s.root : &last.nodes[depth - 1]->child[ChildAt(path, depth - 1)];
  last.valid = false;
  for (;; ++depth) {
    if (*link == nullptr) {
      QuantNode* made = NewNode();
      if (made == nullptr) return false;
      if (depth == s.depthLimit) {
        made->isLeaf = 1;
      } else {
        Pool().inner[depth].push_back(PathNode{made, path >> (24 - 3 * depth)});
      }
      *link = made;
    }
    QuantNode* node = *link;
    last.nodes[depth] = node;
    if (node->isLeaf != 0) {
      if (node->pixelCount == 0) s.leafCount = static_cast<std::int16_t>(s.leafCount + 1);
      node->pixelCount = AddCount(node->pixelCount, s.runLength);
      node->sums[0] += static_cast<std::uint32_t>(s.pendingColour.blue) * s.runLength;
      node->sums[1] += static_cast<std::uint32_t>(s.pendingColour.green) * s.runLength;
      node->sums[2] += static_cast<std::uint32_t>(s.pendingColour.red) * s.runLength;
      last.valid = true;
      last.path = path;
      last.depth = depth;
      return true;
    }
    node->pixelCount = AddCount(node->pixelCount, s.runLength);
    link = &node->child[ChildAt(path, depth)];
  }
}

// The candidates of one pass: the inner nodes at depth depthLimit - 1,
// smallest count first. The design walks the tree depth first (children 0
// to 7) and inserts each one before the first entry whose count is >= its
// own, so among equal counts the node met last comes first. A node's path
// is its place in that walk, so the order is: count ascending, then path
// descending; paths differ, so the order is total and any sort gives it.
// False when the heap has no room for the design's list entries (one
// block each, taken one after the other: all of them fit or the pass fails).
bool CollectCandidates(const QuantState& s, std::vector<PathNode>& candidates) {
  candidates.clear();
  const std::vector<PathNode>& level = Pool().inner[s.depthLimit - 1];
  if (!platform::HeapCharge(level.size() * kCandidateBytes)) return false;
  candidates = level;
  std::sort(candidates.begin(), candidates.end(), [](const PathNode& a, const PathNode& b) {
    if (a.node->pixelCount != b.node->pixelCount) return a.node->pixelCount < b.node->pixelCount;
    return a.path > b.path;
  });
  return true;
}

void MergeChildren(QuantState& s, QuantNode* node) {
  Pool().lastRun.valid = false;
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
  std::vector<PathNode>& list = Pool().candidates;
  if (!CollectCandidates(s, list)) return false;
  // Leaves lie at depthLimit - 1 or deeper, so the level above always has
  // inner nodes when the tree holds any leaf: one step up is enough.
  if (list.empty() && s.depthLimit > 1) {
    s.depthLimit = static_cast<std::uint8_t>(s.depthLimit - 1);
    progressed = true;
    if (!CollectCandidates(s, list)) return false;
  }
  std::size_t merged = 0;
  while (merged < list.size() && s.leafCount > s.maxColours) {
    MergeChildren(s, list[merged++].node);
    progressed = true;
  }
  // The entries are given back together; nothing is allocated while they
  // are held, so the heap sees the same as when they went one by one.
  platform::HeapRelease(list.size() * kCandidateBytes);
  list.clear();
  if (merged > 0) {
    // The merged nodes are leaves now, no longer inner nodes of their level.
    std::vector<PathNode>& level = Pool().inner[s.depthLimit - 1];
    level.erase(std::remove_if(level.begin(), level.end(), [](const PathNode& p) { return p.node->isLeaf != 0; }),
                level.end());
  }
  return true;
}

bool ReduceOnce(QuantState& s) {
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

std::int16_t MapColour(QuantState& s, Rgb colour) {
  s.lookupColour = colour;
  LastPath& last = Pool().lastLookup;
  const std::uint32_t path = PathOf(colour);
  // The levels this colour shares with the last one looked up lead to the
  // same nodes: the tree no longer changes.
  int depth = last.valid ? std::min(FirstDifference(path, last.path), last.depth) : 0;
  const QuantNode* node = depth == 0 ? s.root : last.nodes[depth];
  const QuantNode* parent = depth == 0 ? s.root : last.nodes[depth - 1];
  last.valid = true;
  last.path = path;
  while (node->isLeaf == 0) {
    last.nodes[depth] = const_cast<QuantNode*>(node);
    last.depth = depth;
    const QuantNode* next = node->child[ChildAt(path, depth)];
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
  last.nodes[depth] = const_cast<QuantNode*>(node);
  last.depth = depth;
  return static_cast<std::int16_t>(node->pixelCount);
}

}  // namespace

QuantState& Quant() { return State(); }

void ResetQuantState() {
  QuantState& s = State();
  FreeTree(s.root);
  FreeChunks();
  s = QuantState{};
}

bool QuantInit(std::int16_t maxColours, std::uint16_t firstIndex) {
  QuantState& s = State();
  // The whole tree at once: every node of it goes back to the pool.
  ReleaseAllNodes();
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
  s.lastMappedValid = false;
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
  if (!AddRun(s)) {
    s.failed = true;
    return false;
  }
  // The run is in the tree from here on, so the pending colour moves on
  // even when the reduction fails.
  s.pendingColour = incoming;
  s.runLength = 1;
  if (s.leafCount > s.maxColours && !ReduceOnce(s)) {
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
    if (!AddRun(s)) {
      s.failed = true;
      return -1;
    }
    if (s.leafCount > s.maxColours && !ReduceOnce(s)) {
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
  Pool().lastLookup.valid = false;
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
  const Rgb colour{red, green, blue};
  if (s.lastMappedValid && colour == s.lastMapped) return s.lastMappedIndex;
  s.lastMappedValid = true;
  s.lastMapped = colour;
  s.lastMappedIndex = MapColour(s, colour);
  return s.lastMappedIndex;
}

}  // namespace colour
