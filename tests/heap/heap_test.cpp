/*
 * Checks the byte accounting of the platform heap through a limit that outlasts a single call:
 * tests set it, allocate, and read back what is left. Bytes still outstanding count against
 * whatever limit is set later, so each test frees its blocks before it ends. The last test carries
 * the same accounting over to typed objects.
 */
#include "platform/heap.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

namespace {

class HeapTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a small limit never reaches the next test.
  void TearDown() override { platform::SetHeapLimit(-1); }
};

TEST_F(HeapTest, LimitCountsOutstandingBytesAndFreeGivesThemBack) {
  platform::SetHeapLimit(100);
  EXPECT_EQ(platform::LargestFreeBlock(), 100);

  void* a = platform::HeapAlloc(60);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(platform::LargestFreeBlock(), 40);
  EXPECT_EQ(platform::HeapAlloc(41), nullptr) << "one byte over what is left";
  EXPECT_EQ(platform::LargestFreeBlock(), 40) << "a refused request costs nothing";

  void* b = platform::HeapAlloc(40);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(platform::LargestFreeBlock(), 0);
  EXPECT_EQ(platform::HeapAlloc(1), nullptr);

  platform::HeapFree(a);
  EXPECT_EQ(platform::LargestFreeBlock(), 60);
  platform::HeapFree(b);
  EXPECT_EQ(platform::LargestFreeBlock(), 100);
  platform::HeapFree(nullptr);
  EXPECT_EQ(platform::LargestFreeBlock(), 100);
}

TEST_F(HeapTest, LimitBelowOutstandingReportsNothingFree) {
  void* a = platform::HeapAlloc(500);
  ASSERT_NE(a, nullptr);
  // The 500 bytes taken earlier still count: 200 - 500 is negative, yet 0 is reported.
  platform::SetHeapLimit(200);
  EXPECT_EQ(platform::LargestFreeBlock(), 0);
  EXPECT_EQ(platform::HeapAlloc(1), nullptr);
  platform::HeapFree(a);
  EXPECT_EQ(platform::LargestFreeBlock(), 200);
}

TEST_F(HeapTest, UnlimitedHeapStillRefusesWhatNoHostCanGive) {
  platform::SetHeapLimit(-1);
  EXPECT_EQ(platform::LargestFreeBlock(), 0x7FFFFFFF);
  EXPECT_EQ(platform::HeapAlloc(std::numeric_limits<std::size_t>::max()), nullptr);
  // So close to the maximum, adding even a few bytes to the size would wrap round to a tiny
  // request.
  EXPECT_EQ(platform::HeapAlloc(std::numeric_limits<std::size_t>::max() - 4), nullptr);
  EXPECT_EQ(platform::LargestFreeBlock(), 0x7FFFFFFF);
}

TEST_F(HeapTest, BlocksAreAlignedAndWholeBlockIsUsable) {
  // Size 0 must also yield a real block, not null.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{33835}}) {
    unsigned char* p = static_cast<unsigned char*>(platform::HeapAlloc(size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u) << size;
    std::memset(p, 0xA5, size);
    platform::HeapFree(p);
  }
}

// Holds a reference, so the counter must outlive the object.
struct Counted {
  explicit Counted(int& live) : live_(live) { ++live_; }
  ~Counted() { --live_; }
  int& live_;
};

TEST_F(HeapTest, HeapNewYieldsNullWhenFullAndHeapDeleteRunsTheDestructor) {
  int live = 0;
  // Room for exactly one object, so the second HeapNew must fail.
  platform::SetHeapLimit(static_cast<std::int64_t>(sizeof(Counted)));
  Counted* first = platform::HeapNew<Counted>(live);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(live, 1);
  EXPECT_EQ(platform::HeapNew<Counted>(live), nullptr);
  EXPECT_EQ(live, 1) << "no object is built without a block";
  platform::HeapDelete(first);
  EXPECT_EQ(live, 0);
  // Null gives no type to deduce, hence the explicit argument.
  platform::HeapDelete<Counted>(nullptr);
}

}  // namespace
