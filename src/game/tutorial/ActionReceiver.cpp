/*
 * Passes a use on to Event's listeners, or just logs when none are bound.
 */
#include "tutorial/ActionReceiver.h"

#include "platform/log/Log.h"

void ActionReceiver::PickUpItem() {
  if (Event.listenerCount() == 0) {
    eng::log::Debug("ActionReceiver is Not Configured");
    return;
  }
  Event.Invoke();
}
