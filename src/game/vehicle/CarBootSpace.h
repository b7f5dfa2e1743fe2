#pragma once
// The trigger inside the car's boot: a usable world item (a can with a Pickable) dropped into it is
// stowed — the boot's own copy of that item kind is shown with the same contents and the dropped
// object is put away.
//
// The world item (Pickable), the held can (PickupObjectBehaviour) and the held camp (CampBehaviour)
// belong to the carrying work. The car reaches them by their registered type and field names
// ("pickableIndex", "quantity", "DropPickedObject"), so the boot and the car entry work with them as
// soon as they are in the scene, without this code depending on their headers.
#include <optional>
#include <string_view>

#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

class RCCCarHandler;

namespace carparts {

inline constexpr std::string_view kPickable = "Pickable";
inline constexpr std::string_view kPickupObjectBehaviour = "PickupObjectBehaviour";
inline constexpr std::string_view kCampBehaviour = "CampBehaviour";

// The component of the named type on `go`, or null (also when no such type exists yet).
eng::Component* ComponentNamed(const eng::GameObject& go, std::string_view typeName);
// The Pickable's pickableIndex, or nullopt when `go` has no Pickable.
std::optional<int> PickableIndex(const eng::GameObject& go);
std::optional<float> PickableQuantity(const eng::GameObject& go);
bool SetPickableQuantity(const eng::GameObject& go, float quantity);
// Calls an operation without arguments on the named component of `go`; false when there is none.
bool CallOn(const eng::GameObject& go, std::string_view typeName, std::string_view op);

}  // namespace carparts

class CarBootSpace : public eng::Component {
 public:
  eng::Ref<RCCCarHandler> _rCCCarHandler;

  void OnTriggerEnter(eng::Collider& other) override;

  static void Reflect(eng::Reflector<CarBootSpace>& r) { r.field("_rCCCarHandler", &CarBootSpace::_rCCCarHandler); }
};
