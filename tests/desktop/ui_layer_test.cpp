// What the UI's cached layer relies on, on the CPU: the rectangles it is laid
// over the world with cover every pixel the UI can draw, and its fingerprint
// changes exactly when the picture can.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <vector>

#include "platform/desktop/UiRenderer.h"

namespace {

class DesktopUiLayer : public ::testing::Test {
 protected:
  ImDrawList *dl = nullptr;
  ImDrawData data;
  ImDrawList *lists[1] = {};

  void SetUp() override {
    ImGui::CreateContext();
    ImGuiIO &io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.Fonts->Build();
  }
  void TearDown() override { ImGui::DestroyContext(); }

  // One frame's draw data at 1280x720 with whatever `paint` adds to the
  // background list.
  template <class Paint>
  const ImDrawData &Frame(Paint paint) {
    ImGuiIO &io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.f, 720.f);
    io.DeltaTime = 1.f / 60.f;
    ImGui::NewFrame();
    dl = ImGui::GetBackgroundDrawList();
    paint(*dl);
    ImGui::EndFrame();
    lists[0] = dl;
    data = ImDrawData();
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.DisplayPos = ImVec2(0.f, 0.f);
    data.DisplaySize = io.DisplaySize;
    data.FramebufferScale = ImVec2(1.f, 1.f);
    return data;
  }

  static void Hud(ImDrawList &d, float gaugeEnd = 163.8f, ImU32 button = IM_COL32(240, 150, 40, 255)) {
    d.AddRectFilled({40.f, 560.f}, {150.f, 680.f}, IM_COL32(40, 40, 40, 200),
                    18.f);  // an arrow button
    d.AddCircleFilled({1195.f, 620.f}, 57.f, button);
    d.AddText({550.f, 650.f}, IM_COL32_WHITE, "139  KM/H");
    d.PushClipRect({26.67f, 26.67f}, {gaugeEnd, 50.67f});  // a gauge filled by its clip rectangle
    d.AddRectFilled({26.67f, 26.67f}, {240.f, 50.67f}, IM_COL32(240, 200, 40, 255));
    d.PopClipRect();
    d.AddTriangleFilled({700.5f, 300.25f}, {640.f, 420.f}, {760.f, 419.5f}, IM_COL32(255, 255, 255, 128));
  }
};

bool Inside(ImVec2 p, ImVec2 a, ImVec2 b, ImVec2 c) {
  auto side = [](ImVec2 u, ImVec2 v, ImVec2 w) { return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x); };
  const float d0 = side(a, b, p), d1 = side(b, c, p), d2 = side(c, a, p);
  return (d0 >= 0.f && d1 >= 0.f && d2 >= 0.f) || (d0 <= 0.f && d1 <= 0.f && d2 <= 0.f);
}

TEST_F(DesktopUiLayer, TheLayersRectanglesCoverEveryPixelTheUiCanDrawAndNoMore) {
  const ImDrawData &d = Frame([](ImDrawList &l) { Hud(l); });
  for (int cell : {8, 32}) {
    SCOPED_TRACE("cells of " + std::to_string(cell) + " px");
    const std::vector<eng::UiPixelRect> rects = eng::UiCoverage(d, cell);
    ASSERT_FALSE(rects.empty());
    std::vector<std::uint8_t> covered(1280 * 720, 0);
    for (const eng::UiPixelRect &r : rects) {
      ASSERT_TRUE(r.x0 >= 0 && r.y0 >= 0 && r.x1 <= 1280 && r.y1 <= 720 && r.x0 < r.x1 && r.y0 < r.y1);
      for (int y = r.y0; y < r.y1; ++y) {
        for (int x = r.x0; x < r.x1; ++x) {
          ASSERT_EQ(covered[y * 1280 + x]++, 0) << "rectangles overlap at " << x << "," << y;
        }
      }
    }
    // Every pixel whose centre a triangle covers, inside its clip rectangle, is
    // in a rectangle.
    long drawn = 0, laid = 0;
    for (const ImDrawCmd &cmd : dl->CmdBuffer) {
      for (unsigned i = 0; i + 2 < cmd.ElemCount; i += 3) {
        const ImVec2 a = dl->VtxBuffer[dl->IdxBuffer[cmd.IdxOffset + i]].pos;
        const ImVec2 b = dl->VtxBuffer[dl->IdxBuffer[cmd.IdxOffset + i + 1]].pos;
        const ImVec2 c = dl->VtxBuffer[dl->IdxBuffer[cmd.IdxOffset + i + 2]].pos;
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
        const int x1 = std::min(1279, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(719, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y) {
          for (int x = x0; x <= x1; ++x) {
            const ImVec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            if (p.x < cmd.ClipRect.x || p.x > cmd.ClipRect.z || p.y < cmd.ClipRect.y || p.y > cmd.ClipRect.w) continue;
            if (!Inside(p, a, b, c)) continue;
            ++drawn;
            ASSERT_TRUE(covered[y * 1280 + x]) << "pixel " << x << "," << y << " is drawn but not laid over";
          }
        }
      }
    }
    for (std::uint8_t v : covered) laid += v;
    EXPECT_GT(drawn, 0);
    // The layer is laid where the UI is, not over the whole screen.
    EXPECT_LT(laid, 1280L * 720L / 4);
  }
}

TEST_F(DesktopUiLayer, TheFingerprintChangesWhenThePictureCanAndOnlyThen) {
  const std::uint64_t base = eng::UiFingerprint(Frame([](ImDrawList &l) { Hud(l); }));
  EXPECT_EQ(eng::UiFingerprint(Frame([](ImDrawList &l) { Hud(l); })), base) << "the same frame again";
  // A gauge's fill creeping by a hundredth of a pixel leaves its scissor box,
  // so the picture, as it was.
  EXPECT_EQ(eng::UiFingerprint(Frame([](ImDrawList &l) { Hud(l, 163.79f); })), base);
  EXPECT_NE(eng::UiFingerprint(Frame([](ImDrawList &l) { Hud(l, 162.5f); })), base) << "a whole pixel less fill";
  EXPECT_NE(eng::UiFingerprint(Frame([](ImDrawList &l) { Hud(l, 163.8f, IM_COL32(240, 150, 41, 255)); })), base)
      << "a pressed button's colour";
  EXPECT_NE(eng::UiFingerprint(Frame([](ImDrawList &l) {
              Hud(l);
              l.AddText({550.f, 600.f}, IM_COL32_WHITE, "1 Miles");
            })),
            base)
      << "one more text";
}

}  // namespace
