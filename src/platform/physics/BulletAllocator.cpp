// Bullet's memory, recycled. Bullet allocates small blocks whenever a pair of objects starts
// touching (the compound algorithm's child lists, broadphase tree nodes) and frees them when the
// pair ends; with a car crossing road chunks that happens every few steps. Those blocks come from
// size-class free lists carved out of one reserved region, so a steady game allocates nothing from
// the system. Larger blocks (pools, the world itself) go to malloc as before.
#include <sys/mman.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <LinearMath/btAlignedAllocator.h>

#include "platform/physics/PhysicsWorldImpl.h"

namespace eng {
namespace {

constexpr std::size_t kGranule = 32;
// Blocks up to 4 KiB: a compound body's pair keeps one pointer per child (64 children are 535
// bytes), and mesh shapes of the road's patches come and go with their patches.
constexpr std::size_t kClasses = 128;
constexpr std::size_t kHeader = 16;                    // class index, keeps 16-byte alignment
constexpr std::size_t kRegionBytes = std::size_t(256) << 20;  // address space only; pages come on use

struct Pool {
  std::mutex mutex;  // Bullet may run in more than one engine, on more than one thread
  unsigned char* begin = nullptr;
  unsigned char* end = nullptr;
  unsigned char* next = nullptr;
  void* free[kClasses] = {};
  std::atomic<std::uint64_t> fresh{0};  // blocks taken from the region or from malloc

  Pool() {
    void* p = mmap(nullptr, kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p != MAP_FAILED) {
      begin = next = static_cast<unsigned char*>(p);
      end = begin + kRegionBytes;
    }
  }
  bool Owns(const void* p) const { return p >= begin && p < end; }
};

Pool& ThePool() {
  static Pool* pool = new Pool();  // never destroyed: Bullet frees blocks during static teardown
  return *pool;
}

std::atomic<void (*)(std::size_t)> g_freshHook{nullptr};

void CountFresh(Pool& pool, std::size_t size) {
  pool.fresh.fetch_add(1, std::memory_order_relaxed);
  if (auto hook = g_freshHook.load(std::memory_order_relaxed)) hook(size);
}

void* Allocate(std::size_t size) {
  Pool& pool = ThePool();
  const std::size_t cls = (size + kGranule - 1) / kGranule;
  if (cls == 0 || cls > kClasses || !pool.begin) {
    CountFresh(pool, size);
    return std::malloc(size ? size : 1);
  }
  std::lock_guard<std::mutex> lock(pool.mutex);
  if (void* block = pool.free[cls - 1]) {
    pool.free[cls - 1] = *static_cast<void**>(block);
    return block;
  }
  const std::size_t total = kHeader + cls * kGranule;
  if (pool.next + total > pool.end) {
    CountFresh(pool, size);
    return std::malloc(size);
  }
  unsigned char* raw = pool.next;
  pool.next += total;
  *reinterpret_cast<std::size_t*>(raw) = cls;
  CountFresh(pool, size);
  return raw + kHeader;
}

void Free(void* p) {
  if (!p) return;
  Pool& pool = ThePool();
  if (!pool.Owns(p)) {  // large, or from before the pool was installed
    std::free(p);
    return;
  }
  const std::size_t cls = *reinterpret_cast<std::size_t*>(static_cast<unsigned char*>(p) - kHeader);
  std::lock_guard<std::mutex> lock(pool.mutex);
  *static_cast<void**>(p) = pool.free[cls - 1];
  pool.free[cls - 1] = p;
}

}  // namespace

void InstallBulletAllocator() {
  static std::once_flag once;
  std::call_once(once, [] {
    ThePool();
    btAlignedAllocSetCustom(&Allocate, &Free);
  });
}

std::uint64_t PhysicsWorld::BulletAllocationCount() { return ThePool().fresh.load(std::memory_order_relaxed); }

void PhysicsWorld::SetBulletAllocationHook(void (*hook)(std::size_t size)) {
  g_freshHook.store(hook, std::memory_order_relaxed);
}

}  // namespace eng
