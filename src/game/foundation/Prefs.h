#pragma once
// The game's way into the persistent settings store. Every component reads and writes settings
// through these calls; ConstantsManager's Set/Get operations reach the same store.
#include <string>
#include <string_view>

#include "foundation/PrefKeys.h"

namespace eng {
class SettingsStore;
}

namespace Prefs {

// The running engine's store. Without an engine or a store (a bare unit-test fixture) a process-wide
// in-memory store stands in, and that is logged once, so a read or write never fails.
eng::SettingsStore& Store();

int GetInt(std::string_view key, int def = 0);
float GetFloat(std::string_view key, float def = 0.f);
std::string GetString(std::string_view key, std::string_view def = {});
bool HasKey(std::string_view key);
void SetInt(std::string_view key, int value);
void SetFloat(std::string_view key, float value);
void SetString(std::string_view key, std::string_view value);
bool DeleteKey(std::string_view key);
void DeleteAll();

// Typed keys from PrefKeys.h: read with the key's own reader default.
inline int Get(const IntPref& p) { return GetInt(p.key, p.fallback); }
inline float Get(const FloatPref& p) { return GetFloat(p.key, p.fallback); }
inline void Set(const IntPref& p, int value) { SetInt(p.key, value); }
inline void Set(const FloatPref& p, float value) { SetFloat(p.key, value); }

}  // namespace Prefs
