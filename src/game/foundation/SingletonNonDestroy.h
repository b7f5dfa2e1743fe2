#pragma once
// Base of a component that must outlive scene loads and exist once per process. When its object
// starts, a second copy (one arriving with a later scene load) destroys its own object; the first
// one records itself and moves its object to every next scene. A derived class that overrides Start
// must call SingletonNonDestroy<T>::Start() first and stop when its object is being destroyed.
#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

template <class T>
class SingletonNonDestroy : public eng::Component {
 public:
  static inline eng::Ref<T> instance;

  void Start() override {
    eng::Engine* engine = gameObject().engine();
    if (!engine) return;
    T* live = instance.get();
    if (live && live != static_cast<T*>(this)) {
      engine->Destroy(gameObject());
      return;
    }
    instance = engine->template FindObjectOfType<T>();
    engine->DontDestroyOnLoad(gameObject());
  }
};
