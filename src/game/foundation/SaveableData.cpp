/*
 * Converts a SaveableData record to JSON text and back. Writing goes from the root object to lists
 * to items through the ToJson overloads; reading goes down the same levels through DecodeList and
 * the Decode overloads, which check type, size and sign as they copy. Writing uses an ordered JSON
 * type so that keys keep the order of assignment, while reading finds members by name in whatever
 * order they come. A reading step that fails sets the shared reason string, and that ends the
 * whole parse, so no partial record gets out.
 */
#include "foundation/SaveableData.h"

#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

// The order of these assignments is the order in the file, and the key strings must match those in
// the Decode overload for the same type.
OrderedJson ToJson(const MaintenanceShopItem& i) {
  OrderedJson o;
  o["name"] = i.name;
  o["itemPrice"] = i.itemPrice;
  o["quantity"] = i.quantity;
  o["isBaughted"] = i.isBaughted;
  o["itemIndex"] = i.itemIndex;
  return o;
}

OrderedJson ToJson(const WeaponShopItem& i) {
  OrderedJson o;
  o["name"] = i.name;
  o["itemPrice"] = i.itemPrice;
  o["isBaughted"] = i.isBaughted;
  o["weaponIndex"] = i.weaponIndex;
  return o;
}

OrderedJson ToJson(const CampShopItem& i) {
  OrderedJson o;
  o["name"] = i.name;
  o["itemPrice"] = i.itemPrice;
  o["isBaughted"] = i.isBaughted;
  o["itemIndex"] = i.itemIndex;
  return o;
}

OrderedJson ToJson(const QuestStatus& s) {
  OrderedJson o;
  o["isActive"] = s.isActive;
  o["isStarted"] = s.isStarted;
  o["isCompleted"] = s.isCompleted;
  o["isExpired"] = s.isExpired;
  return o;
}

template <class T>
OrderedJson ListToJson(const std::optional<std::vector<T>>& list) {
  // An absent list and an empty one both become [], so a list absent here reads back as present
  // and empty.
  OrderedJson a = OrderedJson::array();
  if (list) {
    // The ToJson overloads must be declared above this template; one added below it in this
    // unnamed namespace would not be found.
    for (const T& item : *list) a.push_back(ToJson(item));
  }
  return a;
}

// ---- reading: every check names the member it rejects

// The member `key` of object `o`, or null with the reason set.
const Json* Member(const Json& o, const char* key, const std::string& at, std::string& reason) {
  const auto it = o.find(key);
  if (it == o.end()) {
    reason = at + " has no \"" + key + "\"";
    return nullptr;
  }
  // Points into the parsed document, so it is good only while that document lives.
  return &*it;
}

// The type of `out` picks the Read overload, so the record's field type decides which JSON type is
// accepted.
bool Read(const Json& o, const char* key, const std::string& at, std::string& out, std::string& reason) {
  const Json* v = Member(o, key, at, reason);
  if (!v) return false;
  if (!v->is_string()) {
    reason = at + "." + key + " is not a string";
    return false;
  }
  out = v->get_ref<const std::string&>();
  return true;
}

bool Read(const Json& o, const char* key, const std::string& at, int& out, std::string& reason) {
  const Json* v = Member(o, key, at, reason);
  if (!v) return false;
  bool fits = false;
  // The unsigned test comes first because is_number_integer is also true for unsigned values, and
  // one above the int64 range would wrap in the signed branch. So 3000000000 is compared with
  // INT_MAX and refused as out of range, -5 takes the signed branch, and 2.0 is a float and not an
  // integer.
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    fits = u <= static_cast<std::uint64_t>(INT_MAX);
    if (fits) out = static_cast<int>(u);
  } else if (v->is_number_integer()) {
    const auto s = v->get<std::int64_t>();
    fits = s >= INT_MIN && s <= INT_MAX;
    if (fits) out = static_cast<int>(s);
  } else {
    reason = at + "." + key + " is not an integer";
    return false;
  }
  if (!fits) reason = at + "." + key + " is out of range";
  return fits;
}

bool Read(const Json& o, const char* key, const std::string& at, bool& out, std::string& reason) {
  const Json* v = Member(o, key, at, reason);
  if (!v) return false;
  if (!v->is_boolean()) {
    reason = at + "." + key + " is not true or false";
    return false;
  }
  out = v->get<bool>();
  return true;
}

// A save's names come from the scene's catalogue; anything far longer is not one of them.
constexpr std::size_t kMaxNameBytes = 256;

bool Name(const Json& o, const std::string& at, std::string& out, std::string& reason) {
  if (!Read(o, "name", at, out, reason)) return false;
  // The limit counts UTF-8 bytes, not characters: 256 bytes pass, 257 do not.
  if (out.size() <= kMaxNameBytes) return true;
  reason = at + ".name is longer than " + std::to_string(kMaxNameBytes) + " bytes";
  return false;
}

// Prices and indices count from 0: a negative one would pay the player or reach outside a list.
bool NonNegative(const Json& o, const char* key, const std::string& at, int& out, std::string& reason) {
  // `out` already holds the value when the sign check refuses it, so a caller must drop the item
  // on false.
  if (!Read(o, key, at, out, reason)) return false;
  if (out >= 0) return true;
  reason = at + "." + key + " is negative";
  return false;
}

bool IsObject(const Json& j, const std::string& at, std::string& reason) {
  if (j.is_object()) return true;
  reason = at + " is not an object";
  return false;
}

bool Decode(const Json& j, const std::string& at, MaintenanceShopItem& i, std::string& r) {
  // The && chain stops at the first failure, which keeps `reason` on the first bad member.
  // quantity goes through plain Read, so its sign is not checked.
  return IsObject(j, at, r) && Name(j, at, i.name, r) && NonNegative(j, "itemPrice", at, i.itemPrice, r) &&
         Read(j, "quantity", at, i.quantity, r) && Read(j, "isBaughted", at, i.isBaughted, r) &&
         NonNegative(j, "itemIndex", at, i.itemIndex, r);
}

bool Decode(const Json& j, const std::string& at, WeaponShopItem& i, std::string& r) {
  return IsObject(j, at, r) && Name(j, at, i.name, r) && NonNegative(j, "itemPrice", at, i.itemPrice, r) &&
         Read(j, "isBaughted", at, i.isBaughted, r) && NonNegative(j, "weaponIndex", at, i.weaponIndex, r);
}

bool Decode(const Json& j, const std::string& at, CampShopItem& i, std::string& r) {
  return IsObject(j, at, r) && Name(j, at, i.name, r) && NonNegative(j, "itemPrice", at, i.itemPrice, r) &&
         Read(j, "isBaughted", at, i.isBaughted, r) && NonNegative(j, "itemIndex", at, i.itemIndex, r);
}

bool Decode(const Json& j, const std::string& at, QuestStatus& s, std::string& r) {
  return IsObject(j, at, r) && Read(j, "isActive", at, s.isActive, r) && Read(j, "isStarted", at, s.isStarted, r) &&
         Read(j, "isCompleted", at, s.isCompleted, r) && Read(j, "isExpired", at, s.isExpired, r);
}

// A list that is absent stays absent; one that is present must be an array of well-formed items.
template <class T>
bool DecodeList(const Json& root, const char* key, std::optional<std::vector<T>>& out, std::string& reason) {
  // A key whose value is null counts as present and is refused as not an array.
  const auto it = root.find(key);
  if (it == root.end()) return true;
  if (!it->is_array()) {
    reason = std::string(key) + " is not an array";
    return false;
  }
  std::vector<T> items(it->size());
  for (std::size_t n = 0; n < items.size(); ++n) {
    // The item's position goes into the message, giving for example "campItems[0].itemIndex is
    // negative".
    if (!Decode((*it)[n], std::string(key) + "[" + std::to_string(n) + "]", items[n], reason)) return false;
  }
  // Assigned only once every item has passed, so a failure leaves `out` untouched.
  out = std::move(items);
  return true;
}

}  // namespace

std::string SaveableDataToJson(const SaveableData& data) {
  OrderedJson root;
  root["maintenanceItems"] = ListToJson(data.maintenanceItems);
  root["weaponItems"] = ListToJson(data.weaponItems);
  root["campItems"] = ListToJson(data.campItems);
  root["questsStatus"] = ListToJson(data.questsStatus);
  // Indent -1 keeps the text on one line and false leaves non-ASCII characters unescaped. The
  // replace handler matters because the default one throws on invalid UTF-8.
  return root.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
}

std::optional<SaveableData> SaveableDataFromJson(std::string_view text, std::string& reason) {
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  const Json root = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) {
    reason = "the text is not valid JSON";
    return std::nullopt;
  }
  if (!root.is_object()) {
    reason = "the JSON text is not an object";
    return std::nullopt;
  }
  SaveableData data;
  // One bad list rejects the lists decoded before it too. Unknown keys are ignored, and {} gives a
  // record whose empty() is true.
  if (!DecodeList(root, "maintenanceItems", data.maintenanceItems, reason) ||
      !DecodeList(root, "weaponItems", data.weaponItems, reason) ||
      !DecodeList(root, "campItems", data.campItems, reason) ||
      !DecodeList(root, "questsStatus", data.questsStatus, reason)) {
    return std::nullopt;
  }
  return data;
}
