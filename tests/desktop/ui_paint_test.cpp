// The UI tree drawn into a real Dear ImGui draw list (on the CPU: no window or GPU needed), checked
// where it lands on screen, in which colour and how much of it.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cfloat>

#include <glm/gtc/quaternion.hpp>

#include "platform/desktop/UiPainter.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Ui.h"

namespace {

struct Box {
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  int count = 0;
  float w() const { return x1 - x0; }
  float h() const { return y1 - y0; }
};

class DesktopUiPaint : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::GameObject* canvas = nullptr;
  eng::UiFonts fonts;
  ImDrawList* dl = nullptr;

  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    fonts = eng::LoadUiFonts(*io.Fonts);
    io.Fonts->Build();
    canvas = &eng::CreateCanvas(engine, "HUD");
  }
  void TearDown() override { ImGui::DestroyContext(); }

  void Paint(glm::vec2 window = {1280.f, 720.f}) {
    eng::EventSystem::Of(engine).SetScreenSize(window);
    engine.Tick(0.016);  // selectables settle their tints
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(window.x, window.y);
    io.DeltaTime = 1.f / 60.f;
    ImGui::NewFrame();
    dl = ImGui::GetBackgroundDrawList();
    eng::PaintUi(engine, *dl, fonts, window);
    ImGui::EndFrame();
  }
  // Bounding box of the vertices drawn in exactly this colour.
  Box Find(glm::vec4 c) const {
    const ImU32 col = ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
    Box b;
    for (const ImDrawVert& v : dl->VtxBuffer) {
      // ImGui's anti-aliased fringe fades the alpha out: the solid vertices carry the colour.
      if (v.col != col) continue;
      b.x0 = std::min(b.x0, v.pos.x);
      b.y0 = std::min(b.y0, v.pos.y);
      b.x1 = std::max(b.x1, v.pos.x);
      b.y1 = std::max(b.y1, v.pos.y);
      ++b.count;
    }
    return b;
  }
  // Clip rectangle of the draw command that draws this colour.
  ImVec4 ClipOf(glm::vec4 c) const {
    const ImU32 col = ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        if (dl->VtxBuffer[dl->IdxBuffer[cmd.IdxOffset + i]].col == col) return cmd.ClipRect;
      }
    }
    return {};
  }
  eng::GameObject& Element(const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, glm::vec4 color,
                           const char* sprite = "", eng::GameObject* parent = nullptr) {
    eng::GameObject& go = eng::CreateUiObject(parent ? *parent : *canvas, name, pos, size);
    auto* rt = go.GetComponent<eng::RectTransform>();
    rt->SetAnchors(anchor, anchor);
    rt->pivot = anchor;
    auto& img = go.AddComponent<eng::Image>();
    img.color = color;
    img.sprite = sprite;
    return go;
  }
};

TEST_F(DesktopUiPaint, ReferencePixelsScaleToTheWindow) {
  Element("Panel", {0.5f, 0.5f}, {0.f, 0.f}, {600.f, 300.f}, {1.f, 0.f, 0.f, 1.f});
  Paint({1280.f, 720.f});
  const Box b = Find({1.f, 0.f, 0.f, 1.f});
  ASSERT_GT(b.count, 0);
  // 2/3 of 1920x1080: the 600x300 panel in the middle becomes 400x200.
  EXPECT_NEAR(b.x0, 440.f, 1.f);
  EXPECT_NEAR(b.x1, 840.f, 1.f);
  EXPECT_NEAR(b.y0, 260.f, 1.f);
  EXPECT_NEAR(b.y1, 460.f, 1.f);
}

TEST_F(DesktopUiPaint, CornerControlsStayInTheirCornerOnAWideScreen) {
  // A pedal 40 px from the bottom-right corner, and a badge in the top-left.
  Element("Gas", {1.f, 0.f}, {-40.f, 40.f}, {200.f, 300.f}, {0.f, 1.f, 0.f, 1.f});
  Element("Badge", {0.f, 1.f}, {40.f, -40.f}, {100.f, 100.f}, {0.f, 0.f, 1.f, 1.f});
  Paint({2400.f, 1080.f});
  const float scale = std::sqrt(2400.f / 1920.f);  // width and height ratios blended halfway
  const Box gas = Find({0.f, 1.f, 0.f, 1.f});
  EXPECT_NEAR(gas.x1, 2400.f - 40.f * scale, 1.f);
  EXPECT_NEAR(gas.y1, 1080.f - 40.f * scale, 1.f);
  EXPECT_NEAR(gas.w(), 200.f * scale, 1.f);
  const Box badge = Find({0.f, 0.f, 1.f, 1.f});
  EXPECT_NEAR(badge.x0, 40.f * scale, 1.f);
  EXPECT_NEAR(badge.y0, 40.f * scale, 1.f);
}

// The loading spinner is a ring with a gap; turning its object (as its Rotation does) turns the gap.
TEST_F(DesktopUiPaint, ASpinnerTurnsWithItsObject) {
  eng::GameObject& spinner = Element("Spinner", {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 300.f}, {1.f, 1.f, 1.f, 1.f}, "spinner");
  const ImU32 white = ImGui::ColorConvertFloat4ToU32(ImVec4(1.f, 1.f, 1.f, 1.f));
  // Where the drawing's weight lies, from the spinner's centre in the middle of the window.
  auto offCentre = [&] {
    glm::vec2 sum(0.f);
    int n = 0;
    for (const ImDrawVert& v : dl->VtxBuffer) {
      if (v.col != white) continue;
      sum += glm::vec2(v.pos.x, v.pos.y);
      ++n;
    }
    return n ? sum / static_cast<float>(n) - glm::vec2(640.f, 360.f) : glm::vec2(0.f);
  };
  Paint();
  const glm::vec2 a = offCentre();
  spinner.transform().SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0.f, 0.f, 1.f)));
  Paint();
  const glm::vec2 b = offCentre();
  ASSERT_GT(glm::length(a), 5.f) << "no gap in the ring";
  EXPECT_NEAR(glm::length(b), glm::length(a), 2.f);
  EXPECT_NEAR(glm::dot(a, b) / (glm::length(a) * glm::length(b)), 0.f, 0.1f) << "not a quarter turn on";
}

TEST_F(DesktopUiPaint, FillsDrawOnlyTheFilledPart) {
  const glm::vec4 bar(0.9f, 0.5f, 0.1f, 1.f), column(0.1f, 0.5f, 0.9f, 1.f), pie(0.5f, 0.9f, 0.1f, 1.f);
  auto& h = *Element("Bar", {0.5f, 0.5f}, {-600.f, 0.f}, {400.f, 60.f}, bar).GetComponent<eng::Image>();
  h.filled = true;
  h.fillMethod = eng::FillMethod::Horizontal;
  h.fillAmount = 0.25f;
  auto& v = *Element("Column", {0.5f, 0.5f}, {0.f, 0.f}, {60.f, 300.f}, column).GetComponent<eng::Image>();
  v.filled = true;
  v.fillMethod = eng::FillMethod::Vertical;
  v.fillAmount = 0.5f;
  auto& r = *Element("Timer", {0.5f, 0.5f}, {450.f, 0.f}, {300.f, 300.f}, pie, "circle").GetComponent<eng::Image>();
  r.filled = true;
  r.fillMethod = eng::FillMethod::Radial360;
  r.fillOrigin = eng::FillOrigin::Top;
  r.fillClockwise = true;
  r.fillAmount = 0.25f;
  Paint({1920.f, 1080.f});

  const ImVec4 barClip = ClipOf(bar);
  EXPECT_NEAR(barClip.z - barClip.x, 100.f, 1.f);  // a quarter of 400, from the left edge
  EXPECT_NEAR(barClip.x, 960.f - 600.f - 200.f, 1.f);
  const ImVec4 colClip = ClipOf(column);
  EXPECT_NEAR(colClip.y, 540.f, 1.f);  // the lower half of a bar filling upwards
  // A quarter turn clockwise from the top fills the upper-right quarter of the dial.
  const Box p = Find(pie);  // the dial's centre is at (1410, 540)
  ASSERT_GT(p.count, 0);
  EXPECT_NEAR(p.x0, 1410.f, 1.f);
  EXPECT_NEAR(p.x1, 1560.f, 1.f);
  EXPECT_NEAR(p.y0, 390.f, 1.f);
  EXPECT_NEAR(p.y1, 540.f, 1.f);
  r.fillAmount = 0.f;
  Paint({1920.f, 1080.f});
  EXPECT_EQ(Find(pie).count, 0);
}

TEST_F(DesktopUiPaint, GroupsFadeHiddenThingsVanishAndDisabledButtonsGrey) {
  eng::GameObject& group = *canvas;
  auto& g = group.AddComponent<eng::CanvasGroup>();
  g.alpha = 0.5f;
  Element("Faded", {0.5f, 0.5f}, {0.f, 0.f}, {100.f, 100.f}, {1.f, 1.f, 1.f, 1.f});
  eng::GameObject& hidden = Element("Hidden", {0.5f, 0.5f}, {200.f, 0.f}, {100.f, 100.f}, {0.f, 1.f, 1.f, 1.f});
  hidden.SetActive(false);
  eng::GameObject& buy = Element("Buy", {0.5f, 0.5f}, {-200.f, 0.f}, {100.f, 100.f}, {1.f, 1.f, 0.f, 1.f});
  auto& button = buy.AddComponent<eng::Button>();
  button.interactable = false;
  Paint();
  EXPECT_GT(Find({1.f, 1.f, 1.f, 0.5f}).count, 0);
  EXPECT_EQ(Find({1.f, 1.f, 1.f, 1.f}).count, 0);
  EXPECT_EQ(Find({0.f, 1.f, 1.f, 0.5f}).count, 0);
  const glm::vec4 d = button.disabledColor;
  EXPECT_GT(Find({d.r, d.g, 0.f, 0.5f * d.a}).count, 0);
}

TEST_F(DesktopUiPaint, PressedButtonsShowIt) {
  const glm::vec4 c(0.2f, 0.6f, 0.9f, 1.f);
  eng::GameObject& go = Element("Go", {0.5f, 0.5f}, {0.f, 0.f}, {300.f, 120.f}, c, "button");
  auto& button = go.AddComponent<eng::Button>();
  Paint({1920.f, 1080.f});
  const Box up = Find(c);
  eng::EventSystem::Of(engine).PointerDown(0, {960.f, 540.f});
  Paint({1920.f, 1080.f});
  const glm::vec4 p = c * button.pressedColor;
  const Box down = Find(p);
  ASSERT_GT(down.count, 0);
  EXPECT_EQ(Find(c).count, 0);
  EXPECT_GT(down.y0, up.y0 + 1.f);  // it sits down onto its edge
}

TEST_F(DesktopUiPaint, TextSitsInItsRectAndWraps) {
  eng::GameObject& label = eng::CreateUiObject(*canvas, "Label", {0.f, 0.f}, {400.f, 300.f});
  auto& t = label.AddComponent<eng::Text>();
  t.text = "Fuel";
  t.fontSize = 48.f;
  t.color = {0.1f, 0.2f, 0.3f, 1.f};
  Paint({1920.f, 1080.f});
  const Box one = Find(t.color);
  ASSERT_GT(one.count, 0);
  EXPECT_GT(one.x0, 760.f);
  EXPECT_LT(one.x1, 1160.f);
  EXPECT_NEAR((one.x0 + one.x1) * 0.5f, 960.f, 4.f);  // centred by default
  t.text = "The station is closed for the night, come back in the morning";
  Paint({1920.f, 1080.f});
  const Box many = Find(t.color);
  EXPECT_GT(many.h(), 48.f * 2.f);
  EXPECT_LE(many.w(), 401.f);
  t.alignment = eng::TextAnchor::UpperLeft;
  t.text = "Fuel";
  Paint({1920.f, 1080.f});
  const Box corner = Find(t.color);
  EXPECT_NEAR(corner.x0, 760.f, 6.f);
  EXPECT_LT(corner.y0, 390.f + 20.f);
}

TEST(DesktopUiText, RichTextTagsAreNotPrintedAndWrapKeepsWords) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"<b>Gas</b> station", "Gas station"},
                        {"<color=#ff0000>Low</color> fuel", "Low fuel"},
                        {"<size=40>Big</size>", "Big"},
                        {"a < b > c", "a < b > c"},
                        {"<unknown>", "<unknown>"}};
  for (const Case& c : cases) EXPECT_EQ(eng::StripRichText(c.in), c.out) << c.in;

  const auto lines = eng::WrapText(nullptr, 10.f, "one two three\nfour", 60.f);  // 5.5 px a letter
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "one two");
  EXPECT_EQ(lines[1], "three");
  EXPECT_EQ(lines[2], "four");
  EXPECT_EQ(eng::WrapText(nullptr, 10.f, "unbreakablewordlongerthanthebox", 20.f).size(), 1u);
}

}  // namespace

namespace {

// The HUD's icons, each in a box of its own colour: each is a shape of its own, not the rounded
// rectangle an unknown sprite name falls back to, and stays inside its box.
TEST_F(DesktopUiPaint, HudIconsAreShapesOfTheirOwnInsideTheirBoxes) {
  const char* icons[] = {"icon_pump", "icon_oil", "icon_coolant", "icon_drumstick", "icon_road",
                         "icon_heart", "icon_coin", "icon_star", "rounded"};
  constexpr int n = sizeof(icons) / sizeof(icons[0]);
  auto colour = [](int i) { return glm::vec4(0.1f + 0.1f * static_cast<float>(i), 0.9f, 0.5f, 1.f); };
  for (int i = 0; i < n; ++i) {
    Element(icons[i], {0.f, 1.f}, {20.f + 210.f * static_cast<float>(i), -20.f}, {180.f, 180.f}, colour(i), icons[i]);
  }
  Paint({1920.f, 1080.f});
  std::vector<Box> boxes;
  for (int i = 0; i < n; ++i) boxes.push_back(Find(colour(i)));
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(icons[i]);
    const Box& b = boxes[static_cast<std::size_t>(i)];
    ASSERT_GT(b.count, 0);
    const float left = 20.f + 210.f * static_cast<float>(i);
    EXPECT_GE(b.x0, left - 1.f);
    EXPECT_LE(b.x1, left + 181.f);
    EXPECT_GE(b.y0, 19.f);
    EXPECT_LE(b.y1, 201.f);
    for (int j = 0; j < i; ++j) {
      const Box& o = boxes[static_cast<std::size_t>(j)];
      const bool same = b.count == o.count && std::abs(b.w() - o.w()) < 0.5f && std::abs(b.h() - o.h()) < 0.5f;
      EXPECT_FALSE(same) << "draws like " << icons[j];
    }
  }
}

}  // namespace
