#pragma once
// Draws the engine's UI (every active canvas, back to front) into a Dear ImGui draw list, scaled from
// the canvas's reference resolution to the window. Sprites are drawn in code by name:
//   ""                 plain rectangle            "rounded", "panel"   rounded rectangle
//   "button"           rounded, with a drop edge  "circle", "knob", "dot"  filled ellipse
//   "ring"             circle outline             "gauge"              270-degree dial track
//   "arrow_left/right/up/down"  triangles         "pedal"              rounded with grooves
//   "triangle"         the whole rectangle's, pointing up
//   "spinner"          three quarters of a ring, turned with its object
//   "gradient"         colour at the bottom fading up            "shadow"  soft dark blur
//   "icon_fuel", "icon_food", "icon_water", "icon_heart", "icon_pause", "icon_play", "icon_close",
//   "icon_check", "icon_star", "icon_coin", "icon_gear", "icon_horn", "icon_light", "icon_hand"
// Any other name draws as "rounded".
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;

namespace eng {

class Engine;

// DejaVu Sans at a few pixel sizes, regular and bold; text picks the nearest larger one and scales.
struct UiFonts {
  static constexpr int kSizes = 3;
  static constexpr float kPixelSizes[kSizes] = {20.f, 40.f, 80.f};
  ImFont* regular[kSizes] = {};
  ImFont* bold[kSizes] = {};
  bool fallback = false;  // the font file was missing: ImGui's built-in font stands in
  ImFont* Pick(bool isBold, float pixels) const;
};

// Adds the fonts to `atlas` (built by the caller). Logs and falls back to the built-in font when
// the DejaVu files are missing.
UiFonts LoadUiFonts(ImFontAtlas& atlas);

struct UiPaintStats {
  int images = 0;
  int texts = 0;
  int canvases = 0;
  int drawCalls = 0;  // of the UI drawing, filled in by the layer that draws it
  int triangles = 0;
  bool layerRedrawn = false;  // the UI looked different from the frame before and was drawn again
};

// Draws into `dl` for a window of `windowSize` pixels (the draw list's coordinates).
UiPaintStats PaintUi(const Engine& engine, ImDrawList& dl, const UiFonts& fonts, glm::vec2 windowSize);

// Lines of `text` (rich-text tags removed) wrapped to `maxWidth` pixels at `pixels` size.
std::vector<std::string> WrapText(ImFont* font, float pixels, std::string_view text, float maxWidth);
// Removes <b>, <i>, <color=...>, <size=...> tags and their closing tags.
std::string StripRichText(std::string_view text);

}  // namespace eng
