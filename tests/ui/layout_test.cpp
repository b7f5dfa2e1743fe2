// Rect layout (anchors, pivots, scale) and the mapping of canvases onto windows.
#include <gtest/gtest.h>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Ui.h"

using namespace eng;

namespace {

// Checks where RectTransforms land on the canvas and how canvas units become window pixels.
// Objects are made under a canvas that starts at the 1920x1080 reference size, with y growing
// upwards from the bottom-left; ComputeRect gives the result in canvas pixels, also through scaled
// parents and parents without a rect. CanvasToScreen supplies the scale and the y flip to the
// window's top-left origin. Rects are compared part by part within 0.001, since scaled layouts
// need not come out exact in float.
void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 size) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.size.x, size.x, 1e-3f);
  EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

struct RectCase {
  const char* what;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  glm::vec2 expectMin, expectSize;  // canvas pixels, origin bottom-left
};

class UiLayoutTest : public ::testing::Test {
 protected:
  Engine engine;
  GameObject& canvas = CreateCanvas(engine);
};

TEST_F(UiLayoutTest, AnchorsPivotAndOffsetsPlaceTheRect) {
  // The size is the anchor span times the parent plus sizeDelta, and the pivot point sits at
  // anchoredPosition from the anchors. For the top-right case that is 1920 - 10 - 100 = 1810 and
  // 1080 - 10 - 40 = 1030. A negative size is raised to zero before the pivot is applied: width
  // -10 gives x 960, not 965.
  const RectCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {910, 490}, {100, 100}},
      {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {10, 20}, {200, 50}},
      {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1810, 1030}, {100, 40}},
      {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}, {20, 10}, {1880, 1060}},
      {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 30}, {0, 80}, {0, 30}, {1920, 80}},
      {"pivot at bottom-right corner", {.5f, .5f}, {.5f, .5f}, {1, 0}, {0, 0}, {100, 100}, {860, 540}, {100, 100}},
      {"stretched and offset", {0, 0}, {1, 1}, {0, 0}, {50, -50}, {0, 0}, {50, -50}, {1920, 1080}},
      {"size below zero has no area", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {-10, 20}, {960, 530}, {0, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& go = CreateUiObject(canvas, c.what);
    auto& rt = *go.GetComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    ExpectRect(rt.ComputeRect(), c.expectMin, c.expectSize);
  }
}

TEST_F(UiLayoutTest, ScaleOfAParentScalesChildrenAboutItsPivot) {
  GameObject& panel = CreateUiObject(canvas, "Panel", {0, 0}, {400, 200});
  panel.transform().SetLocalScale({0.5f, 0.5f, 1.f});
  GameObject& badge = CreateUiObject(panel, "Badge", {-10, -10}, {100, 50});
  auto& rt = *badge.GetComponent<RectTransform>();
  // Set after creation, so the (-10, -10) given above now counts from the panel's top-right
  // corner. That corner is at (1060, 590), the halved inset brings it to (1055, 585), and the
  // 50x25 size to (1005, 560).
  rt.SetAnchors({1, 1}, {1, 1});
  rt.pivot = {1, 1};

  ExpectRect(panel.GetComponent<RectTransform>()->ComputeRect(), {860, 490}, {200, 100});
  // The badge keeps its 10 px inset from the panel's top-right corner, both halved.
  ExpectRect(rt.ComputeRect(), {1005, 560}, {50, 25});
  EXPECT_EQ(rt.rootCanvas(), canvas.GetComponent<Canvas>());

  // Layout is never stale: moving the panel moves the badge at once. The panel's own offset is in
  // its parent's units (unscaled here); the badge's inset stays halved.
  panel.GetComponent<RectTransform>()->anchoredPosition = {100, 0};
  ExpectRect(rt.ComputeRect(), {1105, 560}, {50, 25});
}

TEST_F(UiLayoutTest, ObjectsWithoutRectTransformPassTheirParentRectThrough) {
  GameObject& panel = CreateUiObject(canvas, "Panel", {0, 0}, {400, 200});
  GameObject& group = panel.CreateChild("Group");  // a plain object between two UI elements
  GameObject& item = CreateUiObject(group, "Item", {0, 0}, {10, 10});
  // Anchored to the corner of the nearest rect above, the panel's (760, 440); the centred pivot
  // takes off another 5 each way.
  item.GetComponent<RectTransform>()->SetAnchors({0, 0}, {0, 0});
  ExpectRect(item.GetComponent<RectTransform>()->ComputeRect(), {760 - 5, 440 - 5}, {10, 10});
}

struct ScaleCase {
  const char* what;
  float match;
  glm::vec2 window;
  float scale;
  glm::vec2 canvasSize;
};

TEST(UiCanvasScaling, BlendsWidthAndHeightRatios) {
  // The ratios blend as a geometric mean: 2400/1920 = 1.25 and 1080/1080 = 1 at match 0.5 give
  // sqrt(1.25), about 1.118, where an average would give 1.125. Match 0 uses the width alone, 1
  // the height. The canvas size is the window divided by the scale.
  const ScaleCase cases[] = {
      {"same as reference", 0.5f, {1920, 1080}, 1.f, {1920, 1080}},
      {"twice the reference", 0.5f, {3840, 2160}, 2.f, {1920, 1080}},
      {"wide phone, both", 0.5f, {2400, 1080}, std::sqrt(1.25f), {2400 / std::sqrt(1.25f), 1080 / std::sqrt(1.25f)}},
      {"wide phone, by width", 0.f, {2400, 1080}, 1.25f, {1920, 864}},
      {"wide phone, by height", 1.f, {2400, 1080}, 1.f, {2400, 1080}},
      {"narrow window, both", 0.5f, {960, 1080}, std::sqrt(0.5f), {960 / std::sqrt(0.5f), 1080 / std::sqrt(0.5f)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const CanvasScreenMapping m = CanvasToScreen({1920, 1080}, c.match, c.window);
    EXPECT_NEAR(m.scale, c.scale, 1e-4f);
    EXPECT_NEAR(m.canvasSize.x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(m.canvasSize.y, c.canvasSize.y, 0.05f);
  }
}

TEST(UiCanvasScaling, MapsCanvasBottomLeftToWindowTopLeftAndBack) {
  const CanvasScreenMapping m = CanvasToScreen({1920, 1080}, 0.5f, {3840, 2160});
  EXPECT_EQ(m.ToScreen({0, 0}), glm::vec2(0, 2160));
  EXPECT_EQ(m.ToScreen({1920, 1080}), glm::vec2(3840, 0));
  EXPECT_EQ(m.ToCanvas(m.ToScreen({123, 456})), glm::vec2(123, 456));
  // The rect's top edge, y 120 in the canvas, becomes its min: at scale 2 it is 240 px above the
  // window's bottom.
  const UiRect r = m.ToScreen(UiRect{{100, 100}, {50, 20}});
  EXPECT_EQ(r.min, glm::vec2(200, 2160 - 240));  // the top-left corner in window pixels
  EXPECT_EQ(r.size, glm::vec2(100, 40));
}

TEST(UiCanvasScaling, BadSizesAreLoggedAndMappedAsTheReference) {
  LogCapture logs;
  // One zero side is enough for the fallback; its ratio of 0 would make the scale 0, which cannot
  // be divided by.
  const CanvasScreenMapping m = CanvasToScreen({1920, 1080}, 0.5f, {0, 720});
  EXPECT_TRUE(logs.contains(LogLevel::Error, "window size"));
  EXPECT_EQ(m.scale, 1.f);
  EXPECT_EQ(m.canvasSize, glm::vec2(1920, 1080));
}

TEST_F(UiLayoutTest, CornerAnchoredElementsFollowTheWindowCorner) {
  GameObject& pause = CreateUiObject(canvas, "Pause", {0, 0}, {100, 100});
  auto& rt = *pause.GetComponent<RectTransform>();
  rt.SetAnchors({1, 1}, {1, 1});
  rt.pivot = {1, 1};
  // Changes the screen after the button was laid out. The canvas becomes about 2147 units wide,
  // and ComputeRect must use that width to reach the corner.
  EventSystem::Of(engine).SetScreenSize({2400, 1080});

  const Canvas& c = *canvas.GetComponent<Canvas>();
  const CanvasScreenMapping m = c.mapping();
  const glm::vec2 topRight = m.ToScreen(rt.ComputeRect().max());
  EXPECT_NEAR(topRight.x, 2400.f, 1e-2f);
  EXPECT_NEAR(topRight.y, 0.f, 1e-2f);
  EXPECT_NEAR(rt.ComputeRect().size.x * m.scale, 100.f * std::sqrt(1.25f), 1e-2f);
}

}  // namespace
