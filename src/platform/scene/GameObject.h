#pragma once
// A node of the scene: name, tag, layer, active state, parent and children in order, a Transform
// and the components attached to it. A GameObject owns its children and its components.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/inspect/TypeInfo.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace eng {

class Engine;

class GameObject final : public Object {
 public:
  // Detached object (a template tree, not in any scene). Live objects come from Engine::CreateObject.
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  std::size_t childCount() const { return children_.size(); }
  GameObject* child(std::size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
  }
  int siblingIndex() const;
  // Moves this object under `newParent` (null: to the scene root), keeping its world placement
  // unless `worldPositionStays` is false. A detached object can only move within its own tree.
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  GameObject& CreateChild(std::string childName);
  // Descendant by a "/"-separated path of names, like "Panel/Text".
  GameObject* FindChild(std::string_view path) const;
  bool IsChildOf(const GameObject& ancestor) const;

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from eng::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c), TypeInfo::Of<T>(), CloneFn<T>(), ExecutionOrderOf<T>());
    return ref;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->isDestroyed()) continue;
      if (T* t = As<T>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->isDestroyed()) continue;
      if (T* t = As<T>(c.get())) out.push_back(t);
    }
    return out;
  }
  // `c` as a T, or null: what dynamic_cast says, remembered per component type, since whether one
  // type is a T never changes and lookups run every frame over objects with many components.
  template <class T>
  static T* As(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
      static std::atomic<std::uint8_t> verdict[kRememberedTypes] = {};  // 0 unknown, 1 a T, 2 not
      const std::size_t i = c->type().index();
      if (i < kRememberedTypes) {
        std::uint8_t v = verdict[i].load(std::memory_order_relaxed);
        if (v == 0) {
          v = dynamic_cast<T*>(c) ? 1 : 2;
          verdict[i].store(v, std::memory_order_relaxed);
        }
        return v == 1 ? static_cast<T*>(c) : nullptr;
      }
    }
    return dynamic_cast<T*>(c);  // interfaces, and types past the table
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && engine_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& ch : children_) {
      if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  Component* GetComponentOfType(const TypeInfo& type) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // The engine whose scene holds this object; null for detached templates.
  Engine* engine() const { return engine_; }
  bool isPersistent() const { return persistent_; }
  bool isDestroyQueued() const { return destroyQueued_; }

 private:
  friend class Engine;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && engine_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (const auto& ch : children_) ch->template CollectInChildren<T>(out, includeInactive);
  }
  static constexpr std::size_t kRememberedTypes = 512;  // the game has about 130 component types
  using CloneFunction = std::unique_ptr<Component> (*)(const Component&);
  template <class T>
  static CloneFunction CloneFn() {
    if constexpr (std::is_copy_constructible_v<T>) {
      return [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    } else {
      return nullptr;
    }
  }
  void Attach(std::unique_ptr<Component> c, const TypeInfo& type, CloneFunction clone, int order);
  void RefreshActive(bool parentActive, std::vector<GameObject*>& changed);

  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_{*this};
  Engine* engine_ = nullptr;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool persistent_ = false;
  bool destroyQueued_ = false;
};

}  // namespace eng

#include "platform/inspect/Reflect.h"
