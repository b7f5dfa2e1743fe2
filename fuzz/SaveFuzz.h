#pragma once
// What the save-file fuzzer does with one input, shared by the libFuzzer target (save_fuzz.cpp) and
// the corpus replay in the normal test suite, so both run exactly the same checks.
//
// Every input is tried three ways:
//   1. as the JSON text of a save record (SaveableDataFromJson);
//   2. as a whole save file in the data folder, loaded by SaveAndLoadDataManager::LoadData;
//   3. as a JSON text sealed with the game's key into a file, then loaded: the way a well-formed
//      cipher reaches the parser.
// A check that does not hold is reported through Violation(); crashes, hangs and runaway memory are
// the fuzzer's (or the sanitizers') to find.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace savefuzz {

// Called with a description of a broken rule; the fuzzer aborts, the replay test records a failure.
using ViolationHandler = std::function<void(const std::string&)>;
void SetViolationHandler(ViolationHandler handler);

// What became of one input, for a replay that knows what its seeds should do.
struct Outcome {
  bool textParses = false;   // 1: the reader took it as a record
  bool fileLoads = false;    // 2: the loader took it as a file
  bool sealedLoads = false;  // 3: the loader took it sealed with the game's key
};
Outcome RunOne(std::span<const std::uint8_t> input);

// A save file as the game writes it: vector + AES-128-CBC of `plain` under the scene's key.
std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> plain, std::uint8_t ivSeed = 1);

}  // namespace savefuzz
