/*
 * Turns member pointers, getters and functions into type-erased callbacks that read, write and
 * call a component through Value. TypeInfo::Of builds one description per type on first use: it
 * runs the type's Reflect on a Reflector, which appends fields, operations and reference remaps,
 * then registers the result. RecordInfo::Of does the same for plain records, without the
 * registering. ValueTraits does the conversions, and a failed one comes back as nullopt, which
 * makes a setter return false and an operation return nullopt. The callbacks cast without a check,
 * so the object passed in must be of the described type.
 */
#pragma once
// Registration of a component's fields and operations, one short line each, next to the class:
//
//   static void Reflect(eng::Reflector<CarController>& r) {
//     r.field("maxspeed", &CarController::maxspeed)
//      .op("StopCar", &CarController::StopCar);
//   }
//
// Supported field types: bool, int, float, double, std::string, glm::vec3, enums (as int),
// Ref<GameObject> and Ref<SomeComponent> (as the object), std::vector of those (read-only lists),
// plain records with a RecordReflector (below) and lists of them (their fields readable and writable).
// Registered references also follow copies of templates to the copied objects.
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/inspect/TypeInfo.h"
#include "platform/scene/GameObject.h"

namespace eng {

// Left undefined on purpose of the specialisations below: registering a field, argument or result
// of a type without one stops the build.
template <class V>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
  static constexpr ValueKind kind = ValueKind::Bool;
  static Value to(bool v) { return v; }
  static std::optional<bool> from(const Value& v) { return AsBool(v); }
};
template <>
struct ValueTraits<int> {
  static constexpr ValueKind kind = ValueKind::Int;
  static Value to(int v) { return v; }
  static std::optional<int> from(const Value& v) { return AsInt(v); }
};
template <>
struct ValueTraits<float> {
  static constexpr ValueKind kind = ValueKind::Float;
  static Value to(float v) { return v; }
  static std::optional<float> from(const Value& v) { return AsFloat(v); }
};
template <>
struct ValueTraits<double> {
  static constexpr ValueKind kind = ValueKind::Float;
  // Value carries a double as a float, so about seven digits survive: 16777217.0 reads back as
  // 16777216.
  static Value to(double v) { return static_cast<float>(v); }
  static std::optional<double> from(const Value& v) {
    auto f = AsFloat(v);
    return f ? std::optional<double>(*f) : std::nullopt;
  }
};
template <>
struct ValueTraits<std::string> {
  static constexpr ValueKind kind = ValueKind::String;
  static Value to(const std::string& v) { return v; }
  static std::optional<std::string> from(const Value& v) { return AsString(v); }
};
template <>
struct ValueTraits<glm::vec3> {
  static constexpr ValueKind kind = ValueKind::Vec3;
  static Value to(const glm::vec3& v) { return v; }
  static std::optional<glm::vec3> from(const Value& v) { return AsVec3(v); }
};
template <>
struct ValueTraits<glm::vec4> {
  static constexpr ValueKind kind = ValueKind::Color;
  static Value to(const glm::vec4& v) { return v; }
  static std::optional<glm::vec4> from(const Value& v) { return AsColor(v); }
};
// Enums travel as their number, so InputSource::Gamepad reads as 3, and writing 3 gives it back.
template <class E>
  requires std::is_enum_v<E>
struct ValueTraits<E> {
  static constexpr ValueKind kind = ValueKind::Int;
  static Value to(E v) { return static_cast<int>(v); }
  static std::optional<E> from(const Value& v) {
    auto i = AsInt(v);
    return i ? std::optional<E>(static_cast<E>(*i)) : std::nullopt;
  }
};
template <class T>
struct ValueTraits<Ref<T>> {
  static constexpr ValueKind kind = ValueKind::Object;
  static Value to(const Ref<T>& r) {
    T* p = r.get();
    // An empty reference becomes monostate, which from() turns back into an empty Ref, so "none"
    // survives a round trip.
    if (!p) return std::monostate{};
    if constexpr (std::is_same_v<T, GameObject>) {
      return ObjectValue{p->handle()};
    } else {
      // A component reference is given as the handle of its game object; from() finds the
      // component again by its type.
      return ObjectValue{p->gameObject().handle()};
    }
  }
  // Tells "clear it" from "refuse it". Monostate, or a handle that resolves to nothing, gives an
  // empty Ref, and the setter stores that. A value of another kind, or an object that lacks the
  // wanted component, gives nullopt, and the field keeps its old reference.
  static std::optional<Ref<T>> from(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return Ref<T>();
    auto* ov = std::get_if<ObjectValue>(&v);
    if (!ov) return std::nullopt;
    auto* go = static_cast<GameObject*>(Object::Resolve(ov->handle));
    if (!go) return Ref<T>();
    if constexpr (std::is_same_v<T, GameObject>) {
      return Ref<T>(go);
    } else {
      T* c = go->GetComponent<T>();
      if (!c) return std::nullopt;
      return Ref<T>(c);
    }
  }
};

// Declared ahead because the concept below names it. The free Reflect is found by
// argument-dependent lookup, so it belongs in the namespace of its record.
template <class R>
class RecordReflector;
// A plain struct with a free `void Reflect(eng::RecordReflector<R>&)` next to it.
template <class R>
concept ReflectedRecord = std::is_class_v<R> && requires(RecordReflector<R>& r) { Reflect(r); };

template <class X>
struct IsStdVector : std::false_type {};
template <class X, class Al>
struct IsStdVector<std::vector<X, Al>> : std::true_type {};
// True for a vector whose elements are reflected records; Reflector::field tests it before the
// general vector case, since such elements have no ValueTraits.
template <class X>
struct IsRecordVector : std::false_type {};
template <class X, class Al>
struct IsRecordVector<std::vector<X, Al>> : std::bool_constant<ReflectedRecord<X>> {};

// Registration of a plain record's fields, for lists of records in components and for
// process-wide objects:
//
//   inline void Reflect(eng::RecordReflector<WeaponShopItem>& r) {
//     r.field("name", &WeaponShopItem::name).field("itemPrice", &WeaponShopItem::itemPrice);
//   }
//
// Fields take the types components do (not references), records that have their own Reflect, and
// lists of those records; other lists read as their length.
template <class R>
class RecordReflector {
 public:
  explicit RecordReflector(RecordInfo& info) : info_(info) {}

  template <class V>
  RecordReflector& field(const char* name, V R::*member) {
    RecordField f;
    f.name = name;
    if constexpr (ReflectedRecord<V>) {
      // A nested record has no single value, so it gets neither get nor set. Callers step into it
      // through element, which ignores the index and returns the member's address inside the
      // owner.
      f.record = &RecordInfo::Of<V>();
      f.element = [member](void* o, std::size_t) -> void* { return &(static_cast<R*>(o)->*member); };
    } else if constexpr (IsStdVector<V>::value) {
      using E = typename V::value_type;
      f.kind = ValueKind::Int;
      f.get = [member](const void* o) -> Value { return static_cast<int>((static_cast<const R*>(o)->*member).size()); };
      f.size = [member](const void* o) { return (static_cast<const R*>(o)->*member).size(); };
      // Only lists of records get element access; a list of ints, say, shows its length and
      // nothing more. No list gets a setter. E must not lead back to R, because RecordInfo::Of
      // would then re-enter its own static initialisation.
      if constexpr (ReflectedRecord<E>) {
        f.record = &RecordInfo::Of<E>();
        f.element = [member](void* o, std::size_t i) -> void* {
          auto& vec = static_cast<R*>(o)->*member;
          // An index past the end gives null. The pointer is into the vector's storage, so it is
          // good only until the vector reallocates.
          return i < vec.size() ? &vec[i] : nullptr;
        };
      }
    } else {
      f.kind = ValueTraits<V>::kind;
      f.get = [member](const void* o) -> Value { return ValueTraits<V>::to(static_cast<const R*>(o)->*member); };
      f.set = [member](void* o, const Value& v) {
        // The conversion comes first, so a value that does not fit leaves the member unchanged.
        auto x = ValueTraits<V>::from(v);
        if (!x) return false;
        static_cast<R*>(o)->*member = std::move(*x);
        return true;
      };
    }
    info_.fields_.push_back(std::move(f));
    return *this;
  }

 private:
  RecordInfo& info_;
};

template <class R>
const RecordInfo& RecordInfo::Of() {
  // One description per record type, built on first use and never freed, so the record pointers
  // that fields keep stay valid. A type without a Reflect gets a description with no fields.
  static RecordInfo* info = [] {
    auto* r = new RecordInfo(DemangledTypeName(typeid(R).name()));
    if constexpr (ReflectedRecord<R>) {
      RecordReflector<R> reflector(*r);
      Reflect(reflector);
    }
    return r;
  }();
  return *info;
}

// The type an argument is stored as while an operation runs: a const std::string& parameter needs
// a std::string of its own to refer to.
template <class V>
struct ArgType {
  using type = std::remove_cvref_t<V>;
};
// A view owns no text, so the converted argument is kept as a std::string and viewed from there.
// It is gone once the call returns, so an operation must copy a view it wants to keep.
template <>
struct ArgType<std::string_view> {
  using type = std::string;
};

template <class T>
class Reflector {
 public:
  explicit Reflector(TypeInfo& t) : t_(t) {}

  // The branches go from special to general: one record, list of records, other list, single
  // value. The order matters, because the general vector test also matches a list of records.
  template <class V>
  Reflector& field(const char* name, V T::*member) {
    FieldInfo f;
    f.name = name;
    if constexpr (ReflectedRecord<V>) {
      f.record = &RecordInfo::Of<V>();
      // A record has no single Value, so reading the field gives monostate and its content is
      // reached through element.
      f.get = [](const Component*) -> Value { return std::monostate{}; };
      f.element = [member](Component* c, std::size_t) -> void* { return &(static_cast<T*>(c)->*member); };
    } else if constexpr (IsRecordVector<V>::value) {
      // A list of records: its length, and each record by index.
      f.kind = ValueKind::Int;
      f.record = &RecordInfo::Of<typename V::value_type>();
      f.size = [member](const Component* c) { return (static_cast<const T*>(c)->*member).size(); };
      // The elements are records, so reading one as a Value gives monostate; element returns the
      // record itself.
      f.at = [](const Component*, std::size_t) -> Value { return std::monostate{}; };
      f.get = [member](const Component* c) -> Value {
        return static_cast<int>((static_cast<const T*>(c)->*member).size());
      };
      f.element = [member](Component* c, std::size_t i) -> void* {
        auto& vec = static_cast<T*>(c)->*member;
        return i < vec.size() ? &vec[i] : nullptr;
      };
    } else if constexpr (IsVector<V>::value) {
      using E = typename V::value_type;
      f.kind = ValueTraits<E>::kind;
      f.size = [member](const Component* c) { return (static_cast<const T*>(c)->*member).size(); };
      f.at = [member](const Component* c, std::size_t i) -> Value {
        const auto& vec = static_cast<const T*>(c)->*member;
        // Reading past the end gives monostate and not an error, so callers that must tell the
        // difference compare with size first.
        if (i >= vec.size()) return std::monostate{};
        return ValueTraits<E>::to(vec[i]);
      };
      f.get = [member](const Component* c) -> Value {
        return static_cast<int>((static_cast<const T*>(c)->*member).size());
      };
      if constexpr (IsRef<E>::value) {
        // Stored on the type, to be run on a component copied from a template: each reference's
        // handle goes through the remap, and the reference is rebound to the handle that comes
        // back. Without this, a copied list would go on pointing at the template's objects.
        t_.remaps_.push_back([member](Component& c, const HandleRemap& remap) {
          for (auto& r : static_cast<T&>(c).*member) r.rebind(remap(r.handle()));
        });
      }
    } else {
      f.kind = ValueTraits<V>::kind;
      f.get = [member](const Component* c) -> Value { return ValueTraits<V>::to(static_cast<const T*>(c)->*member); };
      f.set = [member](Component* c, const Value& v) {
        auto x = ValueTraits<V>::from(v);
        if (!x) return false;
        static_cast<T*>(c)->*member = std::move(*x);
        return true;
      };
      // The single-reference form of the list remap above. Static fields and computed properties
      // add no remap, so a reference exposed only that way does not follow copies.
      if constexpr (IsRef<V>::value) {
        t_.remaps_.push_back([member](Component& c, const HandleRemap& remap) {
          auto& r = static_cast<T&>(c).*member;
          r.rebind(remap(r.handle()));
        });
      }
    }
    t_.fields_.push_back(std::move(f));
    return *this;
  }

  // A static field of the class.
  template <class V>
  Reflector& field(const char* name, V* var) {
    FieldInfo f;
    f.name = name;
    // Get and set use the variable's address and ignore the component argument, so a write changes
    // the value for the whole class.
    f.isStatic = true;
    f.kind = ValueTraits<V>::kind;
    f.get = [var](const Component*) -> Value { return ValueTraits<V>::to(*var); };
    f.set = [var](Component*, const Value& v) {
      auto x = ValueTraits<V>::from(v);
      if (!x) return false;
      *var = std::move(*x);
      return true;
    };
    t_.fields_.push_back(std::move(f));
    return *this;
  }

  // A computed field: getter `V(const T&)`, setter `void(T&, V)` or nullptr for read-only.
  template <class G, class S = std::nullptr_t>
  Reflector& property(const char* name, G getter, S setter = nullptr) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
    FieldInfo f;
    f.name = name;
    f.kind = ValueTraits<V>::kind;
    f.get = [getter](const Component* c) -> Value { return ValueTraits<V>::to(getter(*static_cast<const T*>(c))); };
    // Without a setter, set stays empty, which is what marks the property read-only; "held" of
    // TouchButton is registered this way.
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.set = [setter](Component* c, const Value& v) {
        auto x = ValueTraits<V>::from(v);
        if (!x) return false;
        setter(*static_cast<T*>(c), std::move(*x));
        return true;
      };
    }
    t_.fields_.push_back(std::move(f));
    return *this;
  }

  // Includes the fields and operations of a base component class that has its own Reflect.
  template <class B>
  Reflector& base() {
    static_assert(std::is_base_of_v<B, T>);
    // The second reflector writes into the same TypeInfo, so the base's entries land in T's lists
    // at the point of this call. Their callbacks cast to B, which holds for each T because of the
    // assertion above.
    Reflector<B> rb(t_);
    B::Reflect(rb);
    return *this;
  }

  template <class R, class... A>
  Reflector& op(const char* name, R (T::*fn)(A...)) {
    // R and the argument types are passed explicitly, as the generic lambda hides them from
    // deduction; the lambda's own type is deduced.
    return addOp<R, A...>(name, false, [fn](Component* c, auto&&... a) { return (static_cast<T*>(c)->*fn)(a...); });
  }
  template <class R, class... A>
  Reflector& op(const char* name, R (T::*fn)(A...) const) {
    return addOp<R, A...>(name, false, [fn](Component* c, auto&&... a) { return (static_cast<const T*>(c)->*fn)(a...); });
  }
  // A static function or a free one: the component argument is ignored.
  template <class R, class... A>
  Reflector& op(const char* name, R (*fn)(A...)) {
    return addOp<R, A...>(name, true, [fn](Component*, auto&&... a) { return fn(a...); });
  }

 private:
  template <class>
  friend class Reflector;
  template <class X>
  struct IsVector : std::false_type {};
  template <class X, class Al>
  struct IsVector<std::vector<X, Al>> : std::true_type {};
  template <class X>
  struct IsRef : std::false_type {};
  template <class X>
  struct IsRef<Ref<X>> : std::true_type {};

  template <class R, class... A, class F>
  Reflector& addOp(const char* name, bool isStatic, F invoke) {
    OpInfo o;
    o.name = name;
    o.isStatic = isStatic;
    // One kind per parameter, in order, so a caller can see what to pass; an operation without
    // parameters gets an empty list.
    o.params = {ValueTraits<typename ArgType<A>::type>::kind...};
    o.call = [invoke](Component* c, std::span<const Value> args) -> std::optional<Value> {
      // The count must match before callWith runs, because it indexes args by position without
      // checking.
      if (args.size() != sizeof...(A)) return std::nullopt;
      return callWith<R, A...>(invoke, c, args, std::index_sequence_for<A...>{});
    };
    t_.ops_.push_back(std::move(o));
    return *this;
  }

  // Converts the arguments, calls the function and wraps its result. The index sequence pairs each
  // parameter type with its position in args.
  template <class R, class... A, class F, std::size_t... I>
  static std::optional<Value> callWith(F& invoke, Component* c, [[maybe_unused]] std::span<const Value> args,
                                       std::index_sequence<I...>) {
    // The converted values live in this tuple for the length of the call. A reference parameter
    // binds to the copy here, so what the function writes through it does not reach the caller.
    std::tuple<std::optional<typename ArgType<A>::type>...> conv{
        ValueTraits<typename ArgType<A>::type>::from(args[I])...};
    // All arguments are converted before this test, so if the second of two does not fit, the
    // function is not run at all.
    if (!(std::get<I>(conv).has_value() && ...)) return std::nullopt;
    if constexpr (std::is_void_v<R>) {
      invoke(c, *std::get<I>(conv)...);
      // A void function still returns a filled optional, which tells "ran, no result" from the
      // nullopt of a refused call.
      return Value{};
    } else {
      return ValueTraits<std::remove_cvref_t<R>>::to(invoke(c, *std::get<I>(conv)...));
    }
  }

  TypeInfo& t_;
};

template <class T>
const TypeInfo& TypeInfo::Of() {
  static TypeInfo* info = [] {
    auto* t = new TypeInfo(DemangledTypeName(typeid(T).name()));
    // A Reflect inherited from a base takes that base's Reflector and does not match here, so a
    // derived class needs its own and pulls the inherited entries in with base<B>(). Without one,
    // the type is still registered, with no fields.
    if constexpr (requires(Reflector<T>& r) { T::Reflect(r); }) {
      Reflector<T> r(*t);
      T::Reflect(r);
    }
    // Registered last, when Reflect has filled the lists, so a lookup does not find a half-built
    // description.
    Register(t, DemangledTypeName(typeid(T).name(), true));
    return t;
  }();
  return *info;
}

}  // namespace eng
