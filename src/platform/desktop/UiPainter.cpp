/*
 * Paints the UI elements of an Engine into an ImGui draw list, using shapes computed in code
 * instead of image files. PaintUi takes the collected elements in order, maps each rectangle from
 * canvas units to window pixels, then draws its image, its text and, for a scroll view, opens a
 * clip for what follows. Images go through DrawSprite, which hands names starting with "icon_" to
 * Icon; dials, spinners and partial fills are handled in PaintUi itself. Text is stripped of
 * markup, wrapped and drawn with a font that UiFonts::Pick chooses from those LoadUiFonts put in
 * the atlas, so the fonts must be loaded before painting.
 */
#include "platform/desktop/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265f;

ImU32 Col(const glm::vec4& c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); }
glm::vec4 Shade(glm::vec4 c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }
glm::vec4 Fade(glm::vec4 c, float f) { return {c.r, c.g, c.b, c.a * f}; }
// Blends alpha along with colour, so callers that want to keep the opacity pass a second colour
// carrying the first one's alpha, as the leaf and bone tints in Icon do.
glm::vec4 Mix(glm::vec4 a, glm::vec4 b, float t) { return a + (b - a) * t; }

// A rectangle in window pixels with y growing downwards. Sprites are laid out in fractions of it
// through at(), so one set of numbers serves every size.
struct Box {
  ImVec2 a, b;  // top-left, bottom-right in window pixels
  float w() const { return b.x - a.x; }
  float h() const { return b.y - a.y; }
  ImVec2 c() const { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }
  // The centred square of the box, shrunk by `inset` of its side.
  Box square(float inset = 0.f) const {
    // The inset is taken off both sides, hence the factor 2: a 100 by 60 box with inset 0.1 gives
    // a square of side 60 * 0.8 = 48 around the same centre.
    const float s = std::min(w(), h()) * (1.f - 2.f * inset);
    const ImVec2 m = c();
    return {{m.x - s * 0.5f, m.y - s * 0.5f}, {m.x + s * 0.5f, m.y + s * 0.5f}};
  }
  // A point given as 0..1 of the box (y down).
  ImVec2 at(float u, float v) const { return {a.x + w() * u, a.y + h() * v}; }
};

// Corner radius: 22% of the shorter side, capped at 28 canvas units. At scale 1 a 200 by 100 box
// gets 22 pixels, while a 300 by 200 box would get 44 and is held at 28.
float Rounding(const Box& r, float scale) { return std::min(std::min(r.w(), r.h()) * 0.22f, 28.f * scale); }

// Enough segments that the outline strays at most half a pixel from the true ellipse. Software
// rasterisers pay for every triangle, so an outline no finer than the eye can see matters.
int Segments(float rx, float ry) {
  // Uses the mean radius, kept at 1 or more so that the division below stays finite.
  const float r = std::max(0.5f * (rx + ry), 1.f);
  // Half the angle of one segment: a chord spanning twice this angle lies half a pixel inside a
  // circle of radius r at its middle.
  const float step = std::acos(std::clamp(1.f - 0.5f / r, -1.f, 1.f));
  // A radius of 100 gives a half angle of about 0.1 and so 32 segments. Small shapes are raised to
  // 12 to stay round, and the cap of 64 means the half-pixel bound holds only up to a radius of
  // roughly 415 pixels.
  return std::clamp(static_cast<int>(std::ceil(kPi / std::max(step, 1e-3f))), 12, 64);
}

// Faint layers (highlights, the hidden part of a drop edge) need no anti-aliased fringe, which
// would triple their triangles.
class NoFringe {
 public:
  // Clears only the fill flag and remembers the whole set, so the destructor puts the list back as
  // it was on leaving the scope, however that happens.
  explicit NoFringe(ImDrawList& dl) : dl_(dl), saved_(dl.Flags) { dl.Flags &= ~ImDrawListFlags_AntiAliasedFill; }
  ~NoFringe() { dl_.Flags = saved_; }
  // Not copyable, because a copy would restore the saved flags a second time, possibly over a
  // later change.
  NoFringe(const NoFringe&) = delete;
  NoFringe& operator=(const NoFringe&) = delete;

 private:
  ImDrawList& dl_;
  ImDrawListFlags saved_;
};

void Ellipse(ImDrawList& dl, const Box& r, ImU32 col) {
  const ImVec2 c = r.c();
  const float rx = r.w() * 0.5f, ry = r.h() * 0.5f;
  const int n = Segments(rx, ry);
  // Stops before n, since the path is closed by the fill and a repeated first point would add an
  // edge of no length. With y down, growing angles run clockwise on screen, the winding ImGui
  // expects for its anti-aliased fringe.
  for (int i = 0; i < n; ++i) {
    const float t = 2.f * kPi * static_cast<float>(i) / static_cast<float>(n);
    dl.PathLineTo({c.x + std::cos(t) * rx, c.y + std::sin(t) * ry});
  }
  dl.PathFillConvex(col);
}

// A slice of the box's inscribed ellipse; angles in degrees, canvas sense (counter-clockwise, y up).
void Pie(ImDrawList& dl, const Box& r, float startDeg, float sweepDeg, ImU32 col) {
  if (std::abs(sweepDeg) < 0.01f) return;
  const ImVec2 c = r.c();
  const float rx = r.w() * 0.5f, ry = r.h() * 0.5f;
  // Takes the share of a full ellipse's segments that the sweep covers, so a quarter turn of a
  // 32-segment circle uses 8 triangles. At least 2 are used.
  const int n = std::max(2, static_cast<int>(std::ceil(std::abs(sweepDeg) / 360.f * static_cast<float>(Segments(rx, ry)))));
  auto pt = [&](int i) {
    const float t = (startDeg + sweepDeg * static_cast<float>(i) / static_cast<float>(n)) * kPi / 180.f;
    // The sine is subtracted because canvas angles grow counter-clockwise while window y grows
    // downwards.
    return ImVec2(c.x + std::cos(t) * rx, c.y - std::sin(t) * ry);
  };
  // Triangles from the centre: a sweep past half a turn is not convex.
  ImVec2 prev = pt(0);
  for (int i = 1; i <= n; ++i) {
    const ImVec2 next = pt(i);
    dl.AddTriangleFilled(c, prev, next, col);
    prev = next;
  }
}

void Arc(ImDrawList& dl, const Box& r, float startDeg, float sweepDeg, float thickness, ImU32 col) {
  if (std::abs(sweepDeg) < 0.01f) return;
  const ImVec2 c = r.c();
  // Radius of the stroke's middle line. Taking off half the thickness puts the outer edge of the
  // stroke on the box's edge instead of outside it.
  const float rad = std::min(r.w(), r.h()) * 0.5f - thickness * 0.5f;
  // ImGui arcs run clockwise on screen for growing angles; canvas angles run the other way.
  const float a0 = -startDeg * kPi / 180.f, a1 = -(startDeg + sweepDeg) * kPi / 180.f;
  // About one segment for each 6 degrees, so a 270 degree gauge gets 45, with at least 4 for short
  // arcs.
  const int n = std::max(4, static_cast<int>(std::abs(sweepDeg) / 6.f));
  dl.PathArcTo(c, rad, a0, a1, n);
  dl.PathStroke(col, 0, thickness);
}

void Triangle(ImDrawList& dl, ImVec2 a, ImVec2 b, ImVec2 c, ImU32 col) { dl.AddTriangleFilled(a, b, c, col); }

// Draws a named icon in one colour plus shades derived from it, in fractions of a centred square,
// so it keeps its proportions in an oblong box. A name that matches no branch draws nothing.
void Icon(ImDrawList& dl, std::string_view name, const Box& area, glm::vec4 color, float scale) {
  const Box r = area.square(0.08f);
  const ImU32 col = Col(color);
  const ImU32 dark = Col(Shade(color, 0.6f));
  const float s = r.w();
  // Stroke width follows the icon's size but stays at 1.5 pixels or more, so that thin lines
  // remain visible on small icons.
  const float line = std::max(1.5f, s * 0.12f);
  if (name == "icon_fuel") {
    dl.AddRectFilled(r.at(0.18f, 0.28f), r.at(0.82f, 0.95f), col, s * 0.08f);
    dl.AddRectFilled(r.at(0.5f, 0.1f), r.at(0.82f, 0.3f), col, s * 0.04f);  // handle block
    dl.AddRectFilled(r.at(0.58f, 0.16f), r.at(0.74f, 0.24f), dark);          // handle hole
    dl.AddQuadFilled(r.at(0.18f, 0.3f), r.at(0.06f, 0.08f), r.at(0.16f, 0.04f), r.at(0.32f, 0.28f), col);  // spout
    dl.AddLine(r.at(0.3f, 0.45f), r.at(0.7f, 0.85f), dark, line * 0.6f);
    dl.AddLine(r.at(0.7f, 0.45f), r.at(0.3f, 0.85f), dark, line * 0.6f);
  } else if (name == "icon_food") {
    Ellipse(dl, {r.at(0.1f, 0.25f), r.at(0.9f, 0.98f)}, col);
    dl.AddLine(r.at(0.5f, 0.3f), r.at(0.55f, 0.06f), dark, line * 0.7f);
    Triangle(dl, r.at(0.55f, 0.2f), r.at(0.85f, 0.02f), r.at(0.75f, 0.22f), Col(Mix(color, {0.3f, 0.8f, 0.3f, color.a}, 0.6f)));
  } else if (name == "icon_water") {
    Ellipse(dl, {r.at(0.2f, 0.4f), r.at(0.8f, 0.98f)}, col);
    Triangle(dl, r.at(0.5f, 0.02f), r.at(0.22f, 0.62f), r.at(0.78f, 0.62f), col);
  } else if (name == "icon_heart") {
    Ellipse(dl, {r.at(0.05f, 0.1f), r.at(0.53f, 0.58f)}, col);
    Ellipse(dl, {r.at(0.47f, 0.1f), r.at(0.95f, 0.58f)}, col);
    Triangle(dl, r.at(0.07f, 0.42f), r.at(0.93f, 0.42f), r.at(0.5f, 0.92f), col);
  } else if (name == "icon_pause") {
    dl.AddRectFilled(r.at(0.2f, 0.12f), r.at(0.42f, 0.88f), col, s * 0.04f);
    dl.AddRectFilled(r.at(0.58f, 0.12f), r.at(0.8f, 0.88f), col, s * 0.04f);
  } else if (name == "icon_play") {
    Triangle(dl, r.at(0.25f, 0.1f), r.at(0.25f, 0.9f), r.at(0.88f, 0.5f), col);
  } else if (name == "icon_close") {
    dl.AddLine(r.at(0.18f, 0.18f), r.at(0.82f, 0.82f), col, line * 1.3f);
    dl.AddLine(r.at(0.82f, 0.18f), r.at(0.18f, 0.82f), col, line * 1.3f);
  } else if (name == "icon_check") {
    const ImVec2 pts[3] = {r.at(0.12f, 0.52f), r.at(0.4f, 0.8f), r.at(0.9f, 0.2f)};
    dl.AddPolyline(pts, 3, col, 0, line * 1.3f);
  } else if (name == "icon_star") {
    const ImVec2 c = r.c();
    ImVec2 p[10];
    for (int i = 0; i < 10; ++i) {
      // Even points are the tips at half the side and odd ones the notches at 0.21 of it. The
      // angle starts at minus a quarter turn, which is straight up with y down, and advances 36
      // degrees a point.
      const float rad = (i % 2 == 0 ? 0.5f : 0.21f) * s;
      const float t = -kPi / 2.f + static_cast<float>(i) * kPi / 5.f;
      p[i] = {c.x + std::cos(t) * rad, c.y + std::sin(t) * rad};
    }
    // A star is not convex, so it is filled as a fan of triangles from the centre. The modulo
    // joins the tenth point back to the first.
    for (int i = 0; i < 10; ++i) Triangle(dl, c, p[i], p[(i + 1) % 10], col);
  } else if (name == "icon_coin") {
    Ellipse(dl, r, Col(Shade(color, 0.8f)));
    Ellipse(dl, r.square(0.1f), col);
    dl.AddRectFilled(r.at(0.44f, 0.3f), r.at(0.56f, 0.7f), Col(Shade(color, 0.75f)), s * 0.03f);
  } else if (name == "icon_gear") {
    const ImVec2 c = r.c();
    for (int i = 0; i < 8; ++i) {
      const float t = static_cast<float>(i) * kPi / 4.f;
      // d points outwards along the tooth and n lies across it, so the four corners are the inner
      // and outer radius along d, moved half a tooth width either way along n.
      const ImVec2 d(std::cos(t), std::sin(t)), n(-d.y, d.x);
      const float r0 = s * 0.3f, r1 = s * 0.5f, hw = s * 0.09f;
      dl.AddQuadFilled({c.x + d.x * r0 - n.x * hw, c.y + d.y * r0 - n.y * hw},
                       {c.x + d.x * r1 - n.x * hw, c.y + d.y * r1 - n.y * hw},
                       {c.x + d.x * r1 + n.x * hw, c.y + d.y * r1 + n.y * hw},
                       {c.x + d.x * r0 + n.x * hw, c.y + d.y * r0 + n.y * hw}, col);
    }
    // The ring spans 0.19 to 0.35 of the side, which overlaps the teeth starting at 0.3 and leaves
    // no gap between them and the hole in the middle.
    dl.AddCircle(c, s * 0.27f, col, 0, s * 0.16f);
  } else if (name == "icon_horn") {
    dl.AddRectFilled(r.at(0.08f, 0.38f), r.at(0.32f, 0.62f), col);
    dl.AddQuadFilled(r.at(0.3f, 0.38f), r.at(0.75f, 0.12f), r.at(0.75f, 0.88f), r.at(0.3f, 0.62f), col);
    dl.AddLine(r.at(0.84f, 0.3f), r.at(0.95f, 0.22f), col, line * 0.6f);
    dl.AddLine(r.at(0.85f, 0.5f), r.at(0.98f, 0.5f), col, line * 0.6f);
    dl.AddLine(r.at(0.84f, 0.7f), r.at(0.95f, 0.78f), col, line * 0.6f);
  } else if (name == "icon_light") {
    Ellipse(dl, {r.at(0.2f, 0.05f), r.at(0.8f, 0.65f)}, col);
    dl.AddRectFilled(r.at(0.36f, 0.6f), r.at(0.64f, 0.8f), col);
    dl.AddRectFilled(r.at(0.38f, 0.82f), r.at(0.62f, 0.93f), dark, s * 0.03f);
  } else if (name == "icon_pump") {
    // A fuel pump: the body with its window, the hose over the top and the nozzle on the right.
    dl.AddRectFilled(r.at(0.12f, 0.08f), r.at(0.62f, 0.92f), col, s * 0.06f);
    dl.AddRectFilled(r.at(0.06f, 0.86f), r.at(0.68f, 0.98f), col, s * 0.03f);  // base
    dl.AddRectFilled(r.at(0.2f, 0.18f), r.at(0.54f, 0.42f), dark, s * 0.03f);   // window
    const ImVec2 hose[4] = {r.at(0.62f, 0.3f), r.at(0.84f, 0.3f), r.at(0.88f, 0.42f), r.at(0.88f, 0.7f)};
    dl.AddPolyline(hose, 4, col, 0, line * 0.8f);
    dl.AddRectFilled(r.at(0.8f, 0.66f), r.at(0.96f, 0.8f), col, s * 0.03f);  // nozzle
  } else if (name == "icon_oil") {
    // An oil can: a squat body, the long spout up to the left and a drop falling from it.
    dl.AddRectFilled(r.at(0.3f, 0.45f), r.at(0.92f, 0.88f), col, s * 0.08f);
    dl.AddRectFilled(r.at(0.52f, 0.34f), r.at(0.72f, 0.47f), col, s * 0.03f);  // cap
    dl.AddQuadFilled(r.at(0.32f, 0.5f), r.at(0.04f, 0.3f), r.at(0.06f, 0.24f), r.at(0.34f, 0.62f), col);  // spout
    dl.AddRectFilled(r.at(0.42f, 0.58f), r.at(0.8f, 0.66f), dark);  // label band
    Ellipse(dl, {r.at(0.02f, 0.5f), r.at(0.14f, 0.66f)}, col);
    Triangle(dl, r.at(0.08f, 0.38f), r.at(0.025f, 0.55f), r.at(0.135f, 0.55f), col);
  } else if (name == "icon_coolant") {
    // A thermometer standing in waves: what the coolant keeps down.
    dl.AddRectFilled(r.at(0.4f, 0.04f), r.at(0.6f, 0.66f), col, s * 0.1f);
    Ellipse(dl, {r.at(0.3f, 0.5f), r.at(0.7f, 0.86f)}, col);
    dl.AddRectFilled(r.at(0.47f, 0.22f), r.at(0.53f, 0.62f), dark);  // the column
    for (int i = 0; i < 3; ++i) {
      const float y = 0.12f + 0.12f * static_cast<float>(i);
      dl.AddLine(r.at(0.62f, y), r.at(0.76f, y), col, line * 0.5f);  // scale marks
    }
    ImVec2 wave[9];
    for (int i = 0; i < 9; ++i) {
      const float u = static_cast<float>(i) / 8.f;
      // Nine points over two full waves put a point on each crest, trough and crossing: the sine
      // takes 0, 1, 0, -1 and so on. Fewer points would flatten the wave.
      wave[i] = r.at(0.04f + 0.92f * u, 0.93f + 0.04f * std::sin(u * 4.f * kPi));
    }
    dl.AddPolyline(wave, 9, col, 0, line * 0.6f);
  } else if (name == "icon_drumstick") {
    // A drumstick: the meat as a tilted oval, the bone with its knuckle at the lower left.
    const ImU32 bone = Col(Mix(color, {1.f, 1.f, 1.f, color.a}, 0.7f));
    Ellipse(dl, {r.at(0.3f, 0.04f), r.at(0.96f, 0.62f)}, col);
    dl.AddLine(r.at(0.48f, 0.52f), r.at(0.2f, 0.8f), bone, line * 1.1f);
    Ellipse(dl, {r.at(0.04f, 0.74f), r.at(0.2f, 0.9f)}, bone);
    Ellipse(dl, {r.at(0.12f, 0.82f), r.at(0.28f, 0.98f)}, bone);
  } else if (name == "icon_road") {
    // A road running off to the horizon, its centre line dashed.
    dl.AddQuadFilled(r.at(0.4f, 0.06f), r.at(0.6f, 0.06f), r.at(0.96f, 0.96f), r.at(0.04f, 0.96f), col);
    for (int i = 0; i < 3; ++i) {
      const float v0 = 0.14f + 0.28f * static_cast<float>(i), v1 = v0 + 0.14f;
      // The half width of a dash grows with its distance down the icon, from about 0.019 at the
      // top to 0.04 at the bottom, to match the road's perspective.
      const float w0 = 0.015f + 0.03f * v0, w1 = 0.015f + 0.03f * v1;
      dl.AddQuadFilled(r.at(0.5f - w0, v0), r.at(0.5f + w0, v0), r.at(0.5f + w1, v1), r.at(0.5f - w1, v1), dark);
    }
  } else if (name == "icon_lock" || name == "icon_unlock") {
    // A padlock: the shackle closed on the body, or swung up to one side.
    const float lift = name == "icon_lock" ? 0.f : -0.14f;
    const float shift = name == "icon_lock" ? 0.f : 0.22f;
    // From half a turn to a full turn is the upper half of the circle with y down. The ends fall
    // 0.22 either side of the centre, at 0.28 and 0.72 when shut, which is where the legs below
    // start.
    dl.PathArcTo(r.at(0.5f + shift, 0.42f + lift), s * 0.22f, kPi, 2.f * kPi, 12);
    dl.PathStroke(col, 0, line);
    if (name == "icon_lock") {
      dl.AddLine(r.at(0.28f, 0.42f), r.at(0.28f, 0.5f), col, line);
    } else {
      dl.AddLine(r.at(0.28f + shift, 0.28f), r.at(0.28f + shift, 0.36f), col, line);
    }
    dl.AddLine(r.at(0.72f + shift, 0.42f + lift), r.at(0.72f + shift, 0.5f), col, line);
    dl.AddRectFilled(r.at(0.16f, 0.48f), r.at(0.84f, 0.95f), col, s * 0.08f);
    dl.AddRectFilled(r.at(0.46f, 0.62f), r.at(0.54f, 0.8f), dark);  // keyhole
  } else if (name == "icon_hand") {
    dl.AddRectFilled(r.at(0.22f, 0.45f), r.at(0.82f, 0.95f), col, s * 0.12f);
    for (int i = 0; i < 4; ++i) {
      const float x = 0.24f + 0.15f * static_cast<float>(i);
      // The two outer fingers start 0.1 lower than the middle ones. All four run down into the
      // palm, which begins at 0.45, so no seam shows.
      dl.AddRectFilled(r.at(x, 0.1f + (i == 0 || i == 3 ? 0.1f : 0.f)), r.at(x + 0.12f, 0.6f), col, s * 0.06f);
    }
    dl.AddQuadFilled(r.at(0.22f, 0.7f), r.at(0.04f, 0.45f), r.at(0.12f, 0.38f), r.at(0.3f, 0.55f), col);
  }
}

// substr cuts short at the end of the string, so names under five characters, the empty one
// included, compare unequal without throwing.
bool IsIcon(std::string_view sprite) { return sprite.substr(0, 5) == "icon_"; }

// The whole sprite in `r` (clipping is the caller's).
void DrawSprite(ImDrawList& dl, std::string_view sprite, const Box& r, glm::vec4 color, float scale, bool pressed) {
  const ImU32 col = Col(color);
  // An image with no sprite name is a plain, square-cornered rectangle of its colour.
  if (sprite.empty()) {
    dl.AddRectFilled(r.a, r.b, col);
  } else if (sprite == "circle" || sprite == "knob" || sprite == "dot") {
    if (sprite == "knob") Ellipse(dl, {{r.a.x, r.a.y + 3.f * scale}, {r.b.x, r.b.y + 3.f * scale}}, Col(Fade({0, 0, 0, color.a}, 0.3f)));
    Ellipse(dl, r, col);
  } else if (sprite == "ring") {
    const float t = std::max(1.5f, std::min(r.w(), r.h()) * 0.12f);
    Arc(dl, r, 0.f, 360.f, t, col);
  } else if (sprite == "gauge") {
    const float t = std::max(2.f, std::min(r.w(), r.h()) * 0.14f);
    // The open dial track: from 225 degrees at the lower left, clockwise over the top to -45
    // degrees at the lower right. PaintUi draws the filled part with the same start and thickness,
    // so change both together.
    Arc(dl, r, 225.f, -270.f, t, col);
  } else if (sprite == "arrow_left" || sprite == "arrow_right" || sprite == "arrow_up" || sprite == "arrow_down") {
    const Box q = r.square(0.12f);
    if (sprite == "arrow_left") Triangle(dl, q.at(0.05f, 0.5f), q.at(0.9f, 0.08f), q.at(0.9f, 0.92f), col);
    if (sprite == "arrow_right") Triangle(dl, q.at(0.95f, 0.5f), q.at(0.1f, 0.92f), q.at(0.1f, 0.08f), col);
    if (sprite == "arrow_up") Triangle(dl, q.at(0.5f, 0.05f), q.at(0.92f, 0.9f), q.at(0.08f, 0.9f), col);
    if (sprite == "arrow_down") Triangle(dl, q.at(0.5f, 0.95f), q.at(0.08f, 0.1f), q.at(0.92f, 0.1f), col);
  } else if (sprite == "triangle") {
    Triangle(dl, {0.5f * (r.a.x + r.b.x), r.a.y}, r.b, {r.a.x, r.b.y}, col);
  } else if (sprite == "gradient") {
    // ImGui takes the corners clockwise from the top left, so the colour is clear along the top
    // and full along the bottom.
    dl.AddRectFilledMultiColor(r.a, r.b, Col(Fade(color, 0.f)), Col(Fade(color, 0.f)), col, col);
  } else if (sprite == "shadow") {
    // Six layers, each 3 canvas units further in, build a soft edge: the rim has one layer at 12%
    // and the middle all six, which for an opaque colour add up to 1 - 0.88^6, about 54%.
    for (int i = 0; i < 6; ++i) {
      const float g = static_cast<float>(i) * 3.f * scale;
      dl.AddRectFilled({r.a.x + g, r.a.y + g}, {r.b.x - g, r.b.y - g}, Col(Fade(color, 0.12f)), Rounding(r, scale) + 12.f * scale);
    }
  } else if (IsIcon(sprite)) {
    Icon(dl, sprite, r, color, scale);
  } else {
    // Rounded boxes: button, pedal and panel get extra detail below, and any other name that
    // reached this point is drawn as a plain rounded box.
    const float round = Rounding(r, scale);
    if (sprite == "button" && !pressed) {
      // The drop edge under a raised button; a pressed button sits down on it.
      // Only its lower band shows below the button, so only that band is drawn.
      const float drop = std::max(2.f, 6.f * scale);
      // The band starts one corner radius above the bottom, so it also shows behind the face's
      // rounded lower corners. For a 200 by 100 button at scale 1 it covers y from 78 to 106. The
      // max keeps it from starting above the lowered top on a very flat button.
      dl.AddRectFilled({r.a.x, std::max(r.a.y + drop, r.b.y - round)}, {r.b.x, r.b.y + drop}, Col(Shade(color, 0.62f)),
                       round, ImDrawFlags_RoundCornersBottom);
    }
    dl.AddRectFilled(r.a, r.b, col, round);
    if (sprite == "button" || sprite == "pedal") {
      // A soft highlight on the upper half for a little depth.
      const NoFringe faint(dl);
      dl.AddRectFilled({r.a.x + round * 0.3f, r.a.y + 2.f * scale}, {r.b.x - round * 0.3f, r.a.y + r.h() * 0.45f},
                       Col({1.f, 1.f, 1.f, 0.12f * color.a}), round * 0.8f);
    }
    if (sprite == "pedal") {
      for (int i = 1; i < 5; ++i) {
        const float y = r.a.y + r.h() * static_cast<float>(i) / 5.f;
        dl.AddLine({r.a.x + r.w() * 0.18f, y}, {r.b.x - r.w() * 0.18f, y}, Col(Shade(color, 0.65f)),
                   std::max(1.f, 4.f * scale));
      }
    }
    if (sprite == "panel") {
      dl.AddRect(r.a, r.b, Col({1.f, 1.f, 1.f, 0.18f * color.a}), round, 0, std::max(1.f, 2.f * scale));
    }
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Perceived brightness, in which green weighs most. PaintUi uses it to decide on a text shadow:
// pure green scores 0.587 and gets one at the 0.55 limit, pure red scores 0.299 and does not.
float Luminance(const glm::vec4& c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

}  // namespace

// Takes the first loaded size of at least 90% of the request, so 40 pixels may be met by a
// 36-pixel font stretched slightly. The scan relies on kPixelSizes growing with the index. Bold
// falls back to the regular set when its first slot is empty.
ImFont* UiFonts::Pick(bool isBold, float pixels) const {
  ImFont* const* set = isBold && bold[0] ? bold : regular;
  for (int i = 0; i < kSizes; ++i) {
    if (set[i] && kPixelSizes[i] >= pixels * 0.9f) return set[i];
  }
  // Nothing is large enough, so the largest loaded font is used and scaled up when drawn.
  for (int i = kSizes - 1; i >= 0; --i) {
    if (set[i]) return set[i];
  }
  return nullptr;
}

UiFonts LoadUiFonts(ImFontAtlas& atlas) {
  UiFonts f;
  // Pairs of first and last code point, ended by a zero. The array is static because ImGui keeps
  // the pointer and reads it when the atlas is built, after this function has returned.
  static const ImWchar ranges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x2013, 0x2026, 0x20AC, 0x20AC,
                                   0x2190, 0x2193, 0x2605, 0x2606, 0x2713, 0x2713, 0};
  const char* regularPath = TRAILMOOR_FONT_PATH;
  const char* boldPath = TRAILMOOR_BOLD_FONT_PATH;
  // With an error code the file checks report a failure as "not there" instead of throwing.
  std::error_code ec;
  if (!std::filesystem::exists(regularPath, ec)) {
    log::Error(std::string("UI: font '") + regularPath +
               "' is missing (install fonts-dejavu-core); drawing text with the built-in font");
    ImFont* d = atlas.AddFontDefault();
    // Every slot holds the same font, so Pick works unchanged and the glyphs are scaled to the
    // requested size.
    for (int i = 0; i < UiFonts::kSizes; ++i) f.regular[i] = d;
    f.fallback = true;
    return f;
  }
  // A missing bold file is not treated as an error: no bold slot is loaded here, and Pick then
  // serves bold text from the regular set.
  const bool haveBold = std::filesystem::exists(boldPath, ec);
  for (int i = 0; i < UiFonts::kSizes; ++i) {
    ImFontConfig cfg;
    cfg.OversampleH = 2;
    cfg.OversampleV = 1;
    cfg.PixelSnapH = false;
    f.regular[i] = atlas.AddFontFromFileTTF(regularPath, UiFonts::kPixelSizes[i], &cfg, ranges);
    if (haveBold) f.bold[i] = atlas.AddFontFromFileTTF(boldPath, UiFonts::kPixelSizes[i], &cfg, ranges);
  }
  if (!f.regular[0]) {
    log::Error(std::string("UI: font '") + regularPath + "' does not load; drawing text with the built-in font");
    ImFont* d = atlas.AddFontDefault();
    for (int i = 0; i < UiFonts::kSizes; ++i) f.regular[i] = d;
    f.fallback = true;
  }
  return f;
}

// Removes b, i, color and size tags, opening or closing, and keeps other angle brackets as text.
// "<color=red>5</color> < 7" becomes "5 < 7", because the last bracket has no closing partner.
std::string StripRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<') {
      const std::size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        std::string_view tag = text.substr(i + 1, end - i - 1);
        if (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
        if (tag == "b" || tag == "i" || tag.substr(0, 5) == "color" || tag.substr(0, 4) == "size") {
          // Lands on the closing bracket, which the loop's own increment then steps over.
          i = end;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

// Splits at newlines, then wraps each paragraph at spaces. With no font at 10 pixels a byte counts
// as 5.5, so "one two three" in a width of 40 becomes "one two" (38.5) and "three". Empty text
// gives one empty line, and a trailing newline adds one, so the line count can be used for the
// height.
std::vector<std::string> WrapText(ImFont* font, float pixels, std::string_view text, float maxWidth) {
  std::vector<std::string> lines;
  const std::string plain = StripRichText(text);
  std::string_view rest = plain;
  auto width = [&](std::string_view s) {
    return font ? font->CalcTextSizeA(pixels, FLT_MAX, 0.f, s.data(), s.data() + s.size()).x
                : pixels * 0.55f * static_cast<float>(s.size());
  };
  while (true) {
    const std::size_t nl = rest.find('\n');
    std::string_view para = rest.substr(0, nl);
    // Greedy word wrap of one paragraph.
    std::string line;
    std::size_t pos = 0;
    bool any = false;
    // The comparison includes the end, so an empty paragraph still passes through once and yields
    // its blank line.
    while (pos <= para.size()) {
      std::size_t sp = para.find(' ', pos);
      if (sp == std::string_view::npos) sp = para.size();
      const std::string_view word = para.substr(pos, sp - pos);
      const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
      // A break needs something on the line already, so a single word wider than the limit gets
      // its own line and sticks out; it is not split.
      if (!line.empty() && width(candidate) > maxWidth) {
        lines.emplace_back(Trim(line));
        line = std::string(word);
      } else {
        line = candidate;
      }
      any = true;
      pos = sp + 1;
    }
    if (any) lines.emplace_back(Trim(line));
    if (nl == std::string_view::npos) break;
    rest = rest.substr(nl + 1);
  }
  return lines;
}

UiPaintStats PaintUi(const Engine& engine, ImDrawList& dl, const UiFonts& fonts, glm::vec2 windowSize) {
  UiPaintStats stats;
  // Keeps its storage from one call to the next, which spares an allocation each time the UI is
  // painted. Each thread has its own list.
  static thread_local std::vector<UiElement> elements;
  CollectUiElements(engine, elements);
  struct Clip {
    int depth;
  };
  // Scroll views whose clip is still open, innermost last. Each entry stands for one PushClipRect
  // on the draw list, so the two must be pushed and popped together.
  std::vector<Clip> clips;
  const Canvas* lastCanvas = nullptr;
  CanvasScreenMapping map;
  for (const UiElement& e : elements) {
    // A new canvas needs its own mapping, and clips left open belong to the canvas before it. This
    // relies on the elements of one canvas being adjacent; otherwise it would be counted twice and
    // lose its open clips.
    if (e.canvas != lastCanvas) {
      lastCanvas = e.canvas;
      map = CanvasToScreen(*e.canvas, windowSize);
      ++stats.canvases;
      while (!clips.empty()) {
        dl.PopClipRect();
        clips.pop_back();
      }
    }
    // An element no deeper than the scroll view lies outside it. With a scroll view at depth 2,
    // elements at 3 and 4 stay clipped and the next one at 2 closes the clip. This needs parents
    // listed directly before their descendants.
    while (!clips.empty() && e.depth <= clips.back().depth) {
      dl.PopClipRect();
      clips.pop_back();
    }
    // Comes after the pops, so an invisible element still closes the clips that ended before it.
    if (e.group.alpha <= 0.001f) continue;
    const GameObject& go = *e.object;
    const UiRect sr = map.ToScreen(e.rect);
    Box box{{sr.min.x, sr.min.y}, {sr.min.x + sr.size.x, sr.min.y + sr.size.y}};
    const float scale = map.scale;

    if (const Image* img = go.GetComponent<Image>(); img && img->enabled()) {
      const glm::vec4 color = img->drawColor(e.group.alpha);
      if (color.a > 0.001f && box.w() > 0.f && box.h() > 0.f) {
        // Pressed look: the image a held control tints (its own object's or a parent's control).
        bool pressed = false;
        if (const Selectable* sel = go.GetComponentInParent<Selectable>()) {
          const Graphic* target = sel->targetGraphic.get();
          // Only the control's target graphic looks pressed or, when none is set, the image on the
          // control's own object. Another image inside a button, such as its icon, therefore stays
          // as it is.
          if (target == img || (!target && &sel->gameObject() == &go)) pressed = sel->isPressed() && sel->IsInteractable();
        }
        Box drawBox = box;
        if (pressed && img->sprite == "button") {
          // Must equal the drop in DrawSprite: the face moves down by the height of the edge,
          // which is not drawn while pressed, so the button's bottom stays at the same pixel.
          const float drop = std::max(2.f, 6.f * scale);
          drawBox.a.y += drop;
          drawBox.b.y += drop;
        }
        const bool radial = img->filled && img->fillMethod == FillMethod::Radial360;
        // Skips the drawing only; the image is still counted in the stats below.
        if (img->filled && img->clampedFill() <= 0.f) {
          // nothing of it shows
        } else if (radial) {
          const RadialFill rf = img->radialFill();
          if (img->sprite == "gauge") {
            const float t = std::max(2.f, std::min(box.w(), box.h()) * 0.14f);
            // A gauge ignores the image's own radial start and sweep and follows its track
            // instead. Half full sweeps 135 degrees from 225 and ends at 90, straight up.
            Arc(dl, drawBox, 225.f, -270.f * img->clampedFill(), t, Col(color));
          } else if (img->sprite == "ring") {
            const float t = std::max(1.5f, std::min(box.w(), box.h()) * 0.12f);
            Arc(dl, drawBox, rf.startDegrees, rf.sweepDegrees, t, Col(color));
          } else {
            Pie(dl, drawBox, rf.startDegrees, rf.sweepDegrees, Col(color));
          }
        } else if (img->filled) {
          const UiRect fr = map.ToScreen(img->FilledRect(e.rect));
          // The sprite is drawn at full size and cut to the filled part, so its corners do not
          // squash as the fill changes. The extra 8 units at the bottom leave room for a button's
          // 6-unit drop edge, and the last argument keeps an enclosing scroll clip in force.
          dl.PushClipRect({fr.min.x, fr.min.y}, {fr.min.x + fr.size.x, fr.min.y + fr.size.y + 8.f * scale}, true);
          DrawSprite(dl, img->sprite, drawBox, color, scale, pressed);
          dl.PopClipRect();
        } else if (img->sprite == "needle") {
          // A dial's needle from the box's centre to its edge, pointing along its object's turn
          // about the screen's axis (0 degrees to the right, counter-clockwise).
          const glm::quat q = go.transform().rotation();
          // Recovers the angle of a turn about z from the quaternion. With z and w both 0.707 the
          // arctangent is 45 degrees and the turn 90, so d becomes (0, -1) and the needle points
          // up the screen.
          const float turn = 2.f * std::atan2(q.z, q.w);
          const ImVec2 c{(drawBox.a.x + drawBox.b.x) * 0.5f, (drawBox.a.y + drawBox.b.y) * 0.5f};
          const float r = std::min(box.w(), box.h()) * 0.5f;
          const float w = std::max(2.f, r * 0.04f);
          const ImVec2 d{std::cos(turn), -std::sin(turn)};
          // Half the needle's base, at right angles to its direction: a radius of 100 gives w = 4
          // and a base 8 pixels wide, tapering to a point at the tip.
          const ImVec2 n{-d.y * w, d.x * w};
          Triangle(dl, {c.x + n.x, c.y + n.y}, {c.x + d.x * r, c.y + d.y * r}, {c.x - n.x, c.y - n.y}, Col(color));
        } else if (img->sprite == "spinner") {
          // Three quarters of a ring, turned as its object is turned about the screen's axis (a
          // spinner's Rotation turns it), so it reads as going round.
          const glm::quat q = go.transform().rotation();
          const float turn = glm::degrees(2.f * std::atan2(q.z, q.w));
          const float t = std::max(2.f, std::min(box.w(), box.h()) * 0.12f);
          Arc(dl, drawBox, 90.f + turn, 270.f, t, Col(color));
        } else {
          DrawSprite(dl, img->sprite, drawBox, color, scale, pressed);
        }
        ++stats.images;
      }
    }

    if (const Text* text = go.GetComponent<Text>(); text && text->enabled() && !text->text.empty()) {
      const glm::vec4 color = text->drawColor(e.group.alpha);
      const glm::vec2 boxCanvas = e.rect.size;
      // Measures in canvas units, as the font size search works in them, but picks the font by its
      // size in pixels so that the widths come from the same atlas font that will draw the text.
      // Lines are 1.15 times the font size apart, as in the drawing below.
      auto measure = [&](std::string_view s, float size) {
        ImFont* f = fonts.Pick(text->bold, size * scale);
        const auto lines = WrapText(f, size, s, boxCanvas.x);
        float w = 0.f;
        for (const auto& l : lines) {
          if (f) w = std::max(w, f->CalcTextSizeA(size, FLT_MAX, 0.f, l.c_str()).x);
        }
        return glm::vec2(w, size * 1.15f * static_cast<float>(lines.size()));
      };
      const float size = text->ResolveFontSize(boxCanvas, measure);
      const float px = size * scale;
      ImFont* font = fonts.Pick(text->bold, px);
      if (font && color.a > 0.001f && px >= 1.f) {
        // The half pixel of slack absorbs rounding between canvas and pixel widths; without it a
        // line that just fitted when measured could wrap here.
        const auto lines = WrapText(font, px, text->text, box.w() + 0.5f);
        const float lineH = px * 1.15f;
        const float blockH = lineH * static_cast<float>(lines.size());
        const glm::vec2 pivot = AlignmentPivot(text->alignment);
        // The pivot's y counts upwards, so 1 means the top. Two lines at 20 pixels make a block of
        // 46, which in a box 100 high with pivot 0.5 starts 27 below the top. A block taller than
        // its box gives a negative offset and, when centred, spills evenly both ways.
        float y = box.a.y + (box.h() - blockH) * (1.f - pivot.y);
        // Only light text gets the dark shadow, which sets it off from a bright background; behind
        // dark text it would just blur the letters.
        const bool shadow = Luminance(color) > 0.55f;
        const ImU32 col = Col(color);
        const ImU32 shade = Col({0.f, 0.f, 0.f, 0.4f * color.a});
        const float off = std::max(1.f, px * 0.05f);
        for (const std::string& l : lines) {
          const float w = font->CalcTextSizeA(px, FLT_MAX, 0.f, l.c_str()).x;
          const float x = box.a.x + (box.w() - w) * pivot.x;
          const float ty = y + (lineH - px) * 0.5f;
          // Drawn before the text itself so that the letters lie on top of their shadow.
          if (shadow) dl.AddText(font, px, {x + off * 0.6f, ty + off}, shade, l.c_str());
          dl.AddText(font, px, {x, ty}, col, l.c_str());
          y += lineH;
        }
        ++stats.texts;
      }
    }

    // Comes after the element's own image and text, so a scroll view's background is not cut by
    // its own viewport; the clip applies to the deeper elements that follow.
    if (const ScrollRect* sc = go.GetComponent<ScrollRect>(); sc && sc->enabled()) {
      // Content of a scroll view shows only inside its viewport.
      UiRect view = e.rect;
      // Without a viewport the scroll view's own rectangle does the clipping.
      if (const RectTransform* vp = sc->viewport.get()) view = vp->ComputeRect();
      const UiRect v = map.ToScreen(view);
      dl.PushClipRect({v.min.x, v.min.y}, {v.min.x + v.size.x, v.min.y + v.size.y}, true);
      clips.push_back({e.depth});
    }
  }
  // Scroll views at the end of the list have no later element to close them. Leaving their clips
  // open would cut whatever is drawn into the list next.
  while (!clips.empty()) {
    dl.PopClipRect();
    clips.pop_back();
  }
  return stats;
}

}  // namespace eng
