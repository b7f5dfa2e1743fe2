#include "platform/scene/Object.h"

#include <vector>

namespace eng {
namespace {

struct Slot {
  Object* object = nullptr;
  std::uint32_t generation = 1;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty
  std::vector<std::uint32_t> freeList;
  std::size_t live = 0;

  ObjectHandle acquire(Object* o) {
    std::uint32_t index;
    if (!freeList.empty()) {
      index = freeList.back();
      freeList.pop_back();
    } else {
      index = static_cast<std::uint32_t>(slots.size());
      slots.emplace_back();
    }
    slots[index].object = o;
    ++live;
    return ObjectHandle{index, slots[index].generation};
  }

  void release(ObjectHandle h) {
    Slot& s = slots[h.slot];
    s.object = nullptr;
    ++s.generation;
    freeList.push_back(h.slot);
    --live;
  }
};

SlotTable& table() {
  static SlotTable* t = new SlotTable();  // never destroyed: objects may outlive static teardown order
  return *t;
}

}  // namespace

Object::Object() : handle_(table().acquire(this)) {}
Object::Object(const Object&) : handle_(table().acquire(this)) {}
Object::~Object() { table().release(handle_); }

Object* Object::Resolve(ObjectHandle h) {
  auto& t = table();
  if (h.slot == 0 || h.slot >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[h.slot];
  return s.generation == h.generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() { return table().live; }

}  // namespace eng
