#pragma once
// The heap of the original machine as the design sees it: a largest free
// block that callers check before large allocations, and allocations that
// yield null instead of stopping the program.
//
// The limit is unlimited by default. It is set by SetHeapLimit or, at first
// use, by the environment variable LUSTR_HEAP_LIMIT (bytes). The limit
// applies to the bytes outstanding from HeapAlloc.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace platform {

/// Bytes that one HeapAlloc can still get; a very large number when unlimited.
std::int64_t LargestFreeBlock();

/// Total bytes available to HeapAlloc; a negative value means unlimited.
void SetHeapLimit(std::int64_t bytes);

/// Null when bytes exceed LargestFreeBlock() or the host has no memory.
void* HeapAlloc(std::size_t bytes);

/// Frees a block of HeapAlloc; null is ignored.
void HeapFree(void* p);

/// Counts bytes as one HeapAlloc block of that size is counted, for memory a
/// module keeps in a pool of its own; false, counting nothing, where
/// HeapAlloc would give null for lack of room.
bool HeapCharge(std::size_t bytes);

/// Gives back bytes counted by HeapCharge.
void HeapRelease(std::size_t bytes);

/// Constructs a T in a heap block; null when there is no room.
template <typename T, typename... Args>
T* HeapNew(Args&&... args) {
  void* p = HeapAlloc(sizeof(T));
  if (p == nullptr) return nullptr;
  return new (p) T(std::forward<Args>(args)...);
}

/// Destroys and frees an object of HeapNew; null is ignored.
template <typename T>
void HeapDelete(T* p) {
  if (p == nullptr) return;
  p->~T();
  HeapFree(p);
}

}  // namespace platform
