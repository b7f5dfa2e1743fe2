// ScrollRect, Toggle, Slider, image fill, text best fit, canvas groups and the names scenarios use.
#include <gtest/gtest.h>

#include "platform/inspect/TypeInfo.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {

// Exercises the widgets on a headless canvas, by direct calls and by EventSystem pointers, and
// checks the values, rects and notifications that result. Scroll tests share MakeList, whose
// geometry leaves 600 units to scroll, so normalised positions turn into round offsets. Image fill
// and text sizing need no engine and are tested on bare components.
class UiWidgetsTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject& canvas = CreateCanvas(engine);
};

// A 400x300 list whose 900 px tall content starts with its top at the viewport's top.
struct List {
  // Non-owning, like the other two: they dangle once the object is destroyed.
  GameObject* view;
  ScrollRect* scroll;
  RectTransform* content;
};
List MakeList(GameObject& parent) {
  GameObject& view = CreateUiObject(parent, "View", {0, 0}, {400, 300});
  view.AddComponent<Image>();
  GameObject& content = CreateUiObject(view, "Content", {0, 0}, {0, 900});
  auto& crt = *content.GetComponent<RectTransform>();
  // Full width, hung from the view's top edge. With the pivot also at the top, anchoredPosition.y
  // is 0 at the top of the list and 600 (900 - 300) at the bottom.
  crt.SetAnchors({0, 1}, {1, 1});
  crt.pivot = {0.5f, 1.f};
  auto& scroll = view.AddComponent<ScrollRect>();
  scroll.content = crt;
  return {&view, &scroll, &crt};
}

TEST_F(UiWidgetsTest, ScrollRectNormalizedPositionMovesTheContent) {
  for (float parentScale : {1.f, 0.5f}) {
    SCOPED_TRACE(parentScale);
    GameObject& holder = CreateUiObject(canvas, "Holder", {0, 0}, {1920, 1080});
    holder.transform().SetLocalScale({parentScale, parentScale, 1.f});
    List list = MakeList(holder);
    ScrollRect& s = *list.scroll;
    // Outside the 0 to 1 range, so a missing notification can't pass for a value.
    glm::vec2 heard{-1.f};
    s.onValueChanged.AddListener([&](glm::vec2 n) { heard = n; });

    EXPECT_NEAR(s.verticalNormalizedPosition(), 1.f, 1e-5f);  // top shown
    s.SetVerticalNormalizedPosition(0.f);
    const UiRect view = list.view->GetComponent<RectTransform>()->ComputeRect();
    EXPECT_NEAR(list.content->ComputeRect().min.y, view.min.y, 1e-3f);  // bottom shown
    EXPECT_NEAR(heard.y, 0.f, 1e-5f);

    s.SetVerticalNormalizedPosition(0.5f);
    // Half of the 600 hidden units, in the content's own units whatever the scale above.
    EXPECT_NEAR(list.content->anchoredPosition.y, 300.f, 1e-2f);
    EXPECT_NEAR(s.verticalNormalizedPosition(), 0.5f, 1e-5f);

    s.SetVerticalNormalizedPosition(7.f);  // clamped
    EXPECT_NEAR(s.verticalNormalizedPosition(), 1.f, 1e-5f);
    // Content no wider than the viewport does not scroll sideways.
    s.SetHorizontalNormalizedPosition(1.f);
    // Reads 0 even after asking for 1, because there is no hidden width.
    EXPECT_EQ(s.horizontalNormalizedPosition(), 0.f);
    EXPECT_EQ(list.content->anchoredPosition.x, 0.f);
    // The listener refers to this round's `heard`, so the list goes before that variable does.
    engine.Destroy(holder);
  }
}

TEST_F(UiWidgetsTest, ScrollRectDragAndWheelStopAtTheEdges) {
  List list = MakeList(canvas);
  ScrollRect& s = *list.scroll;
  EventSystem& es = EventSystem::Of(engine);
  const glm::vec2 center = es.ScreenCenterOf(*list.view);

  es.PointerDown(0, center);
  es.PointerMove(0, center + glm::vec2(0, 20));    // finger down by 20 window px: past the top, nothing moves
  // The 20 px past the edge are not remembered: the content follows the full 60 back, giving 1 -
  // 0.1 = 0.9; counted from the press it would be 40.
  es.PointerMove(0, center + glm::vec2(0, -40));   // then up by 60
  EXPECT_NEAR(s.verticalNormalizedPosition(), 1.f - 60.f / 600.f, 1e-4f);
  es.PointerMove(0, center + glm::vec2(0, -5000));  // far past the bottom
  es.PointerUp(0, center + glm::vec2(0, -5000));
  EXPECT_NEAR(s.verticalNormalizedPosition(), 0.f, 1e-5f);

  // From the bottom, three wheel steps give back 120 of the 600 units, 40 each.
  es.Scroll(center, 3.f);  // wheel away from the user: back toward the top
  EXPECT_NEAR(s.verticalNormalizedPosition(), 120.f / 600.f, 1e-4f);

  LogCapture logs;
  s.content.reset();
  s.SetVerticalNormalizedPosition(0.5f);
  EXPECT_TRUE(logs.contains(LogLevel::Error, "no content"));
}

TEST_F(UiWidgetsTest, ToggleFlipsOnClickAndNotifiesOnlyRealChanges) {
  GameObject& go = CreateUiObject(canvas, "Sound", {0, 0}, {80, 80});
  go.AddComponent<Image>();
  GameObject& check = CreateUiObject(go, "Check", {0, 0}, {60, 60});
  auto& mark = check.AddComponent<Image>();
  mark.raycastTarget = false;
  auto& toggle = go.AddComponent<Toggle>();
  toggle.graphic = mark;
  std::vector<bool> heard;
  toggle.onValueChanged.AddListener([&](bool on) { heard.push_back(on); });

  EXPECT_TRUE(EventSystem::Of(engine).Click(go));
  EXPECT_TRUE(toggle.isOn());
  EXPECT_TRUE(mark.enabled());
  toggle.SetIsOn(true);  // no change, no call
  // Silent for listeners, but the mark still follows the state.
  toggle.SetIsOnWithoutNotify(false);
  EXPECT_FALSE(mark.enabled());
  toggle.interactable = false;
  EXPECT_FALSE(toggle.Click());
  EXPECT_FALSE(toggle.isOn());
  // One entry, from the click. The repeated true, the silent set and the refused click add none.
  EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST_F(UiWidgetsTest, SliderTakesItsValueFromThePointer) {
  GameObject& go = CreateUiObject(canvas, "Volume", {0, 0}, {400, 40});
  go.AddComponent<Image>();
  GameObject& fill = CreateUiObject(go, "Fill", {0, 0}, {0, 0});
  // Fills the slider at first; the slider then moves the anchors to show the value.
  fill.GetComponent<RectTransform>()->Stretch();
  auto& slider = go.AddComponent<Slider>();
  slider.fillRect = *fill.GetComponent<RectTransform>();
  std::vector<float> heard;
  slider.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  EventSystem& es = EventSystem::Of(engine);
  const glm::vec2 left = es.ScreenCenterOf(go) - glm::vec2(200, 0);

  es.PointerDown(0, left + glm::vec2(100, 0));  // a quarter along
  EXPECT_NEAR(slider.value(), 0.25f, 1e-5f);
  EXPECT_NEAR(fill.GetComponent<RectTransform>()->anchorMax.x, 0.25f, 1e-5f);
  es.PointerMove(0, left + glm::vec2(300, 0));  // dragged on: the slider keeps its own press
  EXPECT_NEAR(slider.value(), 0.75f, 1e-5f);
  es.PointerMove(0, left + glm::vec2(900, 0));
  es.PointerUp(0, left + glm::vec2(900, 0));
  EXPECT_EQ(slider.value(), 1.f);
  // 0.25, 0.75 and 1; lifting the finger where it last was changes nothing and adds no call.
  EXPECT_EQ(heard.size(), 3u);

  slider.minValue = 0.f;
  slider.maxValue = 10.f;
  slider.wholeNumbers = true;
  slider.direction = SliderDirection::RightToLeft;
  es.PointerDown(1, left + glm::vec2(100, 0));  // a quarter from the left is three quarters from the start
  es.PointerUp(1, left + glm::vec2(100, 0));
  EXPECT_EQ(slider.value(), 8.f);  // 7.5 rounded
  // The fill now grows from the right, so its left anchor is 1 - 8/10 = 0.2.
  EXPECT_NEAR(fill.GetComponent<RectTransform>()->anchorMin.x, 0.2f, 1e-5f);
  EXPECT_EQ(fill.GetComponent<RectTransform>()->anchorMax.x, 1.f);
}

TEST(UiImageFill, FilledPartFollowsMethodAndOrigin) {
  Image img;
  const UiRect r{{100, 100}, {200, 50}};
  img.fillAmount = 0.25f;
  EXPECT_EQ(img.FilledRect(r).size, r.size);  // not a filled image: all of it
  img.filled = true;
  struct Case {
    FillMethod method;
    FillOrigin origin;
    glm::vec2 min, size;
  };
  // A quarter of 200 is 50 and of 50 is 12.5. Right and Top keep the far end, so min moves: 100 +
  // 150 = 250 and 100 + 37.5 = 137.5.
  const Case cases[] = {
      {FillMethod::Horizontal, FillOrigin::Left, {100, 100}, {50, 50}},
      {FillMethod::Horizontal, FillOrigin::Right, {250, 100}, {50, 50}},
      {FillMethod::Vertical, FillOrigin::Bottom, {100, 100}, {200, 12.5f}},
      {FillMethod::Vertical, FillOrigin::Top, {100, 137.5f}, {200, 12.5f}},
  };
  for (const auto& c : cases) {
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    const UiRect f = img.FilledRect(r);
    EXPECT_EQ(f.min, c.min);
    EXPECT_EQ(f.size, c.size);
  }
  img.fillAmount = 3.f;  // out of range reads as full
  img.fillMethod = FillMethod::Radial360;
  img.fillOrigin = FillOrigin::Top;
  // Top is 90 degrees, counted anticlockwise from the right, so a clockwise sweep is negative. The
  // amount 3 counts as 1, a full turn.
  EXPECT_EQ(img.radialFill().startDegrees, 90.f);
  EXPECT_EQ(img.radialFill().sweepDegrees, -360.f);
  img.fillAmount = 0.5f;
  img.fillClockwise = false;
  EXPECT_EQ(img.radialFill().sweepDegrees, 180.f);

  img.preserveAspect = true;
  // A square in a 200x100 rect is limited by the height to 100x100, and the 0.5 pivot splits the
  // spare 100 into 50 a side.
  const UiRect fitted = img.AspectRect(UiRect{{0, 0}, {200, 100}}, 1.f, {0.5f, 0.5f});
  EXPECT_EQ(fitted.min, glm::vec2(50, 0));
  EXPECT_EQ(fitted.size, glm::vec2(100, 100));
}

TEST(UiTextBestFit, PicksTheLargestSizeThatFits) {
  Text t;
  t.text = "0123456789";
  t.fontSize = 60.f;
  // Glyphs half as wide as tall.
  const TextMeasure measure = [](std::string_view s, float size) {
    return glm::vec2(0.5f * size * static_cast<float>(s.size()), size);
  };
  EXPECT_EQ(t.ResolveFontSize({100, 100}, measure), 60.f);  // best fit off
  t.bestFit = true;
  t.bestFitMinSize = 8.f;
  // Ten glyphs at half the size each are 5 x size wide, so 200 allows 40. In the 1000 wide box the
  // height would allow 100, but fontSize stops it at 60.
  EXPECT_EQ(t.ResolveFontSize({200, 100}, measure), 40.f);
  EXPECT_EQ(t.ResolveFontSize({1000, 100}, measure), 60.f);  // fontSize is the ceiling
  EXPECT_EQ(t.ResolveFontSize({10, 10}, measure), 8.f);      // nothing fits: the floor
  EXPECT_EQ(AlignmentPivot(TextAnchor::UpperLeft), glm::vec2(0, 1));
  EXPECT_EQ(AlignmentPivot(TextAnchor::LowerRight), glm::vec2(1, 0));
}

TEST_F(UiWidgetsTest, CanvasGroupsCombineDownTheTree) {
  GameObject& a = CreateUiObject(canvas, "A");
  GameObject& b = CreateUiObject(a, "B");
  GameObject& c = CreateUiObject(b, "C");
  auto& ga = a.AddComponent<CanvasGroup>();
  ga.alpha = 0.5f;
  auto& gb = b.AddComponent<CanvasGroup>();
  gb.alpha = 0.5f;
  gb.interactable = false;
  // Alphas multiply: 0.5 x 0.5. One non-interactable group above is enough to switch C off.
  EXPECT_EQ(CanvasGroup::StateOf(c).alpha, 0.25f);
  EXPECT_FALSE(CanvasGroup::StateOf(c).interactable);
  EXPECT_TRUE(CanvasGroup::StateOf(c).blocksRaycasts);

  // Cuts C off from both groups above, so its own defaults are what remains.
  c.AddComponent<CanvasGroup>().ignoreParentGroups = true;
  EXPECT_EQ(CanvasGroup::StateOf(c).alpha, 1.f);
  EXPECT_TRUE(CanvasGroup::StateOf(c).interactable);
  gb.SetEnabled(false);  // a disabled group has no say
  EXPECT_TRUE(CanvasGroup::StateOf(b).interactable);

  // The drawing list carries the same state.
  std::vector<UiElement> list;
  CollectUiElements(engine, list);
  // Canvas, A, B and C in tree order; having no graphic doesn't keep an object out.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].object, &a);
  // B's alpha is A's 0.5 alone, as B's own group is disabled by now; otherwise it would be 0.25.
  EXPECT_EQ(list[2].group.alpha, 0.5f);
  EXPECT_EQ(list[3].depth, 3);
}

TEST_F(UiWidgetsTest, ScenarioNamesReadAndWriteTheComponents) {
  GameObject& go = CreateUiObject(canvas, "Bar");
  auto& img = go.AddComponent<Image>();
  auto& text = go.AddComponent<Text>();
  auto& button = go.AddComponent<Button>();
  const TypeInfo& imageType = TypeInfo::Of<Image>();
  // Fields are looked up by string, here "fill" for fillAmount, so renaming one breaks its users
  // without a compile error. The null check must stop the test before the pointer is used.
  ASSERT_NE(imageType.field("fill"), nullptr);
  ASSERT_TRUE(imageType.field("fill")->set(&img, Value{0.3f}));
  EXPECT_EQ(img.fillAmount, 0.3f);
  ASSERT_NE(imageType.field("color"), nullptr);
  ASSERT_TRUE(imageType.field("color")->set(&img, Value{glm::vec4(1, 0, 0, 1)}));
  EXPECT_EQ(img.color, glm::vec4(1, 0, 0, 1));
  ASSERT_NE(TypeInfo::Of<Text>().field("text"), nullptr);
  ASSERT_TRUE(TypeInfo::Of<Text>().field("text")->set(&text, Value{std::string("12 mi")}));
  EXPECT_EQ(text.text, "12 mi");

  const TypeInfo& buttonType = TypeInfo::Of<Button>();
  ASSERT_NE(buttonType.field("interactable"), nullptr);
  EXPECT_EQ(buttonType.field("interactable")->get(&button), Value{true});
  int clicks = 0;
  button.AddListener([&] { ++clicks; });
  ASSERT_NE(buttonType.op("Click"), nullptr);
  // The op passes on the bool that Click returns, and the listener runs as for a direct call.
  EXPECT_EQ(buttonType.op("Click")->call(&button, {}), std::optional<Value>(Value{true}));
  EXPECT_EQ(clicks, 1);
  ASSERT_NE(TypeInfo::Of<CanvasGroup>().field("alpha"), nullptr);
  ASSERT_NE(TypeInfo::Of<CanvasGroup>().field("interactable"), nullptr);
}

}  // namespace
