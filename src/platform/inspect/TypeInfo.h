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
class RecordInfo;

struct FieldInfo {
  std::string name;
  ValueKind kind = ValueKind::None;
  bool isStatic = false;
  std::function<Value(const Component*)> get;
  std::function<bool(Component*, const Value&)> set;  // empty for read-only fields
  // For list fields: element count and element access; empty otherwise.
  std::function<std::size_t(const Component*)> size;
  std::function<Value(const Component*, std::size_t)> at;
  // A record or a list of records (`record` set): element(c, i) is the record at i (0 for a single
  // record); the record's own fields are described by `record`.
  const RecordInfo* record = nullptr;
  std::function<void*(Component*, std::size_t)> element;
};

// A field of a plain record (a struct held in a component's list, or a process-wide object): the
// same shape as FieldInfo, on an untyped pointer to the record.
struct RecordField {
  std::string name;
  ValueKind kind = ValueKind::None;
  std::function<Value(const void*)> get;
  std::function<bool(void*, const Value&)> set;  // empty for read-only fields and for records
  // A nested record or a list of records: as in FieldInfo. `size` is set only for lists.
  const RecordInfo* record = nullptr;
  std::function<std::size_t(const void*)> size;
  std::function<void*(void*, std::size_t)> element;
};

// The fields of a plain struct, registered by a free function `void Reflect(eng::RecordReflector<R>&)`
// next to the struct (found by argument-dependent lookup, so the struct itself is not touched).
class RecordInfo {
 public:
  explicit RecordInfo(std::string name) : name_(std::move(name)) {}
  RecordInfo(const RecordInfo&) = delete;
  RecordInfo& operator=(const RecordInfo&) = delete;

  const std::string& name() const { return name_; }
  const std::vector<RecordField>& fields() const { return fields_; }
  const RecordField* field(std::string_view name) const;
  // "a, b, c": for messages that list what can be named.
  std::string FieldNames() const;

  // Defined in Reflect.h.
  template <class R>
  static const RecordInfo& Of();

 private:
  template <class>
  friend class RecordReflector;
  std::string name_;
  std::vector<RecordField> fields_;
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
  explicit TypeInfo(std::string name);
  TypeInfo(const TypeInfo&) = delete;
  TypeInfo& operator=(const TypeInfo&) = delete;

  const std::string& name() const { return name_; }
  // Dense number of this type, in the order types were first described: for per-type tables.
  std::size_t index() const { return index_; }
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
  std::size_t index_;
  std::vector<FieldInfo> fields_;
  std::vector<OpInfo> ops_;
  std::vector<std::function<void(Component&, const HandleRemap&)>> remaps_;
};

// The type's name without namespaces ("eng::Camera" -> "Camera"); with `keepNamespaces`, as written.
std::string DemangledTypeName(const char* mangled, bool keepNamespaces = false);

}  // namespace eng
