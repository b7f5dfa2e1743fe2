#pragma once
// The game's sounds, synthesised at start-up so no sound files are needed. Loops ("engine", "fuel",
// "horn", "music", "drive") join their end to their start without a click.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace eng {

namespace synth {
inline constexpr int kSampleRate = 44100;
std::shared_ptr<AudioClip> EngineLoop();  // idle engine at pitch 1; raise pitch with revs
std::shared_ptr<AudioClip> Click();
std::shared_ptr<AudioClip> Beep();
std::shared_ptr<AudioClip> Door();
std::shared_ptr<AudioClip> FuelFlow();
std::shared_ptr<AudioClip> Footstep();
std::shared_ptr<AudioClip> Horn();
std::shared_ptr<AudioClip> Hit();
std::shared_ptr<AudioClip> MusicLoop();  // the calm tune of the menu and of walking
std::shared_ptr<AudioClip> DriveLoop();  // the livelier tune of driving
}  // namespace synth

class AudioClips {
 public:
  // The clip of that name ("engine", "click", "beep", "door", "fuel", "footstep", "horn", "hit",
  // "music", "drive"), made on first use; null and logged for an unknown name. Safe from any thread.
  static std::shared_ptr<const AudioClip> Get(std::string_view name);
  static std::vector<std::string> Names();
  // Makes every clip now (start-up, on a thread of its own), so the first use does not stall a frame.
  static void Preload();
};

}  // namespace eng
