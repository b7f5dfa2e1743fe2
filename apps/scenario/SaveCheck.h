#pragma once
// Reads the game's save file the way the loader does (vector, AES-128-CBC, JSON record) without
// changing anything in the data folder, for tools that check a save from outside the game: the
// crash-loop bench asks after every kill whether the save still opens.
#include <filesystem>
#include <string>

namespace scenario {

struct SaveCheck {
  enum class State { Ok, Missing, Damaged };
  State state = State::Missing;
  std::string reason;  // Damaged: why; Ok: what the record holds
  // "save: ok ...", "save: missing ..." or "save: damaged: ..."
  std::string ToString() const;
};

// The save of the gameplay scene (its file name and key text) in `dataDir`.
SaveCheck CheckGameSave(const std::filesystem::path& dataDir);

}  // namespace scenario
