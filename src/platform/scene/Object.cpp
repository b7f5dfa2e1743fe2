/*
 * Gives each engine object a slot number and generation when it is constructed and takes the slot
 * back when it is destroyed. The table publishes its storage to Object's static fields, which
 * Resolve reads directly.
 */
#include "platform/scene/Object.h"

#include <vector>

namespace eng {

struct SlotTable {
  using Slot = Object::Slot;
  SlotTable() { Publish(); }
  void Publish() {
    Object::slots_ = slots.data();
    Object::slotCount_ = static_cast<std::uint32_t>(slots.size());
  }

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
      // Growing may move the vector's storage, so the published pointer and count must follow at
      // once.
      Publish();
    }
    slots[index].object = o;
    ++live;
    return ObjectHandle{index, slots[index].generation};
  }

  void release(ObjectHandle h) {
    Slot& s = slots[h.slot];
    s.object = nullptr;
    // An object at {1, 1} leaves slot 1 at generation 2; the next object there gets {1, 2}, and
    // the old handle resolves to null.
    ++s.generation;
    freeList.push_back(h.slot);
    --live;
  }
};

namespace {
SlotTable& table() {
  static SlotTable* t = new SlotTable();  // never destroyed: objects may outlive static teardown order
  return *t;
}
}  // namespace

Object::Object() : handle_(table().acquire(this)) {}
Object::Object(const Object&) : handle_(table().acquire(this)) {}
Object::~Object() { table().release(handle_); }

std::size_t Object::LiveCount() { return table().live; }

}  // namespace eng
