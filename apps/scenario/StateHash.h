#pragma once
// A fingerprint of where a run ended: the settings and every object's name and world placement.
// Two runs of the same scenario with the same seed must end with the same fingerprint.
#include <cstdint>
#include <string>

namespace eng {
class Engine;
class SettingsStore;
}  // namespace eng

namespace scenario {

std::uint64_t StateHash(const eng::Engine& engine, const eng::SettingsStore& settings);
// Sixteen lower-case hex digits.
std::string HashText(std::uint64_t hash);

}  // namespace scenario
