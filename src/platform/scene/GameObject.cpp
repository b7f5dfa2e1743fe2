/*
 * Implements the tree operations of a scene node: switching it on or off, moving it, finding
 * children and attaching components. A node with an engine hands activation, child creation and
 * root ownership to it, while a node of a detached tree does that work on its own. Each node keeps
 * its own active flag beside a cached state that also depends on its ancestors, so both activation
 * and reparenting end by bringing that cache up to date.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace eng {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  // Children and components go with their owner; components first, as they may reach children.
  components_.clear();
  children_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (engine_) {
    engine_->OnActiveChanged(*this);
  } else {
    std::vector<GameObject*> changed;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true, changed);
  }
}

// The cached state is true only if the node's own flag and its parent's state both are, so an
// active child under an inactive parent gets false. Flipped nodes join the list parents first.
void GameObject::RefreshActive(bool parentActive, std::vector<GameObject*>& changed) {
  const bool now = parentActive && activeSelf_;
  if (now != activeInHierarchy_) {
    activeInHierarchy_ = now;
    changed.push_back(this);
  }
  for (auto& c : children_) c->RefreshActive(now, changed);
}

int GameObject::siblingIndex() const {
  if (!parent_) return 0;
  for (std::size_t i = 0; i < parent_->children_.size(); ++i) {
    if (parent_->children_[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

// The walk starts at the parent, so an object does not count as its own child; SetParent tests
// that case separately.
bool GameObject::IsChildOf(const GameObject& ancestor) const {
  for (const GameObject* p = parent_; p; p = p->parent_) {
    if (p == &ancestor) return true;
  }
  return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  if (newParent == this || (newParent && newParent->IsChildOf(*this))) {
    log::Error("SetParent: '" + name + "' cannot become a child of itself or of its own child");
    return;
  }
  if (newParent && newParent->engine_ != engine_) {
    log::Error("SetParent: '" + name + "' and '" + newParent->name + "' are not in the same scene");
    return;
  }
  // Read before the links change, because the world placement depends on the old parent.
  const glm::vec3 worldPos = transform_.position();
  const glm::quat worldRot = transform_.rotation();
  const glm::vec3 worldScale = transform_.lossyScale();

  // Holds ownership between the two lists; without it, erasing the entry would delete this object.
  std::unique_ptr<GameObject> self;
  if (parent_) {
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& p) { return p.get() == this; });
    self = std::move(*it);
    siblings.erase(it);
  } else if (engine_) {
    self = engine_->ReleaseRoot(*this);
  } else {
    log::Error("SetParent: the root of a detached tree cannot be moved");
    return;
  }
  parent_ = newParent;
  if (newParent) {
    newParent->children_.push_back(std::move(self));
  } else {
    engine_->AdoptRoot(std::move(self));
  }
  transform_.ParentChanged();
  if (worldPositionStays) {
    transform_.SetRotation(worldRot);
    transform_.SetPosition(worldPos);
    // World scale 2 under a parent of scale 4 becomes local 0.5; the floor prevents division by
    // zero.
    const glm::vec3 ps = newParent ? newParent->transform_.lossyScale() : glm::vec3(1.f);
    transform_.SetLocalScale(worldScale / glm::max(ps, glm::vec3(1e-6f)));
  }
  if (engine_) {
    engine_->OnActiveChanged(*this);
  } else {
    std::vector<GameObject*> changed;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true, changed);
  }
}

GameObject& GameObject::CreateChild(std::string childName) {
  if (engine_) return engine_->CreateObject(std::move(childName), this);
  auto child = std::make_unique<GameObject>(std::move(childName));
  child->parent_ = this;
  child->activeInHierarchy_ = activeInHierarchy_;
  GameObject& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

// "Panel/Text" takes the first child named Panel, then its first child named Text, without trying
// a second Panel if that fails. An empty path returns this object.
GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& c : cur->children_) {
      if (c->name == part) {
        next = c.get();
        break;
      }
    }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

Component* GameObject::GetComponentOfType(const TypeInfo& type) const {
  for (const auto& c : components_) {
    // Compares type addresses, so a derived component does not match its base type here.
    if (!c->isDestroyed() && &c->type() == &type) return c.get();
  }
  return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type, CloneFunction clone, int order) {
  // These fields are filled in before the engine hears of the component.
  c->owner_ = this;
  c->type_ = &type;
  c->clone_ = clone;
  c->order_ = order;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (engine_) engine_->OnComponentAdded(ref);
}

}  // namespace eng
