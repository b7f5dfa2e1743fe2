#pragma once
// The folder where the game keeps its settings and saves, and safe access to files inside it.
// File names may come from outside (save slot names, console commands), so path() only accepts
// plain names that cannot reach outside the folder.
#include <filesystem>
#include <optional>
#include <string_view>

namespace eng {

class DataFolder {
 public:
  static constexpr std::string_view kSettingsFileName = "settings.db";

  // $XDG_DATA_HOME/<appName>, else ~/.local/share/<appName>, else a folder <appName> relative to
  // the working directory when there is no home. An appName that is not a plain name is replaced
  // by "Trailmoor" (logged).
  static std::filesystem::path DefaultPath(std::string_view appName = "Trailmoor");

  explicit DataFolder(std::filesystem::path root);

  const std::filesystem::path& root() const { return root_; }
  // root()/fileName, or nullopt (logged) for an empty name, ".", a name containing "..",
  // a path separator ('/' or '\\') or a NUL.
  std::optional<std::filesystem::path> path(std::string_view fileName) const;
  std::filesystem::path settingsPath() const { return root_ / kSettingsFileName; }

  bool Exists(std::string_view fileName) const;
  // False when the name is rejected, the file is absent, or removing fails (logged).
  bool Remove(std::string_view fileName) const;
  // Replaces an existing `to`. False when a name is rejected or renaming fails (logged).
  bool Rename(std::string_view from, std::string_view to) const;
  // Creates the folder and its parents; false (logged) when that fails or a file is in the way.
  bool EnsureExists() const;

  static bool IsPlainFileName(std::string_view fileName);

 private:
  std::filesystem::path root_;
};

}  // namespace eng
