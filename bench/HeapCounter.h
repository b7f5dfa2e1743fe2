#pragma once
// Counts heap allocations by replacing the global operator new and delete. Include it in exactly
// one source file of a benchmark program (each bench/*_bench.cpp is its own program).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<std::uint64_t> gHeapAllocations{0};
// Called on every counted allocation when set: a bench hunting an allocation prints a backtrace here.
inline void (*gOnAllocation)(std::size_t size) = nullptr;

// Allocations through operator new since the program started.
inline std::uint64_t HeapAllocations() { return gHeapAllocations.load(std::memory_order_relaxed); }

inline void* CountedNew(std::size_t size) {
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gOnAllocation) gOnAllocation(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
inline void* CountedNewAligned(std::size_t size, std::align_val_t al) {
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gOnAllocation) gOnAllocation(size);
  const std::size_t a = static_cast<std::size_t>(al);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
inline void* CountedNewNoThrow(std::size_t size) noexcept {
  gHeapAllocations.fetch_add(1, std::memory_order_relaxed);
  if (gOnAllocation) gOnAllocation(size);
  return std::malloc(size ? size : 1);
}
}  // namespace bench

void* operator new(std::size_t size) { return bench::CountedNew(size); }
void* operator new[](std::size_t size) { return bench::CountedNew(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return bench::CountedNewNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return bench::CountedNewNoThrow(size); }
void* operator new(std::size_t size, std::align_val_t al) { return bench::CountedNewAligned(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return bench::CountedNewAligned(size, al); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
