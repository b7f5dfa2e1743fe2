// The store panel and its purchases in the running gameplay scene: the cash test at the edge of the
// balance, saving after every purchase, owned weapons, the gasoline can, bad indices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EconomyFixture.h"
#include "platform/log/Log.h"
#include "platform/ui/RectTransform.h"

namespace {

using economy_test::Economy;

// Buys things through the store's real buttons and checks what a purchase touches: cash, pop-up,
// ownership, the item in hand and the time scale. The helpers wait for the panel to open and bring
// up the right tab before a row is clicked. An open store freezes time, so tests that loop over
// several starts must set the time scale back themselves.
class Store : public Economy {
 protected:
  // The wait is capped at 30 frames, so a store that does not open fails the assert instead of
  // hanging the test.
  void OpenStore() {
    ASSERT_TRUE(Click(Ui().StoreButton.get()));
    // On foot the car manager's slow-down routine opens the store on its next pass (every 0.2 s).
    for (int i = 0; i < 30 && !Ui().StorePanel->activeSelf(); ++i) Frame();
    ASSERT_TRUE(Ui().StorePanel->activeSelf());
  }
  // Rows follow catalogue order: row 1 of tab 1 is the weapon at weaponItems[1].
  eng::GameObject* Row(int tab, int r) { return Refs().storeContentParents[tab]->gameObject().child(r); }
  eng::GameObject* Tab(const char* name) { return Ui().StorePanel->FindChild(std::string(name) + "Tab"); }
  // Tab 0 is already showing when the store opens, so its rows are clicked directly. Returns false
  // when either the tab click or the row click fails, which is why callers assert on it.
  bool Buy(int tab, int r) {
    if (tab == 1 && !Click(Tab("Weapons"))) return false;
    if (tab == 2 && !Click(Tab("Camp"))) return false;
    return Click(Row(tab, r));
  }
};

TEST_F(Store, TheStoreButtonOpensTheStoreFrozenAndItsCloseButtonResumes) {
  StartGameplay();
  OpenStore();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.f);
  EXPECT_TRUE(Refs().storePanels[0]->activeSelf());
  EXPECT_EQ(TextOf(Row(0, 0)->child(2)->child(1)), "40");
  EXPECT_EQ(TextOf(Row(0, 2)->child(2)->child(1)), "25/L");
  ASSERT_TRUE(Click(Tab("Weapons")));
  EXPECT_TRUE(Refs().storePanels[1]->activeSelf());
  EXPECT_FALSE(Refs().storePanels[0]->activeSelf());
  EXPECT_TRUE(Refs().storeActiveButtons[1]->activeSelf());
  ASSERT_TRUE(Click(Ui().StorePanel->FindChild("CloseButton")));
  EXPECT_FALSE(Ui().StorePanel->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

// A price equal to the balance is bought and leaves 0; one more than the balance is refused.
TEST_F(Store, ThePriceIsCoveredByAnEqualBalanceAndNotByOneLess) {
  struct Case {
    const char* what;
    int tab, row, price;
  };
  const Case cases[] = {{"coolant can", 0, 0, 40}, {"engine-oil can", 0, 1, 60}, {"gasoline", 0, 2, 25},
                        {"knife", 1, 0, 100},      {"rifle", 1, 4, 800},         {"camp", 2, 0, 150}};
  for (const Case& c : cases) {
    for (const int shortBy : {1, 0}) {  // short first: a bought weapon is owned from then on
      SCOPED_TRACE(std::string(c.what) + (shortBy ? ", one short" : ", exact"));
      // A new start for each of the twelve runs. Cash is set after it, because the first start
      // wipes the store. For the coolant can, 39 is refused and stays 39, while 40 is accepted and
      // leaves 0.
      StartGameplay();
      SetCash(c.price - shortBy);
      OpenStore();
      ASSERT_TRUE(Buy(c.tab, c.row));
      if (shortBy == 0) {
        EXPECT_EQ(Cash(), 0);
        EXPECT_EQ(PopUpMessage(), "");
      } else {
        EXPECT_EQ(Cash(), c.price - 1) << "nothing charged";
        EXPECT_EQ(PopUpMessage(), "You don't have enough cash.");
        EXPECT_TRUE(Ui().StoreButton->activeSelf());
      }
      if (c.tab == 1) {
        EXPECT_EQ(Shop().weaponItems[c.row].isBaughted, shortBy == 0);
      }
      // A gasoline purchase leaves the store open and time frozen, which would otherwise carry
      // over into the next start.
      eng::Time::SetTimeScale(1.f);
    }
  }
}

TEST_F(Store, TwoTapsInOneFrameCannotSpendMoreThanTheBalance) {
  StartGameplay();
  SetCash(30);
  OpenStore();
  {
    // Both clicks go to the button with no frame run between them. The first leaves 30 - 25 = 5,
    // and the second must test that 5; testing the old 30 again would end at -20.
    eng::Engine::DeferScope sameFrame(engine());
    eng::Button* row = Row(0, 2)->GetComponent<eng::Button>();
    ASSERT_TRUE(row->Click());
    ASSERT_TRUE(row->Click());
  }
  EXPECT_EQ(Cash(), 5) << "one litre at 25, the second refused";
  EXPECT_EQ(PopUpMessage(), "You don't have enough cash.");
  EXPECT_FLOAT_EQ(Shop().gasolineCanLitres, 1.f);
}

TEST_F(Store, ABoughtWeaponIsSavedAtOnceAndKeptAfterARestart) {
  StartGameplay();
  Prefs::Set(PrefKeys::HunTutorialPart, 0);  // not at the hunting lesson's meat yet
  OpenStore();
  ASSERT_TRUE(Buy(1, 1));  // blowgun, 200
  EXPECT_EQ(Cash(), 200);
  Restart();
  EXPECT_TRUE(Shop().weaponItems[1].isBaughted) << "paid for, so it must survive a restart";
  EXPECT_EQ(Cash(), 200);
  OpenStore();
  ASSERT_TRUE(Click(Tab("Weapons")));
  // Child 2 of a row holds the price. The knife row is checked as well, so that a tab hiding every
  // price would not pass.
  EXPECT_FALSE(Row(1, 1)->child(2)->activeSelf()) << "an owned weapon shows no price";
  EXPECT_TRUE(Row(1, 0)->child(2)->activeSelf());
}

TEST_F(Store, AnOwnedWeaponIsSelectedNotChargedAgain) {
  StartGameplay();
  OpenStore();
  ASSERT_TRUE(Buy(1, 2));  // crossbow, 350
  EXPECT_EQ(Cash(), 50);
  // With only 50 left, a second charge of 350 would merely be refused. With 1000 it would go
  // through and show up as 650.
  SetCash(1000);
  OpenStore();
  ASSERT_TRUE(Buy(1, 2));
  EXPECT_EQ(Cash(), 1000);
  EXPECT_EQ(PopUpMessage(), "");
  EXPECT_FALSE(Ui().StorePanel->activeSelf()) << "selecting the weapon closes the store";
}

TEST_F(Store, EveryPurchaseWritesTheSaveFile) {
  StartGameplay();
  // Removed after the start, so a file found at the end must have been written since then.
  std::filesystem::remove(savePath());
  OpenStore();
  ASSERT_TRUE(Buy(0, 0));
  EXPECT_TRUE(std::filesystem::exists(savePath()));
}

TEST_F(Store, TheGasolineCanTakesALitreUntilItHoldsNineAndAHalf) {
  struct Case {
    float before, after;
    int cashAfter;
    const char* popUp;
    const char* readOut;
  };
  // The limit is tested on the content before the litre is added: 9 is under 9.5 and becomes 10,
  // while 9.5 is refused and costs nothing. The read-out shows whole litres, so 9.5 reads as 10,
  // but the filler uses the exact value, 0.95.
  const Case cases[] = {{0.f, 1.f, 375, "", "1 L"},
                        {9.f, 10.f, 375, "", "10 L"},  // may go past ten
                        {9.5f, 9.5f, 400, "Your fuel can is full", "10 L"},
                        {2.5f, 3.5f, 375, "", "4 L"}};  // 3.5 rounds to the even 4
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    StartGameplay();
    SetCash(400);
    Shop().gasolineCanLitres = c.before;
    OpenStore();
    ASSERT_TRUE(Buy(0, 2));
    EXPECT_FLOAT_EQ(Shop().gasolineCanLitres, c.after);
    EXPECT_EQ(Cash(), c.cashAfter);
    EXPECT_EQ(PopUpMessage(), c.popUp);
    EXPECT_EQ(TextOf(Row(0, 2)->child(1)->child(1)), c.readOut);
    EXPECT_FLOAT_EQ(Ui().gasoline_Filler->fillAmount, c.after / 10.f);
    EXPECT_TRUE(Ui().StorePanel->activeSelf()) << "the store stays open for another litre";
    // This holds for the full can too, so a refused litre still leaves gasoline as the current
    // pick-up.
    EXPECT_EQ(Level().currentPickUpID, 2);
    eng::Time::SetTimeScale(1.f);
  }
}

TEST_F(Store, ACanPutsItInTheHandAndClosesTheStore) {
  StartGameplay();
  OpenStore();
  ASSERT_TRUE(Buy(0, 1));
  EXPECT_EQ(Cash(), 340);
  EXPECT_TRUE(Level().isHandNotEmpty);
  // The row number doubles as the pick-up ID and as the child index under PickUpObjects, so the
  // order of all three has to match.
  EXPECT_EQ(Level().currentPickUpID, 1);
  EXPECT_TRUE(Refs().PickUpObjects->child(1)->activeSelf());
  EXPECT_TRUE(Ui().ThrowButton->activeSelf());
  EXPECT_FALSE(Ui().StorePanel->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(Store, BuyingACanFromTheCarPutsThePlayerOutWithTheCanInHand) {
  StartGameplay();
  Prefs::Set(PrefKeys::Car_Tutorials, 1);
  Cars().registerRCCCar(0);
  // Without this check the test could pass on foot and never cover leaving the car.
  ASSERT_TRUE(Level().isPlayerInCar);
  OpenStore();
  ASSERT_TRUE(Buy(0, 0));
  Run(0.5);
  EXPECT_FALSE(Level().isPlayerInCar);
  EXPECT_EQ(Cash(), 360);
  EXPECT_TRUE(Refs().PickUpObjects->child(0)->activeSelf());
  EXPECT_TRUE(Refs().FpsCanvas->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
}

TEST_F(Store, TheKnifeMovesTheHuntingLessonOnEvenWhenItCannotBePaid) {
  StartGameplay();
  Prefs::Set(PrefKeys::Hunt_Tutorial, 0);
  SetCash(10);
  // Goes through the level's own purchase call, not a row click. The knife costs 100, so 10 cannot
  // pay for it, yet the lesson values still change. WeaponBought is therefore no proof of
  // ownership; isBaughted is.
  Level().buyStoreWeaponBtnClick(0);
  EXPECT_EQ(PopUpMessage(), "You don't have enough cash.");
  EXPECT_EQ(Cash(), 10);
  EXPECT_FALSE(Shop().weaponItems[0].isBaughted);
  EXPECT_EQ(Prefs::Get(PrefKeys::Hunt_Tutorial), 1);
  EXPECT_EQ(Prefs::Get(PrefKeys::WeaponBought), 1);
  EXPECT_TRUE(Level().fire);
}

TEST_F(Store, AnIndexOutsideTheCatalogueIsLoggedAndBuysNothing) {
  StartGameplay();
  // Just below the range, just past the five weapons (0 to 4), and far outside. The capture is
  // made inside the loop, so each index starts from an empty log and its three calls must add one
  // error each.
  for (int bad : {-1, 5, 99}) {
    SCOPED_TRACE(bad);
    eng::LogCapture log;
    Shop().BuyMaintenanceItem(bad);
    Shop().BuyWeaponItem(bad);
    Shop().BuyCampItem(bad);
    EXPECT_EQ(Cash(), 400);
    EXPECT_EQ(log.errorLines().size(), 3u) << log.joined(eng::LogLevel::Error);
  }
}

TEST_F(Store, TheNotEnoughCashPopUpOffersTheCurrencyTabAVideoAndOkay) {
  StartGameplay();
  SetCash(0);
  OpenStore();
  ASSERT_TRUE(Buy(0, 0));
  // Button order in the pop-up: 0 closes it, 1 leads to the currency tab, 2 offers the video with
  // its reward as text.
  eng::GameObject* buttons = Ui().popUpPanel->child(1)->child(1);
  ASSERT_TRUE(buttons->child(0)->activeSelf());
  ASSERT_TRUE(buttons->child(1)->activeSelf());
  ASSERT_TRUE(buttons->child(2)->activeSelf());
  EXPECT_EQ(TextOf(buttons->child(2)->child(0)), "100");
  ASSERT_TRUE(Click(buttons->child(1)));
  EXPECT_FALSE(Ui().popUpPanel->activeSelf());
  EXPECT_TRUE(Refs().storePanels[3]->activeSelf()) << "the store button opens the currency tab";
}

TEST_F(Store, TheRepairOfferIsTheShopsPopUpWithAVideoForOneHundred) {
  StartGameplay();
  Shop().showPopUppanelToRepairCar("Your car health is getting lower repair your car", false, true);
  eng::GameObject* buttons = Ui().popUpPanel->child(1)->child(1);
  // The same pop-up without its currency button. While it shows, only the crosshair's image
  // component is switched off, and closing the pop-up must switch it on again.
  EXPECT_FALSE(buttons->child(1)->activeSelf());
  EXPECT_EQ(TextOf(buttons->child(2)->child(0)), "100");
  EXPECT_FALSE(Refs().crossHair->GetComponent<eng::Image>()->enabled());
  ASSERT_TRUE(Click(buttons->child(0)));
  EXPECT_FALSE(Ui().popUpPanel->activeSelf());
  EXPECT_TRUE(Refs().crossHair->GetComponent<eng::Image>()->enabled());
}

}  // namespace
