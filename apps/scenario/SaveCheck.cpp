/*
 * Checks a save in stages and reports the first stage that fails: the file exists, can be read, is
 * long enough, decrypts and parses as a record. The state begins as Missing, becomes Damaged once
 * the file is found and turns Ok only after the parse, so each early return only has to fill in
 * the reason.
 */
#include "scenario/SaveCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "foundation/SaveAndLoadDataManager.h"
#include "foundation/SaveableData.h"
#include "platform/crypto/Aes.h"
#include "platform/store/AtomicFile.h"
#include "scenes/GameplayValues.h"

namespace scenario {

std::string SaveCheck::ToString() const {
  switch (state) {
    case State::Ok: return "save: ok " + reason;
    case State::Missing: return "save: missing " + reason;
    case State::Damaged: return "save: damaged: " + reason;
  }
  return "save: ?";
}

SaveCheck CheckGameSave(const std::filesystem::path& dataDir) {
  constexpr std::size_t kIv = 16;
  const std::filesystem::path path = dataDir / (std::string(SaveAndLoadDataManager::kGameSaveName) +
                                                std::string(SaveAndLoadDataManager::kFileExtension));
  SaveCheck out;
  std::error_code ec;
  // With an error code passed in, exists() returns false instead of throwing, so a path that
  // cannot be queried also counts as Missing.
  if (!std::filesystem::exists(path, ec)) {
    out.reason = path.string();
    return out;
  }
  out.state = SaveCheck::State::Damaged;
  std::string error;
  const auto file = eng::ReadFileBytes(path, &error);
  if (!file) {
    out.reason = "cannot read " + path.string() + ": " + error;
    return out;
  }
  // The vector and one cipher block are the least a save can hold. The fixed 16-byte span taken
  // below relies on this check.
  if (file->size() < kIv + eng::crypto::Aes128Cbc::kBlockSize) {
    out.reason = "only " + std::to_string(file->size()) + " bytes";
    return out;
  }
  const std::string keyText = scenes::DefaultGameplayValues().saveKeyText;
  std::array<std::uint8_t, 16> key{};
  // A key text shorter than 16 characters leaves zero bytes at the end; a longer one is cut to its
  // first 16.
  std::copy_n(keyText.begin(), std::min(keyText.size(), key.size()), key.begin());
  const std::span<const std::uint8_t> bytes(*file);
  const auto plain = eng::crypto::Aes128Cbc::Decrypt(key, std::span<const std::uint8_t, 16>(bytes.data(), kIv),
                                                     bytes.subspan(kIv), &error);
  if (!plain) {
    out.reason = error;
    return out;
  }
  std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const auto data = SaveableDataFromJson(text, error);
  if (!data) {
    out.reason = error;
    return out;
  }
  out.state = SaveCheck::State::Ok;
  const auto count = [](const auto& list) { return std::to_string(list ? list->size() : 0); };
  out.reason = "weapons=" + count(data->weaponItems) + " camps=" + count(data->campItems) +
               " quests=" + count(data->questsStatus);
  return out;
}

}  // namespace scenario
