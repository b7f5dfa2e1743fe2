#pragma once
// Whole-file writes that never leave a half-written file behind: readers see either the old
// content or the new one, even if the game is killed or the disk fills up mid-write.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// Writes bytes to a temporary file next to `path`, syncs it, renames it over `path` and syncs the
// folder. On failure the temporary file is removed, the old file is left as it was, the reason
// (with the system's error text) goes to *error when given, and it is logged.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                     std::string* error = nullptr);

// The whole file, or nullopt with the reason in *error (also logged).
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace eng
