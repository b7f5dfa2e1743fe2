#pragma once
// The full-screen panel a shown advert draws: "Advertisement", its countdown, then a close button.
// The advertising service drives it while the game underneath stands still.
#include "platform/inspect/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/services/AdService.h"

namespace eng {
class Text;
}

class AdvertPanel : public eng::Component, public eng::AdPresenter {
 public:
  eng::Ref<eng::GameObject> panel;        // hidden while no advert is up
  eng::Ref<eng::Text> countdownText;
  eng::Ref<eng::GameObject> closeButton;  // shown once the advert may be closed

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Present(const eng::AdScreen& screen) override;
  void Close();
  static void Reflect(eng::Reflector<AdvertPanel>& r) { r.op("Close", &AdvertPanel::Close); }
};
