#include "platform/heap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {

// Unlimited: as much as a 32-bit size count of the old heap query can say.
constexpr std::int64_t kUnlimited = 0x7FFFFFFF;

// Every block carries its size in front so that HeapFree can give it back
// to the count; the header keeps the caller's data maximally aligned.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t) > sizeof(std::size_t) ? alignof(std::max_align_t)
                                                                                    : sizeof(std::size_t);

struct HeapState {
  bool limitKnown = false;  // false until the environment has been consulted
  std::int64_t limit = -1;  // negative: unlimited
  std::int64_t outstanding = 0;
};

HeapState state;

// A decimal byte count; anything else leaves the heap unlimited.
bool ParseLimit(const char* text, std::int64_t& bytes) {
  if (text == nullptr || *text == '\0') {
    return false;
  }
  std::int64_t value = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') {
      return false;
    }
    const std::int64_t digit = *p - '0';
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
      return false;
    }
    value = value * 10 + digit;
  }
  bytes = value;
  return true;
}

void EnsureLimit() {
  if (state.limitKnown) {
    return;
  }
  state.limitKnown = true;
  std::int64_t bytes = 0;
  const char* text = std::getenv("LUSTR_HEAP_LIMIT");
  if (ParseLimit(text, bytes)) {
    state.limit = bytes;
  } else if (text != nullptr && *text != '\0') {
    // Told, as a wrong LUSTR_SCALE is, rather than silently unlimited.
    std::fprintf(stderr, "LUSTR_HEAP_LIMIT must be a whole number of bytes; \"%s\" ignored\n", text);
  }
}

}  // namespace

std::int64_t LargestFreeBlock() {
  EnsureLimit();
  if (state.limit < 0) {
    return kUnlimited;
  }
  const std::int64_t left = state.limit - state.outstanding;
  return left > 0 ? left : 0;
}

void SetHeapLimit(std::int64_t bytes) {
  // An explicit limit overrides the environment for the rest of the run.
  state.limitKnown = true;
  state.limit = bytes < 0 ? -1 : bytes;
}

void* HeapAlloc(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(LargestFreeBlock()) ||
      bytes > std::numeric_limits<std::size_t>::max() - kHeaderSize) {
    return nullptr;
  }
  void* raw = std::malloc(kHeaderSize + bytes);
  if (raw == nullptr) {
    return nullptr;
  }
  *static_cast<std::size_t*>(raw) = bytes;
  state.outstanding += static_cast<std::int64_t>(bytes);
  return static_cast<unsigned char*>(raw) + kHeaderSize;
}

bool HeapCharge(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(LargestFreeBlock())) {
    return false;
  }
  state.outstanding += static_cast<std::int64_t>(bytes);
  return true;
}

void HeapRelease(std::size_t bytes) { state.outstanding -= static_cast<std::int64_t>(bytes); }

void HeapFree(void* p) {
  if (p == nullptr) {
    return;
  }
  unsigned char* raw = static_cast<unsigned char*>(p) - kHeaderSize;
  const std::size_t bytes = *reinterpret_cast<std::size_t*>(raw);
  state.outstanding -= static_cast<std::int64_t>(bytes);
  std::free(raw);
}

}  // namespace platform
