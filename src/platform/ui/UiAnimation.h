#pragma once
// A panel's intro and outro: fade (through a CanvasGroup, added when missing), scale and/or slide
// between its rest pose and a hidden pose, in REAL seconds, so panels animate while the game is
// frozen at timeScale 0 (pause menu, game over). The end of a play is reported through its callback.
//
// Intro and outro are one motion run both ways: an outro started mid-intro turns back from where the
// panel is, without a jump. The rest pose (anchored position, scale) is taken when a play starts
// from rest, so game code may move a shown panel.
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/anim/Ease.h"
#include "platform/scene/GameObject.h"

namespace eng {

class CanvasGroup;

class UiAnimation : public Component {
 public:
  float duration = 0.25f;  // real seconds, one way
  Ease ease = Ease::OutQuad;  // of the intro; the outro runs the same curve backwards
  bool fade = true;
  bool scale = true;
  float hiddenScale = 0.8f;  // scale factor of the hidden pose
  bool move = false;
  glm::vec2 hiddenOffset{0.f, -100.f};  // anchored offset of the hidden pose
  bool playIntroOnEnable = false;
  bool deactivateOnOutroEnd = true;

  // Activates the object and plays the intro; `onEnd` runs once it is fully shown.
  void PlayIntro(std::function<void()> onEnd = {});
  // Plays the outro; at its end the object is deactivated (deactivateOnOutroEnd) and `onEnd` runs.
  void PlayOutro(std::function<void()> onEnd = {});
  // Without callbacks (for scenarios and the console).
  void Show() { PlayIntro(); }
  void Hide() { PlayOutro(); }
  // Jumps to the end of the current play (callbacks and deactivation included).
  void Finish();

  bool isPlaying() const { return direction_ != 0; }
  bool isPlayingIntro() const { return direction_ > 0; }
  bool isPlayingOutro() const { return direction_ < 0; }
  // 0 hidden .. 1 shown.
  float shown() const { return shown_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  static void Reflect(Reflector<UiAnimation>& r);

 private:
  void Begin(int direction, std::function<void()> onEnd);
  void Apply();
  void End();
  void CaptureRest();
  float shown_ = 1.f;
  int direction_ = 0;  // +1 intro, -1 outro
  bool restCaptured_ = false;
  glm::vec3 restScale_{1.f};
  glm::vec2 restPosition_{0.f};
  std::vector<std::function<void()>> onEnd_;
};

}  // namespace eng
