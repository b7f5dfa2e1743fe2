#pragma once
// Identity of engine objects and weak references to them.
// Every GameObject and Component owns a slot in one process-wide table; destroying the object bumps
// the slot's generation, so a Ref taken earlier reads as empty instead of dangling.
#include <cstdint>
#include <functional>
#include <type_traits>

namespace eng {

struct ObjectHandle {
  std::uint32_t slot = 0;  // 0 is never a live slot
  std::uint32_t generation = 0;
  explicit operator bool() const { return slot != 0; }
  friend bool operator==(ObjectHandle a, ObjectHandle b) = default;
};

class Object {
 public:
  Object();
  // A copy is a new object: it gets its own slot, never the original's identity.
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  ObjectHandle handle() const { return handle_; }
  // The live object behind a handle, or null once it was destroyed. Inline: every Ref read goes
  // through here, many times a frame.
  static Object* Resolve(ObjectHandle h) {
    if (h.slot == 0 || h.slot >= slotCount_) return nullptr;
    const Slot& s = slots_[h.slot];
    return s.generation == h.generation ? s.object : nullptr;
  }
  static std::size_t LiveCount();

 private:
  friend struct SlotTable;
  struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
  };
  // The slot table's storage as Resolve reads it; the table (Object.cpp) keeps these current.
  static inline const Slot* slots_ = nullptr;
  static inline std::uint32_t slotCount_ = 0;

  ObjectHandle handle_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : ObjectHandle{}) {}
  Ref(T& p) : h_(static_cast<const Object&>(p).handle()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const {
    if (!h_) return nullptr;
    Object* o = Object::Resolve(h_);
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  ObjectHandle handle() const { return h_; }
  void reset() { h_ = {}; }
  // Points this Ref at another object by handle (used when copies of templates are remapped).
  void rebind(ObjectHandle h) { h_ = h; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  ObjectHandle h_;
};

}  // namespace eng
