#pragma once
// A usable object whose use fires the scene's slot: a lever, a sign, anything the player taps that
// is wired in the scene rather than coded.
#include "platform/character/IUsable.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "tutorial/EventSlot.h"

class ActionReceiver : public eng::Component, public eng::IUsable {
 public:
  EventSlot Event;

  void PickUpItem() override;

  static void Reflect(eng::Reflector<ActionReceiver>& r) { r.op("PickUpItem", &ActionReceiver::PickUpItem); }
};
