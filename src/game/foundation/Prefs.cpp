/*
 * Forwards each settings call to whichever store Store() finds at that moment. No reference is
 * kept between calls, so they follow a change of the current engine or of its store.
 */
#include "foundation/Prefs.h"

#include <memory>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/store/SettingsStore.h"

namespace Prefs {

eng::SettingsStore& Store() {
  if (eng::Engine* e = eng::Engine::Current()) {
    if (eng::SettingsStore* s = e->settings()) return *s;
  }
  // Built on the first call that finds no store, which is why the error is logged once. Later
  // calls without a store share this instance; nothing here copies its values to a store attached
  // afterwards.
  static const std::unique_ptr<eng::SettingsStore> fallback = [] {
    eng::log::Error("settings: no settings store is attached to the engine; using an in-memory store that is not kept");
    return eng::SettingsStore::InMemory();
  }();
  return *fallback;
}

int GetInt(std::string_view key, int def) { return Store().GetInt(key, def); }
float GetFloat(std::string_view key, float def) { return Store().GetFloat(key, def); }
std::string GetString(std::string_view key, std::string_view def) { return Store().GetString(key, def); }
bool HasKey(std::string_view key) { return Store().HasKey(key); }
void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool DeleteKey(std::string_view key) { return Store().DeleteKey(key); }
void DeleteAll() { Store().DeleteAll(); }

}  // namespace Prefs
