#pragma once
// The encrypted save file: the shop's weapon and camp lists and every quest's status.
//
// File "<base name>.Tovrane" in the engine's data folder: 16 random bytes (the IV, new on every save)
// followed by AES-128-CBC/PKCS#7 of the compact UTF-8 JSON of SaveableData. The key is the UTF-8 of a
// 16-character key text that the scene sets (savedKeyText); a file can be read only with the text it
// was written with.
//
// A save replaces the file atomically, so a failed write keeps the previous save. A file that cannot
// be decrypted or parsed restores nothing, is logged once with the reason, and is kept aside as
// "<file>.damaged-<unixtime>" so the next save does not destroy it. So is a file larger than
// kMaxFileBytes, or one whose shop lists are longer than the scene's catalogue. Anything
// that is not a regular file is refused and left alone. While the settings store cannot save,
// nothing is written either: the file must still match the store the player comes back to.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SaveableData.h"
#include "foundation/Singleton.h"

class SaveAndLoadDataManager : public Singleton<SaveAndLoadDataManager> {
 public:
  static constexpr std::string_view kFileExtension = ".Tovrane";
  // The base name every caller of the game uses.
  static constexpr std::string_view kGameSaveName = "Trailmoor";
  // A real save is a few kilobytes; this leaves room for any catalogue a scene could hold.
  static constexpr std::size_t kMaxFileBytes = 4 * 1024 * 1024;

  // Configuration: set by the scene before the component wakes; must be 16 bytes of UTF-8.
  std::string savedKeyText;
  // The AES key made from savedKeyText when the component wakes (or on SetKeyText).
  std::array<std::uint8_t, 16> savedKey{};

  void Awake() override;
  void OnDestroy() override;
  // Takes a new key text; false (logged) when it is not 16 bytes, which leaves saving and loading off.
  bool SetKeyText(std::string text);
  bool hasKey() const { return hasKey_; }

  // True only when the whole file was written; otherwise the previous file is left as it was.
  bool SaveData(const std::string& _fileName);
  // The same record, sealed now, written by the background writer (same atomic replace) so the
  // frame pays for the copy and the encryption only. Saves that pile up are coalesced to the
  // newest. True when the record was handed over; a write that then fails is logged, keeps the
  // previous file, and is reported again by the next save or load of the file.
  bool SaveDataInBackground(const std::string& _fileName);
  // Waits until a background save of the file has reached the disk.
  void FinishPendingSave(const std::string& _fileName) const;
  // True when the file was read and applied; false when it is missing ("File Not Found ") or damaged.
  bool LoadData(const std::string& _fileName);
  // True when the file existed and was removed; false when it is missing ("File Not Found ").
  bool DeleteData(const std::string& _filename);
  // Removes the temporary files of saves that a kill interrupted; run at start, before any save.
  void RemoveLeftoverTempFiles(const std::string& _fileName);

  // Copy between the record and the scene's managers.
  void FillDataForSave(SaveableData& _saveableData) const;
  void FillDataForGameLoad(const SaveableData& _saveableData);

  static void Reflect(eng::Reflector<SaveAndLoadDataManager>& r) {
    r.field("savedKeyText", &SaveAndLoadDataManager::savedKeyText)
        .op("SaveData", &SaveAndLoadDataManager::SaveData)
        .op("SaveDataInBackground", &SaveAndLoadDataManager::SaveDataInBackground)
        .op("LoadData", &SaveAndLoadDataManager::LoadData)
        .op("DeleteData", &SaveAndLoadDataManager::DeleteData);
  }

 private:
  // Checks that a save may be written and seals the record into `file`; the path, or nullopt (logged).
  std::optional<std::filesystem::path> SealSave(const std::string& _fileName, std::vector<std::uint8_t>& file) const;

  bool hasKey_ = false;
};
