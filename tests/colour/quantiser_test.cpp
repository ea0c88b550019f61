// The octree quantiser: counting, merging, numbering, looking up, and what
// it does when the heap runs out.
#include "colour/quantiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "platform/heap.h"

namespace colour {
namespace {

struct Pixels {
  Rgb colour;
  int count = 1;
};

class QuantiserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetHeapLimit(-1);
    ResetQuantState();
  }
  void TearDown() override {
    ResetQuantState();
    platform::SetHeapLimit(-1);
  }

  // Feeds the runs in order; false as soon as one pixel is refused.
  static bool Add(const std::vector<Pixels>& runs) {
    for (const Pixels& p : runs) {
      for (int i = 0; i < p.count; ++i) {
        if (!QuantAddColour(p.colour.red, p.colour.green, p.colour.blue)) return false;
      }
    }
    return true;
  }

  static std::int16_t Map(Rgb c) { return QuantMapColour(c.red, c.green, c.blue); }

  static Rgb Entry(std::int16_t index) {
    PaletteTable palette{};
    std::int16_t first = 0;
    std::int16_t last = 0;
    QuantGetPalette(palette, first, last);
    return palette[static_cast<std::size_t>(index)];
  }

  static void Range(std::int16_t& first, std::int16_t& last) {
    PaletteTable palette{};
    QuantGetPalette(palette, first, last);
  }

  // Leaves exactly `bytes` more for HeapAlloc than is taken now.
  static void LeaveHeapRoom(std::int64_t bytes) {
    constexpr std::int64_t kBig = std::int64_t{1} << 40;
    platform::SetHeapLimit(kBig);
    const std::int64_t outstanding = kBig - platform::LargestFreeBlock();
    platform::SetHeapLimit(outstanding + bytes);
  }
};

TEST_F(QuantiserTest, OneColourGivesOneEntryAtFirstIndex) {
  QuantInit(228, 1);
  ASSERT_TRUE(Add({{{10, 200, 37}, 50}}));
  EXPECT_EQ(QuantBuildPalette(), 1);
  std::int16_t first = 0;
  std::int16_t last = 0;
  Range(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  EXPECT_EQ(Entry(1), (Rgb{10, 200, 37}));
  EXPECT_EQ(Map({10, 200, 37}), 1);
  EXPECT_TRUE(QuantColoursFit(228));
}

TEST_F(QuantiserTest, NoPixelsGiveNoColours) {
  QuantInit(228, 1);
  EXPECT_EQ(QuantBuildPalette(), 0);
  std::int16_t first = 0;
  std::int16_t last = 0;
  Range(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 0);
  EXPECT_EQ(Map({1, 2, 3}), 0);
}

// Two colours that differ in bit 7 of red end as two colours with
// maxColours 1: the pass merges two single-child nodes, which lowers
// nothing.
TEST_F(QuantiserTest, OneColourAllowedStillKeepsTwoFarApart) {
  QuantInit(1, 1);
  ASSERT_TRUE(Add({{{0, 0, 0}, 3}, {{128, 0, 0}, 2}}));
  EXPECT_EQ(QuantBuildPalette(), 2);
  std::int16_t first = 0;
  std::int16_t last = 0;
  Range(first, last);
  EXPECT_EQ(last, 2);
  const std::int16_t a = Map({0, 0, 0});
  const std::int16_t b = Map({128, 0, 0});
  EXPECT_NE(a, b);
  for (std::int16_t i : {a, b}) {
    EXPECT_GE(i, first);
    EXPECT_LE(i, last);
  }
  EXPECT_EQ(Entry(a), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(b), (Rgb{128, 0, 0}));
}

// Colours that agree in their top six bits share a leaf whose entry is
// the pixel-weighted average, truncated.
TEST_F(QuantiserTest, SharedLeafHoldsWeightedTruncatedAverage) {
  struct Case {
    std::vector<Pixels> runs;
    Rgb average;
  };
  const Case cases[] = {
      {{{{100, 100, 100}, 1}, {{103, 103, 103}, 1}}, {101, 101, 101}},         // 101.5 truncated
      {{{{100, 100, 100}, 3}, {{103, 103, 103}, 1}}, {100, 100, 100}},         // 100.75
      {{{{100, 100, 100}, 1}, {{103, 103, 103}, 3}}, {102, 102, 102}},         // 102.25
      {{{{252, 0, 9}, 2}, {{255, 3, 10}, 1}, {{252, 0, 9}, 1}}, {252, 0, 9}},  // 1011/4, 3/4, 37/4
      {{{{0, 64, 128}, 1}, {{3, 67, 131}, 2}}, {2, 66, 130}},
  };
  for (const Case& c : cases) {
    QuantInit(228, 1);
    ASSERT_TRUE(Add(c.runs));
    EXPECT_EQ(QuantBuildPalette(), 1);
    EXPECT_EQ(Entry(1), c.average) << int(c.average.red);
    for (const Pixels& p : c.runs) EXPECT_EQ(Map(p.colour), 1);
  }
}

// Indices go to the leaves in depth-first order, children 0 to 7 (red bit
// 4, green 2, blue 1), whatever order the colours arrived in and at
// whatever depth a leaf sits.
TEST_F(QuantiserTest, LeavesAreNumberedDepthFirst) {
  struct Case {
    const char* what;
    int maxColours;
    std::vector<Rgb> arrival;
    std::vector<int> index;  // expected index of each arrival
  };
  const Case cases[] = {
      {"red before black", 228, {{128, 0, 0}, {0, 0, 0}}, {2, 1}},
      {"by child index", 228, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}}, {4, 3, 2, 1}},
      {"deep bits decide below a shared parent", 228, {{0, 0, 4}, {0, 4, 0}, {4, 0, 0}}, {1, 2, 3}},
      // The first two merge into one depth-5 leaf; the last stays apart.
      {"merged leaf keeps its place", 2, {{128, 0, 0}, {0, 0, 0}, {4, 0, 0}}, {2, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantInit(static_cast<std::int16_t>(c.maxColours), 1);
    std::vector<Pixels> runs;
    for (const Rgb& a : c.arrival) runs.push_back({a, 1});
    ASSERT_TRUE(Add(runs));
    ASSERT_GT(QuantBuildPalette(), 0);
    for (std::size_t i = 0; i < c.arrival.size(); ++i) EXPECT_EQ(Map(c.arrival[i]), c.index[i]) << i;
  }
}

// Two nodes at depth 5 with two leaves each; maxColours 3 merges one of
// them. The smaller count goes first; among equal counts the node met
// last in the depth-first walk (red bit 7 set) goes first, whatever the
// order the pixels came in.
TEST_F(QuantiserTest, ReductionMergesSmallestAndLastOfEqualCounts) {
  const Rgb a1{0, 0, 0};
  const Rgb a2{4, 0, 0};
  const Rgb b1{128, 0, 0};
  const Rgb b2{132, 0, 0};
  struct Case {
    std::vector<Pixels> runs;
    bool mergesB;
  };
  const Case cases[] = {
      {{{a1, 1}, {a2, 1}, {b1, 1}, {b2, 1}}, true}, {{{b1, 1}, {b2, 1}, {a1, 1}, {a2, 1}}, true},
      {{{a1, 2}, {a2, 2}, {b1, 2}, {b2, 2}}, true}, {{{a1, 1}, {a2, 1}, {b1, 2}, {b2, 1}}, false},
      {{{a1, 3}, {a2, 1}, {b1, 1}, {b2, 2}}, true},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    SCOPED_TRACE(n);
    QuantInit(3, 1);
    ASSERT_TRUE(Add(cases[n].runs));
    EXPECT_EQ(QuantBuildPalette(), 3);
    const bool bMerged = Map(b1) == Map(b2);
    const bool aMerged = Map(a1) == Map(a2);
    EXPECT_EQ(bMerged, cases[n].mergesB);
    EXPECT_NE(aMerged, bMerged);
  }
}

// Alternating two far-apart colours with maxColours 1: every run after the
// second triggers a pass that finds no candidate at its level, lowers
// depthLimit and merges single-child nodes one level up, until the root
// itself is merged.
TEST_F(QuantiserTest, DepthLimitDropsWhenNoCandidateIsLeft) {
  struct Case {
    int pixels;
    int depthLimit;
    int colours;
  };
  const Case cases[] = {{2, 6, 2}, {3, 5, 2}, {4, 4, 2}, {5, 3, 2}, {6, 2, 2}, {7, 1, 1}, {9, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixels);
    QuantInit(1, 1);
    for (int i = 0; i < c.pixels; ++i) {
      const std::uint8_t red = (i % 2 == 0) ? 0 : 128;
      ASSERT_TRUE(QuantAddColour(red, 0, 0));
    }
    EXPECT_EQ(QuantBuildPalette(), c.colours);
    EXPECT_EQ(Quant().depthLimit, c.depthLimit);
    if (c.colours == 1) {
      const int reds = c.pixels / 2;  // pixels with red 128
      EXPECT_EQ(Entry(1), (Rgb{static_cast<std::uint8_t>(128 * reds / c.pixels), 0, 0}));
      EXPECT_EQ(Map({0, 0, 0}), 1);
      EXPECT_EQ(Map({128, 0, 0}), 1);
    }
  }
}

// Once the depth-5 level holds only leaves, the next pass lowers
// depthLimit and takes the depth-4 nodes, fewest pixels first.
TEST_F(QuantiserTest, LoweredLimitMergesAtDepthFour) {
  QuantInit(2, 1);
  // 0 and 4 split at depth 5, 8 at depth 4; 128 is alone under the root.
  ASSERT_TRUE(
      Add({{{0, 0, 0}, 5}, {{4, 0, 0}, 5}, {{128, 0, 0}, 1}, {{0, 0, 0}, 1}, {{8, 0, 0}, 1}, {{128, 0, 0}, 1}}));
  EXPECT_EQ(QuantBuildPalette(), 2);
  EXPECT_EQ(Quant().depthLimit, 5);
  const std::int16_t low = Map({0, 0, 0});
  EXPECT_EQ(Map({4, 0, 0}), low);
  EXPECT_EQ(Map({8, 0, 0}), low);
  EXPECT_NE(Map({128, 0, 0}), low);
  EXPECT_EQ(Entry(low), (Rgb{2, 0, 0}));  // (4 * 5 + 8) / 12
  EXPECT_EQ(Entry(Map({128, 0, 0})), (Rgb{128, 0, 0}));
}

// Colours never added: the nearest leaf under the parent of the node
// where the walk stopped (the root when it stopped there), strictly closer
// than 100000; otherwise 0. A nearer leaf outside that subtree is not
// seen, and the first leaf found wins a tie.
TEST_F(QuantiserTest, UnknownColourFindsNearestInParentSubtree) {
  struct Case {
    const char* what;
    std::vector<Rgb> added;
    Rgb lookup;
    int expectedAdded;  // index into added, or -1 for palette index 0
  };
  const Case cases[] = {
      {"stop below the root, one leaf near", {{0, 0, 0}, {255, 255, 255}}, {0, 0, 4}, 0},
      {"sibling of the node where the walk stopped", {{0, 0, 0}, {32, 0, 0}}, {24, 0, 0}, 1},
      {"nearer leaf outside the subtree", {{64, 0, 0}, {128, 0, 0}}, {127, 0, 0}, 0},
      {"stop at the root", {{0, 0, 0}}, {200, 0, 0}, 0},
      {"too far from every leaf", {{0, 0, 0}}, {255, 255, 255}, -1},
      {"exactly 100000 away", {{0, 0, 0}}, {28, 204, 240}, -1},
      {"just under 100000", {{0, 0, 0}}, {28, 204, 239}, 0},
      {"nearest of two under the root", {{0, 0, 0}, {0, 0, 100}}, {0, 200, 100}, 1},
      {"tie goes to the first leaf", {{0, 0, 0}, {0, 0, 200}}, {0, 200, 100}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantInit(228, 1);
    std::vector<Pixels> runs;
    for (const Rgb& a : c.added) runs.push_back({a, 1});
    ASSERT_TRUE(Add(runs));
    ASSERT_EQ(QuantBuildPalette(), static_cast<std::int16_t>(c.added.size()));
    const std::int16_t expected = c.expectedAdded < 0 ? 0 : Map(c.added[static_cast<std::size_t>(c.expectedAdded)]);
    EXPECT_EQ(Map(c.lookup), expected);
  }
}

// Node and candidate blocks both come from the heap; running out of
// either is a result, and the next QuantInit starts afresh.
TEST_F(QuantiserTest, HeapExhaustionIsReportedAndRecovered) {
  enum class FailsAt { kAdd, kBuild };
  struct Case {
    const char* what;
    std::int64_t room;
    int maxColours;
    FailsAt failsAt;
  };
  const std::int64_t node = sizeof(QuantNode);
  const Case cases[] = {
      {"no room for the first run", 0, 228, FailsAt::kBuild},
      {"no room for the second run", 0, 228, FailsAt::kAdd},
      {"nodes fit, candidate does not", 6 * node + 8, 1, FailsAt::kAdd},
      {"half a path", 3 * node, 228, FailsAt::kAdd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QuantInit(static_cast<std::int16_t>(c.maxColours), 1);
    if (c.failsAt == FailsAt::kBuild) {
      LeaveHeapRoom(c.room);
      ASSERT_TRUE(QuantAddColour(1, 2, 3));  // a pending run needs no node yet
      EXPECT_EQ(QuantBuildPalette(), -1);
    } else {
      // The first colour's seven nodes go in when the second arrives.
      ASSERT_TRUE(QuantAddColour(0, 0, 0));
      ASSERT_TRUE(QuantAddColour(128, 0, 0));
      LeaveHeapRoom(c.room);
      EXPECT_FALSE(QuantAddColour(0, 0, 1));
      EXPECT_EQ(QuantBuildPalette(), -1);
    }
    EXPECT_FALSE(QuantColoursFit(255));
    EXPECT_EQ(QuantMapColour(0, 0, 0), 0);

    platform::SetHeapLimit(-1);
    QuantInit(228, 1);
    ASSERT_TRUE(Add({{{9, 9, 9}, 2}, {{200, 10, 10}, 1}}));
    EXPECT_EQ(QuantBuildPalette(), 2);
    EXPECT_EQ(Map({9, 9, 9}), 1);
    EXPECT_EQ(Map({200, 10, 10}), 2);
  }
}

TEST_F(QuantiserTest, InitFreesTheWholeTree) {
  constexpr std::int64_t kBig = std::int64_t{1} << 40;
  platform::SetHeapLimit(kBig);
  const std::int64_t before = platform::LargestFreeBlock();
  QuantInit(8, 1);
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(QuantAddColour(static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                               static_cast<std::uint8_t>(rng())));
  }
  ASSERT_GT(QuantBuildPalette(), 0);
  EXPECT_LT(platform::LargestFreeBlock(), before);
  QuantInit(8, 1);
  EXPECT_EQ(platform::LargestFreeBlock(), before);
}

// Counting after the palette was built would add to leaves that hold
// indices now; building twice would divide by them.
TEST_F(QuantiserTest, BuiltTreeRefusesNewPixelsAndSecondBuild) {
  QuantInit(228, 0);
  ASSERT_TRUE(Add({{{0, 0, 0}, 1}, {{255, 0, 0}, 1}}));
  EXPECT_EQ(QuantBuildPalette(), 2);
  EXPECT_FALSE(QuantAddColour(0, 255, 0));
  EXPECT_EQ(QuantBuildPalette(), 2);
  EXPECT_EQ(Entry(0), (Rgb{0, 0, 0}));
  EXPECT_EQ(Entry(1), (Rgb{255, 0, 0}));
}

// Every pixel of a long random image maps into first..last, and the
// indices never pass 255, whatever maxColours and firstIndex allow.
TEST_F(QuantiserTest, MappedIndicesStayInTheReportedRange) {
  struct Case {
    int maxColours;
    int firstIndex;
    int pixels;
    int distinctLevels;  // colours per channel drawn from
  };
  const Case cases[] = {
      {228, 1, 30000, 256}, {228, 1, 6767, 8},    {16, 1, 5000, 256},  {228, 100, 20000, 256},
      {255, 1, 20000, 256}, {300, 0, 20000, 256}, {1, 255, 3000, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstIndex);
    SCOPED_TRACE(c.maxColours);
    std::mt19937 rng(static_cast<unsigned>(c.pixels + c.maxColours));
    std::vector<Rgb> image;
    for (int i = 0; i < c.pixels; ++i) {
      auto channel = [&] { return static_cast<std::uint8_t>((rng() % c.distinctLevels) * (256 / c.distinctLevels)); };
      const Rgb p{channel(), channel(), channel()};
      const int run = 1 + static_cast<int>(rng() % 3);
      for (int k = 0; k < run; ++k) image.push_back(p);
    }
    QuantInit(static_cast<std::int16_t>(c.maxColours), static_cast<std::uint16_t>(c.firstIndex));
    for (const Rgb& p : image) ASSERT_TRUE(QuantAddColour(p.red, p.green, p.blue));
    const std::int16_t colours = QuantBuildPalette();
    ASSERT_GT(colours, 0);
    std::int16_t first = 0;
    std::int16_t last = 0;
    Range(first, last);
    EXPECT_EQ(first, c.firstIndex);
    EXPECT_EQ(last, first + colours - 1);
    EXPECT_LE(last, 255);
    std::set<std::int16_t> seen;
    for (const Rgb& p : image) {
      const std::int16_t i = Map(p);
      ASSERT_GE(i, first);
      ASSERT_LE(i, last);
      seen.insert(i);
    }
    // Every colour of the palette serves some pixel.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(colours));
  }
}

// Colours in 240 different depth-3 subtrees: each pass meets only
// single-child nodes for a while, so the count runs past maxColours.
// The caller learns it from QuantColoursFit.
TEST_F(QuantiserTest, ColoursFitTellsWhenPassesFellBehind) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 512 && colours.size() < 230; i += 2) {
    colours.push_back({static_cast<std::uint8_t>((i >> 6) << 5), static_cast<std::uint8_t>(((i >> 3) & 7) << 5),
                       static_cast<std::uint8_t>((i & 7) << 5)});
  }
  QuantInit(228, 1);
  for (const Rgb& p : colours) ASSERT_TRUE(QuantAddColour(p.red, p.green, p.blue));
  const std::int16_t n = QuantBuildPalette();
  EXPECT_GT(n, 228);
  EXPECT_FALSE(QuantColoursFit(228));
  EXPECT_TRUE(QuantColoursFit(255));
  for (const Rgb& p : colours) {
    const std::int16_t i = Map(p);
    EXPECT_GE(i, 1);
    EXPECT_LE(i, n);
    EXPECT_EQ(Entry(i), p);
  }
}

// ---------------------------------------------------------------------------
// An independent model of the quantiser, written as the design states it: a
// tree of nodes, a reduction that walks the tree and keeps its candidates in
// a list sorted by insertion, and a heap of its own that charges a node's
// and a list entry's bytes, so that a short heap fails at the same place.

class ModelQuantiser {
 public:
  ModelQuantiser(int maxColours, int firstIndex, std::int64_t room)
      : maxColours_(maxColours), firstIndex_(firstIndex), room_(room) {}

  bool Add(Rgb c) {
    if (runLength_ == 0) {
      pending_ = c;
      runLength_ = 1;
      return true;
    }
    if (c == pending_) {
      ++runLength_;
      return true;
    }
    if (!AddRun(root_, 0)) return false;
    pending_ = c;
    runLength_ = 1;
    return leafCount_ <= maxColours_ || Reduce(maxColours_, nullptr);
  }

  int Build() {
    if (runLength_ > 0) {
      if (!AddRun(root_, 0)) return -1;
      if (leafCount_ > maxColours_ && !Reduce(maxColours_, nullptr)) return -1;
    }
    const int room = 256 - firstIndex_;
    while (leafCount_ > room) {
      bool progressed = false;
      if (!Reduce(room, &progressed) || !progressed) return -1;
    }
    int next = firstIndex_;
    Number(root_.get(), next);
    return leafCount_;
  }

  int Map(Rgb c) const {
    const Node* parent = root_.get();
    const Node* node = root_.get();
    if (node == nullptr) return 0;
    for (int depth = 0; !node->leaf; ++depth) {
      const Node* next = node->child[Index(c, depth)].get();
      if (next == nullptr) {
        int best = 0;
        long bestDistance = 100000;
        Nearest(parent, c, best, bestDistance);
        return best;
      }
      parent = node;
      node = next;
    }
    return node->count;
  }

  const std::vector<Rgb>& palette() const { return palette_; }

 private:
  struct Node {
    bool leaf = false;
    long sums[3] = {0, 0, 0};  // red, green, blue
    int count = 0;
    std::unique_ptr<Node> child[8];
  };
  static constexpr std::int64_t kNodeBytes = sizeof(QuantNode);
  static constexpr std::int64_t kEntryBytes = 2 * sizeof(void*);

  static int Index(Rgb c, int depth) {
    const int bit = 7 - depth;
    return ((c.red >> bit) & 1) * 4 + ((c.green >> bit) & 1) * 2 + ((c.blue >> bit) & 1);
  }

  bool Take(std::int64_t bytes) {
    if (room_ >= 0 && used_ + bytes > room_) return false;
    used_ += bytes;
    return true;
  }
  void Give(std::int64_t bytes) { used_ -= bytes; }

  bool AddRun(std::unique_ptr<Node>& link, int depth) {
    if (!link) {
      if (!Take(kNodeBytes)) return false;
      link = std::make_unique<Node>();
      link->leaf = depth == depthLimit_;
    }
    Node& n = *link;
    if (n.leaf) {
      if (n.count == 0) ++leafCount_;
      n.count += runLength_;
      n.sums[0] += long{pending_.red} * runLength_;
      n.sums[1] += long{pending_.green} * runLength_;
      n.sums[2] += long{pending_.blue} * runLength_;
      return true;
    }
    n.count += runLength_;
    return AddRun(n.child[Index(pending_, depth)], depth + 1);
  }

  bool Collect(Node* n, int depth, std::list<Node*>& list) {
    if (n == nullptr || n->leaf) return true;
    if (depth == depthLimit_ - 1) {
      if (!Take(kEntryBytes)) return false;
      auto at = std::find_if(list.begin(), list.end(), [n](const Node* e) { return e->count >= n->count; });
      list.insert(at, n);
      return true;
    }
    for (std::unique_ptr<Node>& c : n->child) {
      if (!Collect(c.get(), depth + 1, list)) return false;
    }
    return true;
  }

  void FreeNodes(std::unique_ptr<Node>& n) {
    if (!n) return;
    for (std::unique_ptr<Node>& c : n->child) FreeNodes(c);
    n.reset();
    Give(kNodeBytes);
  }

  bool Reduce(int limit, bool* progressed) {
    std::list<Node*> list;
    bool ok = Collect(root_.get(), 0, list);
    if (ok && list.empty() && depthLimit_ > 1) {
      --depthLimit_;
      if (progressed != nullptr) *progressed = true;
      ok = Collect(root_.get(), 0, list);
    }
    while (ok && !list.empty() && leafCount_ > limit) {
      Node* n = list.front();
      list.pop_front();
      Give(kEntryBytes);
      n->count = 0;
      int children = 0;
      for (std::unique_ptr<Node>& c : n->child) {
        if (!c) continue;
        n->count += c->count;
        for (int i = 0; i < 3; ++i) n->sums[i] += c->sums[i];
        ++children;
        FreeNodes(c);
      }
      n->leaf = true;
      leafCount_ = leafCount_ - children + 1;
      if (progressed != nullptr) *progressed = true;
    }
    Give(static_cast<std::int64_t>(list.size()) * kEntryBytes);
    return ok;
  }

  void Number(Node* n, int& next) {
    if (n == nullptr) return;
    if (n->leaf) {
      palette_.push_back(Rgb{static_cast<std::uint8_t>(n->sums[0] / n->count),
                             static_cast<std::uint8_t>(n->sums[1] / n->count),
                             static_cast<std::uint8_t>(n->sums[2] / n->count)});
      n->count = next++;
      return;
    }
    for (std::unique_ptr<Node>& c : n->child) Number(c.get(), next);
  }

  void Nearest(const Node* n, Rgb c, int& best, long& bestDistance) const {
    if (n == nullptr) return;
    if (n->leaf) {
      const Rgb& p = palette_[static_cast<std::size_t>(n->count - firstIndex_)];
      const long d = long{c.red - p.red} * (c.red - p.red) + long{c.green - p.green} * (c.green - p.green) +
                     long{c.blue - p.blue} * (c.blue - p.blue);
      if (d < bestDistance) {
        bestDistance = d;
        best = n->count;
      }
      return;
    }
    for (const std::unique_ptr<Node>& ch : n->child) Nearest(ch.get(), c, best, bestDistance);
  }

  int maxColours_;
  int firstIndex_;
  std::int64_t room_;  // negative: unlimited
  std::int64_t used_ = 0;
  std::unique_ptr<Node> root_;
  int leafCount_ = 0;
  int depthLimit_ = 6;
  Rgb pending_;
  int runLength_ = 0;
  std::vector<Rgb> palette_;
};

// Images with smooth runs, grain, few and many colours, under a heap that
// is unlimited or runs out at many different places: the quantiser fails at
// the same pixel, builds the same palette and maps every colour (added or
// not) to the same index as the model.
TEST_F(QuantiserTest, MatchesTheIndependentModelAlsoWhenTheHeapRunsOut) {
  struct Case {
    const char* what;
    int maxColours;
    int firstIndex;
    int pixels;
    int levels;  // values per channel
    int grain;   // largest step between neighbours; 0: a grid of colours, each once
  };
  const Case cases[] = {
      {"smooth, many colours", 228, 1, 6767, 256, 6},
      {"grainy", 228, 1, 6767, 256, 60},
      {"few levels, long runs", 228, 1, 6767, 4, 255},
      {"small palette", 16, 1, 4000, 256, 30},
      {"palette near the top", 228, 100, 5000, 256, 40},
      {"one colour allowed", 1, 1, 2000, 256, 90},
      // Every node of a level counts the same: the order among equal counts decides.
      {"equal counts everywhere", 228, 1, 4096, 256, 0},
      {"equal counts, small palette", 20, 1, 4096, 256, 0},
  };
  const std::int64_t rooms[] = {-1, 0, 500, 3000, 9000, 20000, 45000, 70000};
  std::mt19937 rng(424242u);
  for (const Case& c : cases) {
    std::vector<Rgb> image;
    int v[3] = {128, 128, 128};
    for (int i = 0; c.grain == 0 && i < c.pixels; ++i) {
      image.push_back(Rgb{static_cast<std::uint8_t>((i >> 8) * 4), static_cast<std::uint8_t>(((i >> 4) & 15) * 4),
                          static_cast<std::uint8_t>((i & 15) * 4)});
    }
    while (static_cast<int>(image.size()) < c.pixels) {
      for (int& ch : v) {
        ch = std::clamp(ch + static_cast<int>(rng() % static_cast<unsigned>(2 * c.grain + 1)) - c.grain, 0, 255);
      }
      const auto level = [&](int ch) { return static_cast<std::uint8_t>(ch / (256 / c.levels) * (256 / c.levels)); };
      const Rgb p{level(v[0]), level(v[1]), level(v[2])};
      const int run = 1 + static_cast<int>(rng() % 4);
      for (int k = 0; k < run; ++k) image.push_back(p);
    }
    for (const std::int64_t room : rooms) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(room);
      ModelQuantiser model(c.maxColours, c.firstIndex, room);
      QuantInit(static_cast<std::int16_t>(c.maxColours), static_cast<std::uint16_t>(c.firstIndex));
      if (room >= 0) LeaveHeapRoom(room);
      std::size_t failed = image.size();
      for (std::size_t i = 0; i < image.size(); ++i) {
        const bool ours = QuantAddColour(image[i].red, image[i].green, image[i].blue);
        ASSERT_EQ(ours, model.Add(image[i])) << "pixel " << i;
        if (!ours) {
          failed = i;
          break;
        }
      }
      if (failed < image.size()) {
        EXPECT_EQ(QuantBuildPalette(), -1);
        platform::SetHeapLimit(-1);
        continue;
      }
      const int colours = QuantBuildPalette();
      ASSERT_EQ(colours, model.Build());
      platform::SetHeapLimit(-1);
      if (colours < 0) continue;
      for (int i = 0; i < colours; ++i) {
        ASSERT_EQ(Entry(static_cast<std::int16_t>(c.firstIndex + i)), model.palette()[static_cast<std::size_t>(i)])
            << "entry " << c.firstIndex + i;
      }
      for (const Rgb& p : image) ASSERT_EQ(Map(p), model.Map(p));
      for (int k = 0; k < 2000; ++k) {
        const Rgb p{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                    static_cast<std::uint8_t>(rng())};
        ASSERT_EQ(Map(p), model.Map(p)) << int{p.red} << "," << int{p.green} << "," << int{p.blue};
      }
    }
  }
}

TEST_F(QuantiserTest, AddRunCountsLikeSinglePixels) {
  const std::vector<Pixels> runs = {{{10, 20, 30}, 5}, {{10, 20, 30}, 2}, {{200, 0, 0}, 1}, {{10, 20, 31}, 9}};
  QuantInit(228, 1);
  ASSERT_TRUE(Add(runs));
  const std::int16_t expected = QuantBuildPalette();
  const PaletteTable single = Quant().palette;
  QuantInit(228, 1);
  for (const Pixels& p : runs) {
    ASSERT_TRUE(QuantAddRun(p.colour.red, p.colour.green, p.colour.blue, static_cast<std::uint32_t>(p.count)));
  }
  ASSERT_TRUE(QuantAddRun(1, 2, 3, 0)) << "an empty run counts nothing";
  EXPECT_EQ(QuantBuildPalette(), expected);
  EXPECT_EQ(Quant().palette, single);
  EXPECT_EQ(Entry(1), (Rgb{10, 20, 30}));
  // Only the first pixel of a run can fail: it adds the pending run.
  QuantInit(228, 1);
  ASSERT_TRUE(QuantAddRun(0, 0, 0, 3));
  LeaveHeapRoom(0);
  EXPECT_FALSE(QuantAddRun(9, 9, 9, 4));
  platform::SetHeapLimit(-1);
}

}  // namespace
}  // namespace colour
