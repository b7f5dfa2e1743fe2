#pragma once
// The ears of the scene (usually on the camera). The first active listener places 3D sounds; the
// listener volume and pause apply to everything the engine plays.
#include "platform/scene/GameObject.h"

namespace eng {

class AudioListener : public Component {
 public:
  // Of the current engine's audio (1 = full).
  static float volume();
  static void SetVolume(float v);
  static bool pause();
  static void SetPause(bool paused);

  static void Reflect(Reflector<AudioListener>& r);
};

}  // namespace eng
