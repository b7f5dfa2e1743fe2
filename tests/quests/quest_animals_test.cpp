// A lesson quest started from the quest panel stills the animals of the player's chunk and takes
// the car's other parts out of use; the quest's completion lets the animals roam again.
#include <gtest/gtest.h>

#include <string>

#include "foundation/PrefKeys.h"
#include "foundation/Prefs.h"
#include "gameplay/GameplayFixture.h"
#include "quests/QuestRecords.h"
#include "quests/QuestsManager.h"
#include "tutorial/TutorialsManager.h"
#include "world/PatchObjects.h"
#include "world/RoadGenerator.h"

namespace {

class QuestAnimals : public gameplay_test::Gameplay {
 protected:
  void SetUp() override {
    Gameplay::SetUp();
    Prefs::Set(PrefKeys::Gas_StationTutorial, 1);  // the chunks have their animals
    StartGameplay();
    Run(0.5);
    eng::Time::SetTimeScale(1.f);
    Level().isGameOver = false;
  }
  PatchObjects& Chunk() {
    RoadGenerator& road = *RoadGenerator::Instance();
    return *road._chunkArray[static_cast<std::size_t>(road.currentChunkIndex)]->GetComponent<PatchObjects>();
  }
  // Animals of the player's chunk that are still there, and how many of them are switched on.
  std::pair<int, int> Animals() {
    int there = 0, on = 0;
    for (const auto& a : Chunk()._GeneratedAnimals) {
      if (const eng::GameObject* go = a.get()) {
        ++there;
        on += go->activeSelf() ? 1 : 0;
      }
    }
    return {there, on};
  }
};

TEST_F(QuestAnimals, ALessonQuestStillsTheChunksAnimalsUntilAQuestIsDone) {
  struct Row {
    const char* lesson;
    int quest;
    int hunt, lesson2, lesson3, lesson4;
    std::vector<std::string> untagged;  // car parts out of use while it runs
  };
  const Row rows[] = {
      {"hunt", QuestIndex::Hunt, 0, 0, 0, 0, {"Door", "WaterLid", "GasolinePoint", "bootspace", "frontBonnet"}},
      {"engine oil", QuestIndex::EngineOil, 1, 0, 0, 0, {"Door", "WaterLid", "GasolinePoint"}},
      {"coolant", QuestIndex::Coolant, 1, 1, 0, 0, {"Door", "EngineOilLid", "GasolinePoint"}},
      {"camp", QuestIndex::Camp, 1, 1, 1, 0, {}},
  };
  QuestsManager& quests = *QuestsManager::Instance();
  TutorialsManager& tutorials = *TutorialsManager::Instance();
  const auto part = [&](const std::string& name) -> eng::GameObject* {
    if (name == "Door") return tutorials.Door.get();
    if (name == "WaterLid") return tutorials.WaterLid.get();
    if (name == "EngineOilLid") return tutorials.EngineOilLid.get();
    if (name == "GasolinePoint") return tutorials.GasolinePoint.get();
    if (name == "bootspace") return tutorials.bootspace.get();
    return tutorials.frontBonnet.get();
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.lesson);
    const auto [there, on] = Animals();
    ASSERT_GT(there, 0) << "the player's chunk has animals";
    ASSERT_EQ(on, there);
    Prefs::Set(PrefKeys::Quest_Tutorial, 1);
    Prefs::Set(PrefKeys::Hunt_Tutorial, r.hunt);
    Prefs::Set(PrefKeys::Quest_Tutorial2, r.lesson2);
    Prefs::Set(PrefKeys::Quest_Tutorial3, r.lesson3);
    Prefs::Set(PrefKeys::Quest_Tutorial4, r.lesson4);
    for (const std::string& name : r.untagged) part(name)->tag = "Usable";
    quests.Quest.assign(5, false);
    quests.Quest[static_cast<std::size_t>(r.quest)] = true;

    quests.StartQuest(r.quest);
    EXPECT_EQ(Animals().second, 0) << "the lesson's quest stills the chunk's animals";
    for (const std::string& name : r.untagged) EXPECT_EQ(part(name)->tag, "Untagged") << name;

    quests.countQuest = r.quest;
    // The camp is done by waking in it (the night's own completion); the others report as they pour.
    if (r.quest == QuestIndex::Camp) {
      quests.CampQuestCompleted();
    } else {
      quests.QuestCompleted();
    }
    Run(16.0);  // the longest completion, the camp's, waits 14 s before the animals
    EXPECT_EQ(Animals().second, Animals().first) << "a completion lets them roam again";
    quests.EngineGo = quests.CoolantGo = quests.once_Camp = false;
    quests.onlyTime = false;
  }
}

}  // namespace
