// The encrypted save file: its exact format, round trips through a scene reload, partial files, and
// damaged or unwritable files that must never cost the player data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "economy/ShopManager.h"
#include "foundation/SaveAndLoadDataManager.h"
#include "platform/crypto/Aes.h"
#include "platform/log/Log.h"
#include "quests/QuestsManager.h"
#include "scenes/GameplayValues.h"

namespace {

using eng::crypto::Aes128Cbc;
using foundation_test::GameFixture;
using foundation_test::ReadBytes;
using foundation_test::WriteBytes;
using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 16>;

Key KeyOf(std::string_view text) {
  Key k{};
  // The copy is bounded by the text and not by the key, so the text must be at most 16 bytes; a
  // shorter one leaves zero bytes at the end.
  std::copy(text.begin(), text.end(), k.begin());
  return k;
}

// Taken from the scene's own values, so that a file sealed with the default key is one the started
// game can decrypt.
const Key kSceneKey = KeyOf(scenes::DefaultGameplayValues().saveKeyText);

// A save file as the game writes it, for a given text, key and vector.
Bytes SealText(std::string_view text, const Key& key = kSceneKey, std::uint8_t ivSeed = 7) {
  Bytes file(16);
  // A fixed vector keeps the damaged files the same on each run: with a random one, the wrong-key
  // case could now and then end in valid padding. Seed 7 gives 7, 20, 33 and so on up to 202, so
  // no byte wraps.
  for (std::size_t i = 0; i < 16; ++i) file[i] = static_cast<std::uint8_t>(ivSeed + 13 * i);
  const Bytes cipher = Aes128Cbc::Encrypt(key, std::span<const std::uint8_t, 16>(file.data(), 16),
                                          std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  file.insert(file.end(), cipher.begin(), cipher.end());
  return file;
}

std::string OpenFile(const Bytes& file, const Key& key = kSceneKey) {
  // The first 16 bytes are the vector and the rest is ciphertext. The file must hold at least
  // those 16 bytes, because both spans are formed before anything is checked.
  auto plain = Aes128Cbc::Decrypt(key, std::span<const std::uint8_t, 16>(file.data(), 16),
                                  std::span(file).subspan(16));
  // The marker turns a failed decryption into a readable mismatch in the comparison instead of a
  // dereference of an empty result.
  return plain ? std::string(plain->begin(), plain->end()) : std::string("<does not decrypt>");
}

// A save text with `n` well-formed weapons.
std::string WeaponsText(std::size_t n) {
  std::string items;
  for (std::size_t i = 0; i < n; ++i) {
    // The comma goes in front of every item but the first, so n = 2 gives indices 0 and 1 with one
    // comma, and n = 0 gives an empty array.
    items += (i ? "," : "") + std::string(R"({"name":"W","itemPrice":1,"isBaughted":true,"weaponIndex":)") +
             std::to_string(i) + "}";
  }
  return R"({"weaponItems":[)" + items + "]}";
}

// Copies the flags out of the live quests, so that a test can compare the whole list in one step.
std::vector<QuestStatus> Statuses() {
  std::vector<QuestStatus> out;
  for (const auto& q : QuestsManager::Instance()->Quests) out.push_back(q.questStatus);
  return out;
}

// Each test begins with the gameplay scene started, which also leaves a first save in the folder.
// The accessors look up the instance on each call, so after another StartGameplay they reach the
// managers of the new scene.
class SaveFile : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    StartGameplay();
  }
  SaveAndLoadDataManager& saves() { return *SaveAndLoadDataManager::Instance(); }
  ShopManager& shop() { return *ShopManager::Instance(); }
  QuestsManager& quests() { return *QuestsManager::Instance(); }
};

TEST_F(SaveFile, IsAFreshVectorFollowedByTheEncryptedCompactJsonInFieldOrder) {
  // Short lists replace the scene's catalogue so that the whole text can be spelled out below. The
  // maintenance list is left as the scene filled it, yet the file must show it as an empty array.
  shop().weaponItems = {{"Knife", 100, true, 1}};
  shop().campItems = {{"Camp", 150, false, 0}};
  quests().Quests.resize(2);
  quests().Quests[0].questStatus = {true, false, false, false};
  quests().Quests[1].questStatus = {false, false, true, true};

  ASSERT_TRUE(saves().SaveData("Trailmoor"));
  const Bytes first = ReadBytes(savePath());
  ASSERT_TRUE(saves().SaveData("Trailmoor"));
  const Bytes second = ReadBytes(savePath());

  EXPECT_EQ(OpenFile(first),
            R"({"maintenanceItems":[],"weaponItems":[{"name":"Knife","itemPrice":100,"isBaughted":true,"weaponIndex":1}],)"
            R"("campItems":[{"name":"Camp","itemPrice":150,"isBaughted":false,"itemIndex":0}],)"
            R"("questsStatus":[{"isActive":true,"isStarted":false,"isCompleted":false,"isExpired":false},)"
            R"({"isActive":false,"isStarted":false,"isCompleted":true,"isExpired":true}]})");
  // Equal text pads to equal length, so the sizes agree, but each save has to use a new vector;
  // with a repeated one, two equal saves would give identical files.
  EXPECT_EQ(first.size(), second.size());
  EXPECT_NE(Bytes(first.begin(), first.begin() + 16), Bytes(second.begin(), second.begin() + 16));
  EXPECT_EQ(OpenFile(second), OpenFile(first));
}

TEST_F(SaveFile, BoughtFlagsSavedPricesAndQuestStatusesComeBackAfterAReload) {
  // The changes exist in memory only until the save. The reload builds the managers anew, so
  // whatever is still there afterwards came through the file.
  shop().weaponItems[2].isBaughted = true;
  shop().weaponItems[2].itemPrice = 777;  // differs from the scene's price
  shop().campItems[0].isBaughted = true;
  shop().maintenanceItems[0].itemPrice = 1;  // never saved
  quests().Quests[3].questStatus = {true, true, true, false};
  ASSERT_TRUE(saves().SaveData("Trailmoor"));

  StartGameplay();  // a new scene: its start-up loads the file

  const auto& scene = scenes::DefaultGameplayValues();
  ASSERT_EQ(shop().weaponItems.size(), scene.weaponItems.size());
  EXPECT_TRUE(shop().weaponItems[2].isBaughted);
  EXPECT_EQ(shop().weaponItems[2].itemPrice, 777);
  // The neighbour was never bought, which shows that a flag returns to its own entry and does not
  // spread over the list.
  EXPECT_FALSE(shop().weaponItems[1].isBaughted);
  EXPECT_TRUE(shop().campItems[0].isBaughted);
  // The price of 1 set above is gone: the new scene's own maintenance prices stand.
  EXPECT_EQ(shop().maintenanceItems, scene.maintenanceItems);
  EXPECT_EQ(quests().Quests[3].questStatus, (QuestStatus{true, true, true, false}));
  EXPECT_EQ(quests().Quests[2].questStatus, QuestStatus{});
}

TEST_F(SaveFile, PartialFilesRestoreWhatTheyHave) {
  const std::string weapons = R"("weaponItems":[{"name":"Bow","itemPrice":5,"isBaughted":true,"weaponIndex":9}])";
  const std::string done = R"({"isActive":true,"isStarted":true,"isCompleted":true,"isExpired":false})";
  std::string eight;
  // Eight statuses meet six quests. The last two have to be ignored without an error, so the first
  // case expects all six quests done.
  for (int i = 0; i < 8; ++i) eight += (i ? "," : "") + done;
  struct Case {
    const char* name;
    std::string text;
    std::size_t questsDone;  // leading quests that end up done
    bool weaponsFromFile;
  };
  // A list missing from the text leaves the scene's values alone, while a list that is present
  // replaces the whole one: the single Bow takes the place of the full weapon catalogue.
  const Case cases[] = {
      {"more statuses than quests", R"({"questsStatus":[)" + eight + "]}", 6, false},
      {"fewer statuses than quests", R"({"questsStatus":[)" + done + "," + done + "]}", 2, false},
      {"only the weapons", "{" + weapons + "}", 0, true},
      {"byte-order mark", "\xEF\xBB\xBF{" + weapons + "}", 0, true},
      {"empty record", "{}", 0, false},
  };
  const auto& scene = scenes::DefaultGameplayValues();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(savePath());  // the scene starts with its own catalogue
    StartGameplay();
    // Written after the start-up, so that the explicit LoadData below is what meets this text and
    // its log lines are the ones captured.
    WriteBytes(savePath(), SealText(c.text));
    eng::LogCapture logs;
    EXPECT_TRUE(saves().LoadData("Trailmoor"));
    EXPECT_TRUE(logs.errorLines().empty()) << logs.joined(eng::LogLevel::Error);
    const auto statuses = Statuses();
    ASSERT_EQ(statuses.size(), 6u);
    // With two statuses in the file, quests 0 and 1 must be completed and quests 2 to 5 must not.
    for (std::size_t i = 0; i < statuses.size(); ++i) EXPECT_EQ(statuses[i].isCompleted, i < c.questsDone) << i;
    if (c.weaponsFromFile) {
      EXPECT_EQ(shop().weaponItems, (std::vector<WeaponShopItem>{{"Bow", 5, true, 9}}));
    } else {
      EXPECT_EQ(shop().weaponItems, scene.weaponItems);
    }
    EXPECT_EQ(shop().campItems, scene.campItems);
  }
}

TEST_F(SaveFile, DamagedFileRestoresNothingLogsOneLineAndIsKeptAsideForTheNextSave) {
  const std::string goodWeapons = R"("weaponItems":[{"name":"Knife","itemPrice":1,"isBaughted":true,"weaponIndex":1}])";
  const std::string status = R"({"isActive":true,"isStarted":true,"isCompleted":true,"isExpired":false})";
  const std::string valid = "{" + goodWeapons + R"(,"questsStatus":[)" + status + "]}";
  const Bytes good = SealText(valid);
  struct Case {
    const char* name;
    Bytes file;
    const char* reason;
  };
  // The cases run from the container to its content. Cutting 5 bytes leaves a partial block, while
  // cutting 16 keeps whole blocks and shows only in the padding. The JSON cases are sealed with
  // the right key, so they fail on their text: a price of 3000000000, for one, is above the
  // 2147483647 of a 32-bit int. Some put good weapons before the bad part, which would catch a
  // loader that applied each list as it read it.
  const Case cases[] = {
      {"shorter than the header", Bytes(good.begin(), good.begin() + 10), "shorter than the 16-byte header"},
      {"header only", Bytes(good.begin(), good.begin() + 16), "nothing after the 16-byte header"},
      {"cut inside a block", Bytes(good.begin(), good.end() - 5), "truncated"},
      {"cut at a block boundary", Bytes(good.begin(), good.end() - 16), "bad padding"},
      {"another key", SealText(valid, KeyOf("OtherKeyText1234")), "bad padding"},
      {"not JSON", SealText("{" + goodWeapons + ",\"questsStatus\":["), "not valid JSON"},
      {"not UTF-8", SealText(R"({"weaponItems":[{"name":")" "\xFF\xFE" R"(","itemPrice":1,"isBaughted":true,"weaponIndex":1}]})"),
       "not valid JSON"},
      {"not an object", SealText("[" + status + "]"), "not an object"},
      {"list of the wrong kind", SealText(R"({"questsStatus":{"isActive":true}})"), "questsStatus is not an array"},
      {"bad value after a good list",
       SealText("{" + goodWeapons + R"(,"campItems":[{"name":"Camp","itemPrice":"cheap","isBaughted":true,"itemIndex":0}]})"),
       "campItems[0].itemPrice is not an integer"},
      {"missing field", SealText(R"({"questsStatus":[{"isActive":true,"isStarted":true,"isCompleted":true}]})"),
       "questsStatus[0] has no \"isExpired\""},
      {"bool of the wrong kind",
       SealText(R"({"questsStatus":[{"isActive":1,"isStarted":true,"isCompleted":true,"isExpired":false}]})"),
       "questsStatus[0].isActive is not true or false"},
      {"number out of range",
       SealText(R"({"weaponItems":[{"name":"Knife","itemPrice":3000000000,"isBaughted":true,"weaponIndex":1}]})"),
       "weaponItems[0].itemPrice is out of range"},
      {"item of the wrong kind", SealText(R"({"questsStatus":[true]})"), "questsStatus[0] is not an object"},
      {"negative price",
       SealText(R"({"weaponItems":[{"name":"Knife","itemPrice":-500,"isBaughted":false,"weaponIndex":1}]})"),
       "weaponItems[0].itemPrice is negative"},
      {"negative index",
       SealText(R"({"campItems":[{"name":"Tent","itemPrice":5,"isBaughted":true,"itemIndex":-1}]})"),
       "campItems[0].itemIndex is negative"},
      {"name far too long",
       SealText(R"({"weaponItems":[{"name":")" + std::string(300, 'k') + R"(","itemPrice":1,"isBaughted":true,"weaponIndex":1}]})"),
       "weaponItems[0].name is longer than 256 bytes"},
      {"more weapons than the catalogue", SealText(WeaponsText(scenes::DefaultGameplayValues().weaponItems.size() + 1)),
       "weaponItems holds"},
  };
  const auto& scene = scenes::DefaultGameplayValues();
  // The scene is not restarted between cases. Each one relies on the failed load before it having
  // changed nothing, and on the closing save and load bringing back the same values.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case set aside, so that the count of one below belongs to this
    // case.
    for (const auto& name : FilesStartingWith("Trailmoor.Tovrane.damaged-")) std::filesystem::remove(dir() / name);
    WriteBytes(savePath(), c.file);

    eng::LogCapture logs;
    EXPECT_FALSE(saves().LoadData("Trailmoor"));

    EXPECT_EQ(shop().weaponItems, scene.weaponItems);
    EXPECT_EQ(shop().campItems, scene.campItems);
    // Six default statuses: a good status in the file must not get through when another part of
    // the record is bad.
    EXPECT_EQ(Statuses(), std::vector<QuestStatus>(6));
    // Asserted rather than expected, because the next line indexes the first entry.
    ASSERT_EQ(logs.errorLines().size(), 1u) << logs.joined(eng::LogLevel::Error);
    const std::string& line = logs.errorLines()[0];
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    EXPECT_NE(line.find("nothing was restored"), std::string::npos) << line;

    const auto aside = FilesStartingWith("Trailmoor.Tovrane.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    // The log line has to name the file that was set aside, so that it can be found again.
    EXPECT_NE(line.find(aside[0]), std::string::npos) << line;
    EXPECT_EQ(ReadBytes(dir() / aside[0]), c.file);
    // The damaged file is moved and not copied, which leaves its old name free for the next save.
    EXPECT_FALSE(std::filesystem::exists(savePath()));

    // The next save writes a good file and keeps the damaged one.
    EXPECT_TRUE(saves().SaveData("Trailmoor"));
    EXPECT_TRUE(saves().LoadData("Trailmoor"));
    EXPECT_EQ(ReadBytes(dir() / aside[0]), c.file);
  }
}

// Something that is not a save file in its place must neither hang the start nor fill the memory.
TEST_F(SaveFile, OnlyARegularFileOfSaneSizeIsRead) {
  const auto& scene = scenes::DefaultGameplayValues();
  struct Case {
    const char* name;
    std::function<void()> place;
    bool keptAside;  // a file too large to be a save is damaged; a FIFO or a device is not a file
    const char* reason;
  };
  // A plain open of a FIFO for reading waits for a writer, and /dev/zero never reaches an end, so
  // the kind of file has to be settled before its content is read.
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(savePath().c_str(), 0600), 0); }, false, "not a regular file"},
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", savePath()); }, false,
       "not a regular file"},
      {"a file over the limit",
       [&] {
         Bytes big = SealText(WeaponsText(1));
         // Starts from a real sealed save and grows it with zeros to 16 bytes over the limit, so
         // the size check has to reject it before its content matters.
         big.resize(SaveAndLoadDataManager::kMaxFileBytes + 16, 0);
         WriteBytes(savePath(), big);
       },
       true, "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied because mkfifo and create_symlink both fail on a name that exists, and
    // because a file set aside by an earlier case would spoil the count.
    std::filesystem::remove_all(dir());
    std::filesystem::create_directories(dir());
    c.place();
    eng::LogCapture logs;
    EXPECT_FALSE(saves().LoadData("Trailmoor"));
    EXPECT_TRUE(logs.contains(eng::LogLevel::Error, c.reason)) << logs.joined(eng::LogLevel::Error);
    EXPECT_EQ(shop().weaponItems, scene.weaponItems);
    EXPECT_EQ(FilesStartingWith("Trailmoor.Tovrane.damaged-").size(), c.keptAside ? 1u : 0u);
  }
}

TEST_F(SaveFile, StartUpRemovesTheTemporariesOfAnInterruptedSave) {
  const std::vector<std::string> leftovers = {"Trailmoor.Tovrane.tmp-4242-0", "Trailmoor.Tovrane.tmp-17-3"};
  for (const auto& name : leftovers) WriteBytes(dir() / name, Bytes(40, 1));
  // Shares the prefix of the temporaries but not the two numbers after it, so the clean-up has to
  // leave it alone.
  WriteBytes(dir() / "Trailmoor.Tovrane.tmp-notes", Bytes(3, 2));
  // SetUp has already started the scene once; this second start is the one that finds the
  // leftovers.
  StartGameplay();
  EXPECT_EQ(FilesStartingWith("Trailmoor.Tovrane.tmp-"), std::vector<std::string>{"Trailmoor.Tovrane.tmp-notes"});
  EXPECT_TRUE(saves().LoadData("Trailmoor"));
}

TEST_F(SaveFile, StartUpKeepsEveryDamagedFileAside) {
  for (int i = 0; i < 3; ++i) {
    // Five bytes are too few for the header, so each start sets the file aside and saves a good
    // one, which the next round overwrites. The three starts follow closely on one another and
    // still need three different names, since a repeated name would replace an earlier file.
    WriteBytes(savePath(), Bytes(5, static_cast<std::uint8_t>(i)));
    StartGameplay();
  }
  EXPECT_EQ(FilesStartingWith("Trailmoor.Tovrane.damaged-").size(), 3u);
  EXPECT_TRUE(saves().LoadData("Trailmoor")) << "the start-up save replaced the damaged file";
}

TEST_F(SaveFile, FailedWriteReturnsFalseAndKeepsThePreviousFile) {
  // The temporary file of an atomic write cannot be created next to a name this long.
  const std::string longName(250 - std::string(".Tovrane").size(), 'x');
  // The full name is 242 + 8 = 250 bytes, which fits the usual limit of 255. A suffix such as
  // .tmp-4242-0 adds 11 and makes 261, so the save itself can exist while its temporary cannot.
  const auto path = dir() / (longName + ".Tovrane");
  const Bytes previous = SealText("{}");
  WriteBytes(path, previous);
  eng::LogCapture logs;
  EXPECT_FALSE(saves().SaveData(longName));
  EXPECT_EQ(ReadBytes(path), previous);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "the previous save is kept"));

  // A data folder that is gone.
  std::filesystem::remove_all(dir());
  // Drops the lines of the first failure, so that the errors checked next come from the second.
  logs.clear();
  EXPECT_FALSE(saves().SaveData("Trailmoor"));
  EXPECT_FALSE(logs.errorLines().empty());
  // A failed save must not bring the missing folder back.
  EXPECT_FALSE(std::filesystem::exists(dir()));
}

TEST_F(SaveFile, MissingFileIsReportedAndChangesNothing) {
  ASSERT_TRUE(saves().DeleteData("Trailmoor"));  // the start-up save's file
  EXPECT_FALSE(std::filesystem::exists(savePath()));
  // A change made in memory only: a load that reset the shop despite the missing file would undo
  // it, and the last check would fail.
  shop().weaponItems[0].isBaughted = true;
  for (bool load : {true, false}) {
    eng::LogCapture logs;
    EXPECT_FALSE(load ? saves().LoadData("Trailmoor") : saves().DeleteData("Trailmoor"));
    ASSERT_EQ(logs.errorLines().size(), 1u);
    EXPECT_NE(logs.errorLines()[0].find("File Not Found "), std::string::npos);
  }
  EXPECT_TRUE(shop().weaponItems[0].isBaughted);
}

TEST_F(SaveFile, KeyTextOfTheWrongLengthTurnsSavingOff) {
  const Bytes before = ReadBytes(savePath());
  eng::LogCapture logs;
  // Five bytes instead of 16. The refused text also ends the use of the scene's valid key, so the
  // save and the load below both fail.
  EXPECT_FALSE(saves().SetKeyText("short"));
  EXPECT_FALSE(saves().SaveData("Trailmoor"));
  EXPECT_FALSE(saves().LoadData("Trailmoor"));
  // The refused load must not treat the good file as damaged: it stays in its place, byte for
  // byte.
  EXPECT_EQ(ReadBytes(savePath()), before);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "16 bytes"));
}

}  // namespace
