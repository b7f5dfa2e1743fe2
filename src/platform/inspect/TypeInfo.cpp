#include "platform/inspect/TypeInfo.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>

namespace eng {
namespace {
std::map<std::string, TypeInfo*, std::less<>>& registry() {
  static auto* r = new std::map<std::string, TypeInfo*, std::less<>>();
  return *r;
}
}  // namespace

const FieldInfo* TypeInfo::field(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view name) const {
  for (const auto& o : ops_) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

const RecordField* RecordInfo::field(std::string_view name) const {
  for (const auto& f : fields_) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

std::string RecordInfo::FieldNames() const {
  std::string out;
  for (const auto& f : fields_) out += (out.empty() ? "" : ", ") + f.name;
  return out;
}

void TypeInfo::RemapRefs(Component& c, const HandleRemap& remap) const {
  for (const auto& r : remaps_) r(c, remap);
}

TypeInfo::TypeInfo(std::string name) : name_(std::move(name)) {
  static std::atomic<std::size_t> next{0};
  index_ = next.fetch_add(1, std::memory_order_relaxed);
}

void TypeInfo::Register(TypeInfo* t, std::string qualified) {
  t->qualified_ = std::move(qualified);
  auto& r = registry();
  const bool engineType = t->qualified_.rfind("eng::", 0) == 0;
  auto it = r.find(t->name());
  if (it == r.end()) {
    r.emplace(t->name(), t);
  } else if (!engineType) {
    // A game type takes the short name from the engine type it extends or replaces; that one stays
    // reachable by its qualified name, entered below when it registered.
    it->second = t;
  }
  if (t->qualified_ != t->name()) r.emplace(t->qualified_, t);
}

const TypeInfo* TypeInfo::Find(std::string_view name) {
  auto& r = registry();
  auto it = r.find(name);
  return it == r.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeInfo::All() {
  std::vector<const TypeInfo*> out;
  // A type is listed once, though it may be found under two names.
  for (auto& [n, t] : registry()) {
    if (n == t->qualifiedName()) out.push_back(t);
  }
  return out;
}

std::string DemangledTypeName(const char* mangled, bool keepNamespaces) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : mangled;
  std::free(d);
  if (keepNamespaces) return name;
  // Drop namespaces ("eng::Camera" -> "Camera") but keep template arguments intact.
  const auto lt = name.find('<');
  const auto cut = name.rfind("::", lt == std::string::npos ? std::string::npos : lt);
  if (cut != std::string::npos) name = name.substr(cut + 2);
  return name;
}

}  // namespace eng
