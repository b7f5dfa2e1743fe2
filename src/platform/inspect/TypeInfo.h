#pragma once
// Run-time description of component types: their name, the fields and operations they expose to
// the scenario runner and the console, and the references that follow copies of templates.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/inspect/Value.h"

namespace eng {

class Component;

struct FieldInfo {
  std::string name;
  ValueKind kind = ValueKind::None;
  bool isStatic = false;
  std::function<Value(const Component*)> get;
  std::function<bool(Component*, const Value&)> set;  // empty for read-only fields
  // For list fields: element count and element access; empty otherwise.
  std::function<std::size_t(const Component*)> size;
  std::function<Value(const Component*, std::size_t)> at;
};

struct OpInfo {
  std::string name;
  std::vector<ValueKind> params;
  bool isStatic = false;
  // Returns the result (None for void), or nullopt when an argument does not convert.
  std::function<std::optional<Value>(Component*, std::span<const Value>)> call;
};

using HandleRemap = std::function<ObjectHandle(ObjectHandle)>;

class TypeInfo {
 public:
  explicit TypeInfo(std::string name) : name_(std::move(name)) {}
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& name() const { return name_; }
  // With namespaces: "eng::DriveButton". A game type and an engine type may share a short name; the
  // game's is found by it and the engine's by this one.
  const std::string& qualifiedName() const { return qualified_.empty() ? name_ : qualified_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  const std::vector<OpInfo>& ops() const { return ops_; }
  const FieldInfo* field(std::string_view name) const;
  const OpInfo* op(std::string_view name) const;
  // Rebinds every registered reference of `c` through `remap` (used on copies of templates).
  void RemapRefs(Component& c, const HandleRemap& remap) const;

  // Defined in Reflect.h; the first call registers the type and runs its `Reflect`, if any.
  template <class T>
  static const TypeInfo& Of();
  static const TypeInfo* Find(std::string_view name);
  static std::vector<const TypeInfo*> All();

 private:
  template <class T>
  friend class Reflector;
  static void Register(TypeInfo* t, std::string qualified);
  std::string name_;
  std::string qualified_;
  std::vector<FieldInfo> fields_;
  std::vector<OpInfo> ops_;
  std::vector<std::function<void(Component&, const HandleRemap&)>> remaps_;
};

// The type's name without namespaces ("eng::Camera" -> "Camera"); with `keepNamespaces`, as written.
std::string DemangledTypeName(const char* mangled, bool keepNamespaces = false);

}  // namespace eng
