#pragma once
// Whole-file writes that never leave a half-written file behind: readers see either the old
// content or the new one, even if the game is killed or the disk fills up mid-write.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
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

enum class ReadFailure { None, Unreadable, NotARegularFile, TooLarge };

// The whole file, or nullopt with the reason in *error (also logged) and its kind in *failure.
// Only regular files are read (a FIFO would block, a device never end), and at most maxBytes.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path, std::string* error = nullptr,
                                                      std::size_t maxBytes = std::numeric_limits<std::size_t>::max(),
                                                      ReadFailure* failure = nullptr);

// Removes the temporary files that a write of `path` left behind when the process was killed
// ("<name>.tmp-<pid>-<n>"). Call at start, before this process writes `path`. Returns how many went.
int RemoveLeftoverTempFiles(const std::filesystem::path& path);

// Test seam: when set, WriteFileAtomic asks it before each step; a non-zero answer makes that step
// fail with the answer as errno. Unset, it costs one load per step.
enum class AtomicFileStep { Create, Write, Sync, Rename };
using AtomicFileFault = int (*)(AtomicFileStep step);
void SetAtomicFileFaultForTesting(AtomicFileFault fault);

}  // namespace eng
