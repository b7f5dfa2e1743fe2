#include "SaveFuzz.h"

#include <stdlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

#include "economy/ShopManager.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "foundation/SaveableData.h"
#include "platform/crypto/Aes.h"
#include "platform/scene/Engine.h"
#include "platform/store/DataFolder.h"
#include "quests/QuestsManager.h"
#include "scenes/GameplayValues.h"

namespace savefuzz {
namespace {

namespace fs = std::filesystem;

ViolationHandler& Handler() {
  static ViolationHandler handler = [](const std::string&) { std::abort(); };
  return handler;
}

void Violation(const std::string& what) { Handler()(what); }

std::string Excerpt(std::span<const std::uint8_t> bytes) {
  std::string s(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(bytes.size(), 80)));
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '.';
  }
  return s;
}

// What the scene had before a load: every check compares against it.
struct ManagersState {
  std::vector<WeaponShopItem> weapons;
  std::vector<CampShopItem> camps;
  std::vector<QuestStatus> quests;
  friend bool operator==(const ManagersState&, const ManagersState&) = default;
};

// The three managers a load touches, on one object of a scene of their own. The data folder is in
// memory where the system has one: every input writes and renames files.
class Game {
 public:
  Game() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string templ = (base / "trailmoor-save-fuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) Violation("cannot make a data folder under " + base.string());
    dir_ = templ;
    folder_ = std::make_unique<eng::DataFolder>(dir_);
    engine_ = std::make_unique<eng::Engine>();
    engine_->SetDataFolder(folder_.get());
    eng::GameObject& go = engine_->CreateObject("Managers");
    shop_ = &go.AddComponent<ShopManager>();
    quests_ = &go.AddComponent<QuestsManager>();
    saves_ = &go.AddComponent<SaveAndLoadDataManager>();
    if (!saves_->SetKeyText(scenes::DefaultGameplayValues().saveKeyText)) Violation("the scene's key text is unusable");
  }
  ~Game() {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A catalogue and six quests as a new game has them.
  void ResetManagers() {
    shop_->weaponItems = {{"Knife", 100, false, 0}, {"Blowgun", 250, false, 1}, {"Crossbow", 500, true, 2}};
    shop_->campItems = {{"Camp", 150, false, 0}};
    quests_->Quests.assign(6, ::Quests{});
    quests_->Quests[0].questStatus = {true, true, false, false};
  }
  // A refused file is kept aside under a new name each time: without this the folder would grow.
  void ClearFolder() const {
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::error_code ec;
      fs::remove(e.path(), ec);
    }
  }

  ManagersState State() const {
    ManagersState s{shop_->weaponItems, shop_->campItems, {}};
    for (const auto& q : quests_->Quests) s.quests.push_back(q.questStatus);
    return s;
  }

  void WriteSave(std::span<const std::uint8_t> bytes) const {
    std::ofstream out(dir_ / (std::string(kName) + std::string(SaveAndLoadDataManager::kFileExtension)),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) Violation("cannot write the save file into " + dir_.string());
  }

  SaveAndLoadDataManager& saves() { return *saves_; }
  static constexpr std::string_view kName = "Trailmoor";

 private:
  fs::path dir_;
  std::unique_ptr<eng::DataFolder> folder_;
  std::unique_ptr<eng::Engine> engine_;
  ShopManager* shop_ = nullptr;
  QuestsManager* quests_ = nullptr;
  SaveAndLoadDataManager* saves_ = nullptr;
};

Game& TheGame() {
  static Game game;
  return game;
}

// 1. The reader alone: whatever it accepts, it writes back to a text it reads the same way.
bool CheckJson(std::span<const std::uint8_t> input) {
  const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  std::string reason;
  const std::optional<SaveableData> data = SaveableDataFromJson(text, reason);
  if (!data) {
    if (reason.empty()) Violation("a rejected text has no reason: " + Excerpt(input));
    return false;
  }
  const std::string written = SaveableDataToJson(*data);
  std::string again;
  const std::optional<SaveableData> reread = SaveableDataFromJson(written, again);
  if (!reread) Violation("the reader rejects its own writing (" + again + "): " + written.substr(0, 200));
  if (SaveableDataToJson(*reread) != written) Violation("a save record changes when written and read: " + written.substr(0, 200));
  return true;
}

// 2 and 3. The loader: a file it refuses restores nothing; what it takes goes through the game's
// own save and load unchanged.
bool CheckLoad(Game& game, std::span<const std::uint8_t> file, bool textMayParse, std::span<const std::uint8_t> input) {
  game.ClearFolder();
  game.ResetManagers();
  game.WriteSave(file);
  const ManagersState before = game.State();
  if (!game.saves().LoadData(std::string(Game::kName))) {
    if (game.State() != before) Violation("a refused save changed the shop or the quests: " + Excerpt(input));
    return false;
  }
  if (!textMayParse) Violation("a save whose text the reader rejects was loaded: " + Excerpt(input));
  const ManagersState loaded = game.State();
  if (!game.saves().SaveData(std::string(Game::kName))) Violation("a loaded game cannot be saved: " + Excerpt(input));
  game.ResetManagers();
  if (!game.saves().LoadData(std::string(Game::kName))) {
    Violation("the game cannot load what it saved after loading: " + Excerpt(input));
  } else if (game.State() != loaded) {
    Violation("a loaded game changes through a save and a load: " + Excerpt(input));
  }
  return true;
}

}  // namespace

void SetViolationHandler(ViolationHandler handler) { Handler() = std::move(handler); }

std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> plain, std::uint8_t ivSeed) {
  std::array<std::uint8_t, 16> key{};
  const std::string keyText = scenes::DefaultGameplayValues().saveKeyText;
  std::copy_n(keyText.begin(), std::min(keyText.size(), key.size()), key.begin());
  std::vector<std::uint8_t> file(16);
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(ivSeed * 31 + i);
  const auto cipher =
      eng::crypto::Aes128Cbc::Encrypt(key, std::span<const std::uint8_t, 16>(file.data(), 16), plain);
  file.insert(file.end(), cipher.begin(), cipher.end());
  return file;
}

Outcome RunOne(std::span<const std::uint8_t> input) {
  Game& game = TheGame();
  Outcome outcome;
  outcome.textParses = CheckJson(input);
  // The text the loader would parse from this input sealed as a file (a byte-order mark is allowed).
  std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::string reason;
  const bool parses = SaveableDataFromJson(text, reason).has_value();
  outcome.fileLoads = CheckLoad(game, input, /*textMayParse=*/true, input);
  outcome.sealedLoads = CheckLoad(game, Seal(input), parses, input);
  return outcome;
}

}  // namespace savefuzz
