/*
 * Draws the advert state the service hands it and passes the close request back. The panel is
 * registered as presenter while enabled, and Close only asks the service, so the panel stays up
 * until a Present with visible false.
 */
#include "services/AdvertPanel.h"

#include <string>

#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

namespace {
eng::AdService* Service(eng::Component& c) {
  eng::Engine* e = c.gameObject().engine();
  return e ? &eng::AdService::Of(*e) : nullptr;
}
}  // namespace

void AdvertPanel::OnEnable() {
  if (eng::AdService* ads = Service(*this)) ads->SetPresenter(this);
}

void AdvertPanel::OnDisable() {
  if (eng::AdService* ads = Service(*this)) ads->RemovePresenter(this);
}

void AdvertPanel::OnDestroy() { OnDisable(); }

void AdvertPanel::Present(const eng::AdScreen& screen) {
  if (eng::GameObject* p = panel.get()) p->SetActive(screen.visible);
  if (!screen.visible) return;
  // While closing is not allowed, 5 seconds left reads "5"; afterwards a rewarded advert reads
  // "Reward earned" and other kinds show no text.
  if (eng::Text* t = countdownText.get()) {
    t->text = screen.canClose ? std::string(screen.kind == eng::AdKind::Rewarded ? "Reward earned" : "")
                              : std::to_string(screen.secondsLeft);
  }
  if (eng::GameObject* c = closeButton.get()) c->SetActive(screen.canClose);
}

void AdvertPanel::Close() {
  if (eng::AdService* ads = Service(*this)) ads->CloseShown();
}
