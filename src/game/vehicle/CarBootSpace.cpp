/*
 * Stows a usable item by matching its kind index to a slot in the car handler's bootObjects. The
 * carparts helpers find a component by type name, then a field or operation on it by name, and a
 * failed lookup comes back as null, nullopt or false. The trigger reads the index first and hides
 * the item last, so an early return leaves the item active.
 */
#include "vehicle/CarBootSpace.h"

#include <string>

#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "vehicle/RCCCarHandler.h"

namespace carparts {

eng::Component* ComponentNamed(const eng::GameObject& go, std::string_view typeName) {
  const eng::TypeInfo* type = eng::TypeInfo::Find(typeName);
  return type ? go.GetComponentOfType(*type) : nullptr;
}

namespace {
// Passes a null component through as a null field, so callers need only one test.
const eng::FieldInfo* FieldOf(eng::Component* c, std::string_view field) {
  return c ? c->type().field(field) : nullptr;
}
}  // namespace

std::optional<int> PickableIndex(const eng::GameObject& go) {
  eng::Component* c = ComponentNamed(go, kPickable);
  const eng::FieldInfo* f = FieldOf(c, "pickableIndex");
  if (!f || !f->get) return std::nullopt;
  return eng::AsInt(f->get(c));
}

std::optional<float> PickableQuantity(const eng::GameObject& go) {
  eng::Component* c = ComponentNamed(go, kPickable);
  const eng::FieldInfo* f = FieldOf(c, "quantity");
  if (!f || !f->get) return std::nullopt;
  return eng::AsFloat(f->get(c));
}

// False also covers a field without a setter and a setter that reports failure.
bool SetPickableQuantity(const eng::GameObject& go, float quantity) {
  eng::Component* c = ComponentNamed(go, kPickable);
  const eng::FieldInfo* f = FieldOf(c, "quantity");
  return f && f->set && f->set(c, eng::Value{quantity});
}

// An operation that takes parameters is refused, because the call passes an empty argument list.
// The operation's own result is dropped.
bool CallOn(const eng::GameObject& go, std::string_view typeName, std::string_view op) {
  eng::Component* c = ComponentNamed(go, typeName);
  const eng::OpInfo* o = c ? c->type().op(op) : nullptr;
  if (!o || !o->params.empty()) return false;
  return o->call(c, {}).has_value();
}

}  // namespace carparts

void CarBootSpace::OnTriggerEnter(eng::Collider& other) {
  eng::GameObject& item = other.gameObject();
  if (!item.CompareTag("Usable")) return;
  const std::optional<int> index = carparts::PickableIndex(item);
  if (!index) return;
  RCCCarHandler* handler = _rCCCarHandler.get();
  if (!handler) {
    eng::log::Error("CarBootSpace: no car handler set; '" + item.name + "' is not stowed");
    return;
  }
  // An index the boot has no copy for is refused rather than losing the item.
  if (*index < 0 || static_cast<std::size_t>(*index) >= handler->bootObjects.size() ||
      !handler->bootObjects[*index]) {
    eng::log::Error("CarBootSpace: the boot has no place for item kind " + std::to_string(*index) + " ('" +
                    item.name + "'); left where it is");
    return;
  }
  // With three slots, indices 0 to 2 get here if their slot is set, while -1 and 3 have already
  // returned.
  eng::GameObject& stowed = *handler->bootObjects[*index];
  stowed.SetActive(true);
  // Without a readable quantity on the item, the stowed copy keeps the one it had.
  if (const std::optional<float> quantity = carparts::PickableQuantity(item)) {
    carparts::SetPickableQuantity(stowed, *quantity);
  }
  item.SetActive(false);
}
