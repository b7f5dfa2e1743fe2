/*
 * Turns the can in the player's hand back into a world item. DropPickedObject copies the template
 * at the held model's place, hands over the quantity and pushes the copy away with a random
 * tumble. It may also enter the copy in the shared drop list that Pickable removes from. At the
 * end it clears the hand state in LevelManager and hides the held model, undoing what Pickable set
 * when the can was taken.
 */
#include "survival/PickupObjectBehaviour.h"

#include "foundation/ReferenceManager.h"
#include "foundation/UIManager.h"
#include "frontend/SoundManager.h"
#include "gameplay/LevelManager.h"
#include "platform/character/FirstPersonController.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Engine.h"
#include "stations/StationLinks.h"
#include "survival/Pickable.h"
#include "world/RoadGenerator.h"

void PickupObjectBehaviour::OnEnable() {
  // The player is looked up once and kept. If the lookup found nothing, the next enable tries
  // again.
  if (playerObj) return;
  if (ReferenceManager* refs = ReferenceManager::Instance()) playerObj = refs->FpsPlayer;
}

float PickupObjectBehaviour::ThrowStrength() const {
  eng::GameObject* player = playerObj.get();
  auto* fps = player ? player->GetComponent<eng::FirstPersonController>() : nullptr;
  // A missing player or controller counts as not walking and gives the weaker throw.
  return fps && fps->moveInput.y > 0.f ? 4.f : 2.f;
}

void PickupObjectBehaviour::DropPickedObject() {
  const float strength = ThrowStrength();
  eng::Engine* engine = gameObject().engine();
  ReferenceManager* refs = ReferenceManager::Instance();
  if (eng::GameObject* tmpl = dropableObj.get(); tmpl && engine) {
    eng::GameObject& item = engine->Instantiate(*tmpl, transform().position(), transform().rotation());
    // The copy is switched on explicitly, so the template itself may stay inactive in the scene.
    item.SetActive(true);
    // Thrown items lie in the player's own chunk and go with it when it is laid down again ahead
    // (the first chunk under the road's root is the one behind the player, which goes next).
    RoadGenerator* road = RoadGenerator::Instance();
    if (eng::GameObject* chunk = road ? road->PlayerChunk() : nullptr) item.SetParent(chunk, true);
    Pickable* pickable = item.GetComponent<Pickable>();
    if (pickable) {
      pickable->quantity = quantity;
      // The can is leaving the hand, so the car's corks lit at pickup stop glowing.
      pickable->RemoveGlowingEffect();
    } else {
      eng::log::Error("PickupObjectBehaviour: the thrown item " + item.name + " has no Pickable");
    }
    if (auto* body = item.GetComponent<eng::Rigidbody>()) {
      eng::GameObject* player = playerObj.get();
      // The throw follows the player's facing, and the held model's own forward serves only when
      // there is no player.
      const glm::vec3 forward = player ? player->transform().forward() : transform().forward();
      body->AddForce(forward * strength, eng::ForceMode::Impulse);
      const auto sign = [] { return eng::Random::Range(0, 2) == 0 ? 7.f : -7.f; };
      // The sign is drawn separately for each axis, so the up and right spins vary independently.
      body->AddTorque(item.transform().up() * sign(), eng::ForceMode::Impulse);
      body->AddTorque(item.transform().right() * sign(), eng::ForceMode::Impulse);
    }
    if (refs && pickable) {
      // Listed before the first entry of another kind; an empty list or one of only this kind
      // leaves it unlisted.
      auto& list = refs->dropObjects;
      for (std::size_t i = 0; i < list.size(); ++i) {
        eng::GameObject* go = list[i].get();
        auto* other = go ? go->GetComponent<Pickable>() : nullptr;
        if (other && other->pickableIndex != pickable->pickableIndex) {
          // The new entry goes to the end of the list. For kinds 1, 1, 0 and a thrown 1, the third
          // entry triggers it. The break keeps it to one entry: with kinds 0, 2 a thrown 1 would
          // otherwise be added twice.
          list.emplace_back(&item);
          break;
        }
      }
    }
  } else {
    eng::log::Error("PickupObjectBehaviour " + gameObject().name + ": no world item to throw");
  }
  if (SoundManager* s = SoundManager::Instance()) {
    if (eng::AudioSource* drop = s->bottleDropSound.get()) drop->Play();
  }
  if (UIManager* ui = UIManager::Instance()) {
    stations::SetShown(ui->ThrowButton, false);
    stations::SetShown(ui->instructionPanel, false);
  }
  if (LevelManager* level = LevelManager::Instance()) {
    level->isHandNotEmpty = false;
    // No held model has index -1, and TakeIntoHand rejects negative indexes.
    level->currentPickUpID = -1;
  }
  gameObject().SetActive(false);
}
