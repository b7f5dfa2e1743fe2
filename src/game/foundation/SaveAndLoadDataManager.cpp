#include "foundation/SaveAndLoadDataManager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <span>
#include <vector>

#include "economy/ShopManager.h"
#include "platform/crypto/Aes.h"
#include "platform/log/Log.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/DataFolder.h"
#include "platform/store/SettingsStore.h"
#include "foundation/Prefs.h"
#include "quests/QuestsManager.h"

namespace {

using eng::crypto::Aes128Cbc;
using Bytes = std::vector<std::uint8_t>;
using Block = std::span<const std::uint8_t, 16>;

constexpr std::size_t kIvSize = 16;

std::string FileNameOf(std::string_view baseName) {
  return std::string(baseName) + std::string(SaveAndLoadDataManager::kFileExtension);
}

const eng::DataFolder* FolderOf(const eng::Component& c, const char* op) {
  eng::Engine* e = c.gameObject().engine();
  if (!e) e = eng::Engine::Current();
  const eng::DataFolder* folder = e ? e->dataFolder() : nullptr;
  if (!folder) eng::log::Error(std::string("SaveAndLoadDataManager.") + op + ": the engine has no data folder");
  return folder;
}

void FileNotFound(const std::string& fileName) { eng::log::Error("File Not Found " + fileName); }

// The reason comes back to the caller, who logs the one line a damaged save costs.
std::optional<Bytes> DecryptSave(const std::array<std::uint8_t, 16>& key, Block iv, std::span<const std::uint8_t> cipher,
                                 std::string& reason) {
  if (cipher.empty()) {
    reason = "there is nothing after the 16-byte header";
    return std::nullopt;
  }
  if (cipher.size() % Aes128Cbc::kBlockSize != 0) {
    reason = "it is truncated (" + std::to_string(cipher.size()) +
             " bytes after the header, not a whole number of 16-byte blocks)";
    return std::nullopt;
  }
  return Aes128Cbc::Decrypt(key, iv, cipher, &reason);
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  return text;
}

// Moves a file that cannot be read out of the way of the next save, and logs the one line of the
// failure. Returns the name it was kept under, or empty when it could not be moved.
std::string KeepDamagedFileAside(const eng::DataFolder& folder, const std::string& fileName, const std::string& reason) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string stem = fileName + ".damaged-" + std::to_string(now);
  std::string aside = stem;
  for (int n = 1; folder.Exists(aside); ++n) aside = stem + "-" + std::to_string(n);
  const bool kept = folder.Rename(fileName, aside);
  eng::log::Error("save file '" + fileName + "' cannot be read: " + reason + "; nothing was restored" +
                  (kept ? ", the file is kept as '" + aside + "'" : ""));
  return kept ? aside : std::string();
}

// A shop list longer than the scene's catalogue cannot come from a save of this scene, and saving
// it again would carry the damage forward. (Extra quest statuses have no quest and are dropped.)
bool FitsTheScene(const SaveableData& data, std::string& reason) {
  const ShopManager* shop = ShopManager::Instance();
  if (!shop) return true;
  const auto fits = [&reason](const auto& saved, std::size_t sceneSize, const char* what) {
    if (!saved || saved->size() <= sceneSize) return true;
    reason = std::string(what) + " holds " + std::to_string(saved->size()) + " items, the scene's catalogue only " +
             std::to_string(sceneSize);
    return false;
  };
  return fits(data.weaponItems, shop->weaponItems.size(), "weaponItems") &&
         fits(data.campItems, shop->campItems.size(), "campItems");
}

}  // namespace

void SaveAndLoadDataManager::Awake() { SetKeyText(savedKeyText); }

bool SaveAndLoadDataManager::SetKeyText(std::string text) {
  hasKey_ = text.size() == savedKey.size();
  if (hasKey_) {
    std::copy(text.begin(), text.end(), savedKey.begin());
  } else {
    savedKey.fill(0);
    eng::log::Error("SaveAndLoadDataManager: the key text must be 16 bytes of UTF-8, not " +
                    std::to_string(text.size()) + "; the save file is neither read nor written");
  }
  savedKeyText = std::move(text);
  return hasKey_;
}

std::optional<std::filesystem::path> SaveAndLoadDataManager::SealSave(const std::string& _fileName,
                                                                     std::vector<std::uint8_t>& file) const {
  const eng::DataFolder* folder = FolderOf(*this, "SaveData");
  if (!folder) return std::nullopt;
  const std::string fileName = FileNameOf(_fileName);
  auto path = folder->path(fileName);
  if (!path) return std::nullopt;
  if (!hasKey_) {
    eng::log::Error("SaveAndLoadDataManager: no valid key; '" + fileName + "' was not written");
    return std::nullopt;
  }
  // A save next to settings that are not kept would not match them when the player comes back.
  if (const eng::SettingsStore& store = Prefs::Store(); !store.saving()) {
    eng::log::Error("SaveAndLoadDataManager: progress cannot be saved (" + store.unavailableReason() + "); '" +
                    fileName + "' was not written");
    return std::nullopt;
  }

  // Without the managers the record would hold empty lists and wipe the player's save.
  if (!ShopManager::Instance() || !QuestsManager::Instance()) {
    eng::log::Error("SaveAndLoadDataManager: the scene has no ShopManager or QuestsManager; '" + fileName +
                    "' was not written");
    return std::nullopt;
  }
  SaveableData data;
  FillDataForSave(data);
  const std::string json = SaveableDataToJson(data);
  file = eng::crypto::RandomBytes(kIvSize);
  if (file.size() != kIvSize) return std::nullopt;  // logged by the random source
  const auto plain = std::span(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
  const Bytes cipher = Aes128Cbc::Encrypt(savedKey, Block(file.data(), kIvSize), plain);
  if (cipher.empty()) return std::nullopt;  // logged by the cipher
  file.insert(file.end(), cipher.begin(), cipher.end());
  return path;
}

bool SaveAndLoadDataManager::SaveData(const std::string& _fileName) {
  try {
    Bytes file;
    const auto path = SealSave(_fileName, file);
    if (!path) return false;
    // Through the shared writer, behind any background save of the same file, so the newest
    // record is the one that stays.
    eng::AtomicFileWriter& writer = eng::AtomicFileWriter::Shared();
    writer.Submit(*path, std::move(file));
    std::string error;
    if (!writer.Flush(*path, &error)) {
      eng::log::Error("SaveAndLoadDataManager: '" + FileNameOf(_fileName) + "' was not saved; the previous save is kept");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    eng::log::Error(std::string("SaveAndLoadDataManager.SaveData failed: ") + e.what());
    return false;
  }
}

bool SaveAndLoadDataManager::SaveDataInBackground(const std::string& _fileName) {
  try {
    Bytes file;
    const auto path = SealSave(_fileName, file);
    if (!path) return false;
    eng::AtomicFileWriter& writer = eng::AtomicFileWriter::Shared();
    // A write of this file that failed since the last look is reported now, without waiting for
    // one in progress; the new record replaces it either way (the writer logged the reason).
    if (std::string error; writer.TakeFailure(*path, &error)) {
      eng::log::Error("SaveAndLoadDataManager: an earlier save of '" + FileNameOf(_fileName) +
                      "' was not written; this one replaces it");
    }
    writer.Submit(*path, std::move(file));
    // A writer working inline has written already, and its answer is known now.
    if (!writer.background() && writer.TakeFailure(*path)) {
      eng::log::Error("SaveAndLoadDataManager: '" + FileNameOf(_fileName) + "' was not saved; the previous save is kept");
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    eng::log::Error(std::string("SaveAndLoadDataManager.SaveDataInBackground failed: ") + e.what());
    return false;
  }
}

void SaveAndLoadDataManager::FinishPendingSave(const std::string& _fileName) const {
  const eng::DataFolder* folder = FolderOf(*this, "FinishPendingSave");
  if (!folder) return;
  if (const auto path = folder->path(FileNameOf(_fileName))) {
    if (std::string error; !eng::AtomicFileWriter::Shared().Flush(*path, &error)) {
      eng::log::Error("SaveAndLoadDataManager: the last save of '" + FileNameOf(_fileName) +
                      "' was not written; the previous save is kept");
    }
  }
}

void SaveAndLoadDataManager::OnDestroy() {
  // The scene is going (a scene load or the exit): what the last frames saved reaches the disk first.
  eng::AtomicFileWriter::Shared().FlushAll();
}

bool SaveAndLoadDataManager::LoadData(const std::string& _fileName) {
  try {
    FinishPendingSave(_fileName);  // reads what the last save wrote, not the one before it
    const eng::DataFolder* folder = FolderOf(*this, "LoadData");
    if (!folder) return false;
    const std::string fileName = FileNameOf(_fileName);
    const auto path = folder->path(fileName);
    if (!path) return false;
    if (!folder->Exists(fileName)) {
      FileNotFound(fileName);
      return false;
    }
    if (!hasKey_) {
      eng::log::Error("SaveAndLoadDataManager: no valid key; '" + fileName + "' was not read");
      return false;
    }
    // A file that cannot be read now may be readable later, so it stays where it is; so does
    // anything that is not a file at all. Only one too large to be a save counts as damaged.
    eng::ReadFailure failure = eng::ReadFailure::None;
    std::string readError;
    const std::optional<Bytes> file = eng::ReadFileBytes(*path, &readError, kMaxFileBytes, &failure);
    if (!file) {
      if (failure == eng::ReadFailure::TooLarge) {
        KeepDamagedFileAside(*folder, fileName, "it is larger than " + std::to_string(kMaxFileBytes) + " bytes");
      }
      return false;  // logged with the system's reason
    }

    std::string reason;
    if (file->size() < kIvSize) {
      KeepDamagedFileAside(*folder, fileName,
                           "it is shorter than the 16-byte header (" + std::to_string(file->size()) + " bytes)");
      return false;
    }
    const std::span<const std::uint8_t> bytes(*file);
    const std::optional<Bytes> plain = DecryptSave(savedKey, Block(bytes.data(), kIvSize), bytes.subspan(kIvSize), reason);
    if (!plain) {
      KeepDamagedFileAside(*folder, fileName, reason);
      return false;
    }
    const std::string_view text(reinterpret_cast<const char*>(plain->data()), plain->size());
    // Everything is parsed and checked into a record of its own before anything is restored.
    const std::optional<SaveableData> data = SaveableDataFromJson(WithoutByteOrderMark(text), reason);
    if (!data || !FitsTheScene(*data, reason)) {
      KeepDamagedFileAside(*folder, fileName, reason);
      return false;
    }
    FillDataForGameLoad(*data);
    return true;
  } catch (const std::exception& e) {
    eng::log::Error(std::string("SaveAndLoadDataManager.LoadData failed: ") + e.what());
    return false;
  }
}

bool SaveAndLoadDataManager::DeleteData(const std::string& _filename) {
  FinishPendingSave(_filename);  // or a queued save would bring the file back after the delete
  const eng::DataFolder* folder = FolderOf(*this, "DeleteData");
  if (!folder) return false;
  const std::string fileName = FileNameOf(_filename);
  if (!folder->path(fileName)) return false;
  if (!folder->Exists(fileName)) {
    FileNotFound(fileName);
    return false;
  }
  return folder->Remove(fileName);
}

void SaveAndLoadDataManager::RemoveLeftoverTempFiles(const std::string& _fileName) {
  FinishPendingSave(_fileName);  // a write in progress has a temporary file of its own
  const eng::DataFolder* folder = FolderOf(*this, "RemoveLeftoverTempFiles");
  if (!folder) return;
  if (const auto path = folder->path(FileNameOf(_fileName))) eng::RemoveLeftoverTempFiles(*path);
}

void SaveAndLoadDataManager::FillDataForSave(SaveableData& _saveableData) const {
  _saveableData.maintenanceItems.emplace();  // never filled: written as an empty list
  ShopManager* shop = ShopManager::Instance();
  _saveableData.weaponItems = shop ? shop->weaponItems : std::vector<WeaponShopItem>{};
  _saveableData.campItems = shop ? shop->campItems : std::vector<CampShopItem>{};
  auto& statuses = _saveableData.questsStatus.emplace();
  if (QuestsManager* quests = QuestsManager::Instance()) {
    statuses.reserve(quests->Quests.size());
    for (const auto& q : quests->Quests) statuses.push_back(q.questStatus);
  }
}

void SaveAndLoadDataManager::FillDataForGameLoad(const SaveableData& _saveableData) {
  if (_saveableData.empty()) return;
  // A list the file did not have keeps what the scene set.
  if (ShopManager* shop = ShopManager::Instance()) {
    if (_saveableData.weaponItems) shop->weaponItems = *_saveableData.weaponItems;
    if (_saveableData.campItems) shop->campItems = *_saveableData.campItems;
  }
  if (!_saveableData.questsStatus) return;
  if (QuestsManager* quests = QuestsManager::Instance()) {
    // Entry by entry; saved entries beyond the scene's quests have no quest to go to.
    const std::size_t n = std::min(_saveableData.questsStatus->size(), quests->Quests.size());
    for (std::size_t i = 0; i < n; ++i) quests->Quests[i].questStatus = (*_saveableData.questsStatus)[i];
  }
}
