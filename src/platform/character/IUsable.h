#pragma once
// What the use action reaches: a component that implements this hears PickUpItem and then
// ActivateObject when the player uses its object or a child of it. Either may be left as it is.
namespace eng {

class IUsable {
 public:
  virtual ~IUsable() = default;
  virtual void PickUpItem() {}
  virtual void ActivateObject() {}
};

}  // namespace eng
