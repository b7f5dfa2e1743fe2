// Hit testing, pointer event delivery, buttons and multi-touch through the EventSystem.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {

// Plays pointers into an EventSystem and checks which object each one hits and which callbacks
// follow. Tests place boxes by canvas position, At converts such a position to the window pixels
// the pointer calls take, and Probe components append what they receive to the fixture's list
// through g_events. SetUp points g_events at that list and TearDown clears it, before the engine
// and its probes are destroyed. No frame runs unless a test calls Tick, so effects checked without
// one happen inside the pointer call itself.
std::vector<std::string>* g_events = nullptr;

// Records every pointer event it receives as "<object>.<event>#<pointer>".
class Probe : public Component,
              public IPointerDownHandler,
              public IPointerUpHandler,
              public IPointerClickHandler,
              public IPointerEnterHandler,
              public IPointerExitHandler {
 public:
  void OnPointerDown(const PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Add("click", e); }
  void OnPointerEnter(const PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(const PointerEventData& e) override { Add("exit", e); }
  PointerEventData last;

 private:
  // Keeps the event in `last` before logging, so a test can inspect its positions and hit object;
  // pointer 0 pressed on "A" logs "A.down#0".
  void Add(const char* what, const PointerEventData& e) {
    last = e;
    if (g_events) g_events->push_back(name() + "." + what + "#" + std::to_string(e.pointerId));
  }
};

// An on-screen pedal: held while a finger is down on it.
class Hold : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  // A count rather than a flag: a press delivered twice would read 2, and an unmatched release
  // would go below zero.
  int fingers = 0;
  void OnPointerDown(const PointerEventData&) override { ++fingers; }
  void OnPointerUp(const PointerEventData&) override { --fingers; }
};

class UiEventsTest : public ::testing::Test {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }

  // A raycast-target image at canvas position `center` (pixels from the bottom-left).
  GameObject& Box(GameObject& parent, std::string name, glm::vec2 center, glm::vec2 size = {200, 200}) {
    // CreateUiObject places a new object relative to its parent's centre, so that centre is taken
    // off first. On the 1920x1080 canvas, centre (960, 540), a box at (500, 500) gets the offset
    // (-460, -40).
    const glm::vec2 parentCenter = RectTransform::PlacementOf(parent).ToCanvas().center();
    GameObject& go = CreateUiObject(parent, std::move(name), center - parentCenter, size);
    go.AddComponent<Image>();
    return go;
  }
  // Window pixels (origin top-left) of a canvas point; the headless screen is the reference size.
  static glm::vec2 At(float x, float y) { return {x, 1080.f - y}; }
  // Yields a name, so a failed check prints what was hit. No box may be called "nothing", which
  // stands for a null result.
  std::string Hit(float x, float y) {
    GameObject* go = es.Raycast(At(x, y));
    return go ? go->name : "nothing";
  }

  std::vector<std::string> events;
  Engine engine;
  // Bound from the engine in its initialiser, like the canvas, so both must stay below it.
  EventSystem& es = EventSystem::Of(engine);
  GameObject& canvas = CreateCanvas(engine);
};

TEST_F(UiEventsTest, TopmostGraphicIsHitFirst) {
  GameObject& back = Box(canvas, "Back", {500, 500}, {400, 400});
  Box(back, "Child", {500, 500}, {100, 100});
  Box(canvas, "Front", {650, 500}, {100, 100});  // a later sibling of Back: drawn over it and its child
  EXPECT_EQ(Hit(500, 500), "Child");
  EXPECT_EQ(Hit(650, 500), "Front");
  EXPECT_EQ(Hit(400, 400), "Back");
  EXPECT_EQ(Hit(100, 100), "nothing");

  // Canvas order beats tree order: a higher sorting order wins even when created earlier, equal
  // orders go by creation.
  GameObject& overlay = CreateCanvas(engine, "Overlay", 5);
  Box(overlay, "Popup", {500, 500}, {50, 50});
  GameObject& late = CreateCanvas(engine, "Late", 0);
  Box(late, "LateBox", {400, 400}, {50, 50});
  EXPECT_EQ(Hit(500, 500), "Popup");
  EXPECT_EQ(Hit(400, 400), "LateBox");
  // Read at the next raycast with no call to announce it; -1 is below the first canvas's order, so
  // Child shows through again.
  overlay.GetComponent<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(Hit(500, 500), "Child");
}

// Each switch is put back before the next is tried, so Above is the top target again and a change
// of result has one cause.
TEST_F(UiEventsTest, OnlyActiveRaycastTargetsWithBlockingGroupsTakeTouches) {
  Box(canvas, "Below", {500, 500});
  GameObject& above = Box(canvas, "Above", {500, 500});
  // Not made with Box, which would add an Image that takes the touch itself. The offset is worked
  // out by hand from the canvas centre.
  GameObject& label = CreateUiObject(canvas, "Label", {500 - 960, 500 - 540}, {200, 200});
  label.AddComponent<Text>().text = "hint";  // texts let touches through unless told otherwise
  ASSERT_EQ(Hit(500, 500), "Above");
  label.GetComponent<Text>()->raycastTarget = true;
  EXPECT_EQ(Hit(500, 500), "Label");
  label.GetComponent<Text>()->raycastTarget = false;

  above.GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(Hit(500, 500), "Below");
  above.GetComponent<Image>()->raycastTarget = true;

  above.GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(Hit(500, 500), "Below");
  above.GetComponent<Image>()->SetEnabled(true);

  above.SetActive(false);
  EXPECT_EQ(Hit(500, 500), "Below");
  above.SetActive(true);

  // A group that does not block raycasts hides its whole subtree from touches, however deep.
  GameObject& panel = CreateUiObject(canvas, "Panel", {0, 0}, {1920, 1080});
  Box(panel, "Deep", {500, 500});
  EXPECT_EQ(Hit(500, 500), "Deep");
  auto& group = panel.AddComponent<CanvasGroup>();
  group.blocksRaycasts = false;
  EXPECT_EQ(Hit(500, 500), "Above");
  // Non-interactable and faded groups still take touches; their buttons ignore them instead.
  group.blocksRaycasts = true;
  group.interactable = false;
  group.alpha = 0.f;
  EXPECT_EQ(Hit(500, 500), "Deep");
}

TEST_F(UiEventsTest, ClickNeedsTheReleaseOverThePressedReceiver) {
  GameObject& a = Box(canvas, "A", {300, 300});
  GameObject& b = Box(canvas, "B", {800, 300});
  a.AddComponent<Probe>();
  b.AddComponent<Probe>();

  es.PointerDown(0, At(300, 300));
  // The result tells whether a click was delivered. B spans x 700 to 900, so the release is over
  // it, yet it gets no enter either.
  EXPECT_FALSE(es.PointerUp(0, At(800, 300)));
  // Up still goes to what was pressed; B never saw the press, so nobody clicks.
  EXPECT_EQ(events, (std::vector<std::string>{"A.enter#0", "A.down#0", "A.up#0", "A.exit#0"}));

  events.clear();
  es.PointerDown(0, At(300, 300));
  // Both later points stay inside A (200 to 400 each way), so moving adds no event.
  es.PointerMove(0, At(310, 305));
  EXPECT_TRUE(es.PointerUp(0, At(320, 310)));
  EXPECT_EQ(events, (std::vector<std::string>{"A.enter#0", "A.down#0", "A.up#0", "A.click#0", "A.exit#0"}));
}

TEST_F(UiEventsTest, EventsBubbleToTheNearestReceiverWithCanvasPositions) {
  GameObject& button = Box(canvas, "Button", {300, 300});
  auto& probe = button.AddComponent<Probe>();
  GameObject& icon = Box(button, "Icon", {300, 300}, {50, 50});  // a graphic with no receiver

  es.PointerDown(3, At(310, 290));
  EXPECT_EQ(probe.last.pointerId, 3);
  // The hit object is the graphic under the finger, while pressedObject below is the ancestor that
  // took the event.
  EXPECT_EQ(probe.last.hitObject, &icon);
  // At passed window y 790; the event carries the canvas y 290.
  EXPECT_EQ(probe.last.position, glm::vec2(310, 290));
  EXPECT_EQ(probe.last.pressPosition, glm::vec2(310, 290));
  EXPECT_EQ(es.pressedObject(3), &button);
  EXPECT_TRUE(es.PointerUp(3, At(300, 300)));
  EXPECT_EQ(events.back(), "Button.exit#3");
  EXPECT_NE(std::find(events.begin(), events.end(), "Button.click#3"), events.end());
}

TEST_F(UiEventsTest, MouseHoverEntersAndExitsOnlyTheBranchThatChanged) {
  GameObject& panel = Box(canvas, "Panel", {500, 500}, {800, 400});
  panel.AddComponent<Probe>();
  Box(panel, "Left", {300, 500}).AddComponent<Probe>();
  Box(panel, "Right", {700, 500}).AddComponent<Probe>();

  es.PointerMove(kMousePointerId, At(300, 500));
  es.PointerMove(kMousePointerId, At(700, 500));
  // Outside Panel (100 to 900 across, 300 to 700 up), so both levels exit, child first.
  es.PointerMove(kMousePointerId, At(50, 50));
  EXPECT_EQ(events, (std::vector<std::string>{"Left.enter#-1", "Panel.enter#-1", "Left.exit#-1", "Right.enter#-1",
                                              "Right.exit#-1", "Panel.exit#-1"}));
}

// Every case spoils one condition, tries the three ways to click, then restores it and clicks once
// more to show that the condition was the cause.
TEST_F(UiEventsTest, ButtonIgnoresClicksUnlessItCanBeOperated) {
  GameObject& panel = CreateUiObject(canvas, "Panel", {0, 0}, {1920, 1080});
  GameObject& go = Box(panel, "Button", {300, 300});
  auto& button = go.AddComponent<Button>();
  int clicks = 0;
  button.AddListener([&] { ++clicks; });

  struct Case {
    const char* what;
    // fixIt must undo breakIt fully, since the next case runs on the same button.
    std::function<void()> breakIt, fixIt;
  };
  const Case cases[] = {
      {"not interactable", [&] { button.interactable = false; }, [&] { button.interactable = true; }},
      {"component disabled", [&] { button.SetEnabled(false); }, [&] { button.SetEnabled(true); }},
      {"object inactive", [&] { go.SetActive(false); }, [&] { go.SetActive(true); }},
      {"group above not interactable",
       [&] { panel.AddComponent<CanvasGroup>().interactable = false; },
       [&] { engine.Destroy(*panel.GetComponent<CanvasGroup>()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.breakIt();
    EXPECT_FALSE(button.Click());
    es.Click(go);
    es.PointerDown(0, At(300, 300));
    es.PointerUp(0, At(300, 300));
    EXPECT_EQ(clicks, 0);
    c.fixIt();
    EXPECT_TRUE(button.Click());
    EXPECT_EQ(clicks, 1);
    clicks = 0;
  }
  EXPECT_TRUE(es.Click(go));
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventsTest, ButtonTintFollowsPressAndInteractable) {
  GameObject& go = Box(canvas, "Button", {300, 300});
  auto& button = go.AddComponent<Button>();
  const Image& image = *go.GetComponent<Image>();
  // Nobody assigned targetGraphic: the button took the Image that Box had already put on its
  // object.
  ASSERT_EQ(button.targetGraphic.get(), &image);

  es.PointerDown(0, At(300, 300));
  EXPECT_EQ(button.state(), SelectionState::Pressed);
  EXPECT_EQ(image.tint(), button.pressedColor);
  es.PointerUp(0, At(300, 300));
  EXPECT_EQ(image.tint(), button.normalColor);

  // Game code flips the field directly; the next frame shows it.
  button.interactable = false;
  engine.Tick(1.0 / 60);
  EXPECT_EQ(image.tint(), button.disabledColor);
  // Three alphas multiply: the image's own colour, the button's tint and the 0.5 passed in.
  EXPECT_EQ(image.drawColor(0.5f).a, image.color.a * button.disabledColor.a * 0.5f);
}

TEST_F(UiEventsTest, SeveralFingersHoldSeveralControls) {
  auto& gas = Box(canvas, "Gas", {1700, 200}).AddComponent<Hold>();
  auto& steer = Box(canvas, "Left", {200, 200}).AddComponent<Hold>();

  es.PointerDown(0, At(1700, 200));
  es.PointerDown(1, At(200, 200));
  EXPECT_EQ(gas.fingers, 1);
  EXPECT_EQ(steer.fingers, 1);
  EXPECT_EQ(es.pointersDown(), 2u);

  es.PointerUp(0, At(1700, 200));
  EXPECT_EQ(gas.fingers, 0);
  EXPECT_EQ(steer.fingers, 1);
  EXPECT_TRUE(es.IsPointerDown(1));

  // A finger sliding off a pedal still releases it when lifted elsewhere.
  es.PointerMove(1, At(900, 900));
  es.PointerUp(1, At(900, 900));
  EXPECT_EQ(steer.fingers, 0);
  EXPECT_EQ(es.pointersDown(), 0u);

  // Pressing the same finger twice is an input error, not a second press.
  LogCapture logs;
  es.PointerDown(4, At(1700, 200));
  es.PointerDown(4, At(1700, 200));
  // Still one: the repeated press was refused before it reached Hold.
  EXPECT_EQ(gas.fingers, 1);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "pointer 4 is already down"));
  EXPECT_FALSE(es.PointerUp(9, At(0, 0)));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "pointer 9 is not down"));
}

TEST_F(UiEventsTest, HeadlessPressesActLikeAFingerOnTheObject) {
  GameObject& pedal = Box(canvas, "Brake", {1500, 200});
  auto& hold = pedal.AddComponent<Hold>();
  auto& probe = pedal.AddComponent<Probe>();
  Box(canvas, "Cover", {1500, 200}).GetComponent<Image>()->raycastTarget = true;  // drawn over the pedal

  // Pressing by object goes to the pedal itself although Cover, of the same size and place, would
  // win a raycast there.
  ASSERT_TRUE(es.PointerDown(pedal, 2));
  EXPECT_EQ(hold.fingers, 1);
  EXPECT_EQ(probe.last.position, glm::vec2(1500, 200));  // the centre of the pedal
  EXPECT_TRUE(es.PointerUp(pedal, 2));
  EXPECT_EQ(hold.fingers, 0);
  EXPECT_EQ(events.back(), "Brake.exit#2");

  LogCapture logs;
  pedal.SetActive(false);
  EXPECT_FALSE(es.PointerDown(pedal, 0));
  EXPECT_FALSE(es.Click(pedal));
  pedal.SetActive(true);
  GameObject& loose = engine.CreateObject("NotUi");
  // Gives the object a receiver, so the missing canvas is what makes the click fail.
  loose.AddComponent<Hold>();
  EXPECT_FALSE(es.Click(loose));
  EXPECT_TRUE(logs.contains(LogLevel::Error, "'NotUi': it is not under a canvas"));
  // The group sits at the root, so the pedal below it is refused even when pressed by object.
  canvas.AddComponent<CanvasGroup>().blocksRaycasts = false;
  EXPECT_FALSE(es.Click(pedal));
  EXPECT_EQ(hold.fingers, 0);
}

TEST_F(UiEventsTest, DraggingAListTakesThePressAwayFromItsButton) {
  GameObject& view = Box(canvas, "View", {500, 500}, {400, 300});
  GameObject& content = CreateUiObject(view, "Content", {0, 0}, {0, 900});
  auto& crt = *content.GetComponent<RectTransform>();
  // Hangs the content from the view's top edge at full width. Its rect then spans y -250 to 650,
  // and the item has to be placed after this because Box reads the content's centre.
  crt.SetAnchors({0, 1}, {1, 1});
  crt.pivot = {0.5f, 1.f};
  auto& scroll = view.AddComponent<ScrollRect>();
  scroll.content = crt;
  GameObject& item = Box(content, "Item", {500, 600}, {300, 80});
  auto& button = item.AddComponent<Button>();
  int clicks = 0;
  button.AddListener([&] { ++clicks; });

  es.PointerDown(0, At(500, 600));
  EXPECT_TRUE(button.isPressed());
  es.PointerMove(0, At(500, 605));  // under the drag threshold: still a tap
  EXPECT_TRUE(button.isPressed());
  // This step is well past the threshold. The scroll rect takes over the press and the button lets
  // go of it, though the finger is still down. The drag counts from the last point under the
  // threshold, y 605, so the content moves 700 - 605 = 95.
  es.PointerMove(0, At(500, 700));
  EXPECT_FALSE(button.isPressed());
  EXPECT_TRUE(scroll.isDragging());
  EXPECT_FALSE(es.PointerUp(0, At(500, 700)));
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(scroll.isDragging());
  // The content followed the finger from where the drag began.
  EXPECT_NEAR(crt.anchoredPosition.y, 95.f, 1e-3f);
}

// A receiver that destroys its own object.
class SelfDestruct : public Component, public IPointerDownHandler {
 public:
  // Nothing follows this call in the handler, as the component may be gone when it returns.
  void OnPointerDown(const PointerEventData&) override { gameObject().engine()->Destroy(gameObject()); }
};

TEST_F(UiEventsTest, ReceiversMayDestroyWhatIsBeingPressed) {
  GameObject& bomb = Box(canvas, "Bomb", {300, 300});
  bomb.AddComponent<SelfDestruct>();
  // A second receiver on the same object: delivery has to cope with both vanishing during the
  // event.
  bomb.AddComponent<Probe>();
  es.PointerDown(0, At(300, 300));  // outside a frame, the object goes at once
  EXPECT_EQ(engine.Find("Bomb"), nullptr);
  EXPECT_FALSE(es.PointerUp(0, At(300, 300)));

  GameObject& closer = Box(canvas, "Close", {300, 300});
  auto& button = closer.AddComponent<Button>();
  button.AddListener([&] { engine.Destroy(closer); });
  EXPECT_TRUE(es.Click(closer));
  EXPECT_EQ(engine.Find("Close"), nullptr);
  EXPECT_EQ(es.pointersDown(), 0u);
}

}  // namespace
