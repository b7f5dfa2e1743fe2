#pragma once
// Per-type access to the managers of a scene: `LevelManager* lm = Singleton<LevelManager>::Instance();`
//
// The accessor caches a weak reference and searches again only when the cache is empty, its object
// has been destroyed (a scene load destroys every manager) or it belongs to another engine, so a
// manager of an earlier scene load is never returned. Inactive objects are never found. Nothing is
// created here and a second component of the same type is not guarded against: the first active one
// (in creation order) wins.
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

template <class T>
class Singleton : public eng::Component {
 public:
  // The live manager of type T, or null when no active one exists.
  static T* Instance() {
    eng::Engine* engine = eng::Engine::Current();
    T* cached = instance_.get();
    // A cached manager whose object was switched off is not found, as a search would not find it.
    if (cached && cached->gameObject().engine() == engine && cached->gameObject().activeInHierarchy()) return cached;
    cached = engine ? engine->template FindObjectOfType<T>() : nullptr;
    instance_ = cached;
    return cached;
  }

 private:
  static inline eng::Ref<T> instance_;
};
