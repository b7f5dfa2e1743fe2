#pragma once
// Process-wide audio state shared by the sound code: the two volumes and the two mute flags. It is
// not part of any scene, is created on first access and lives as long as the process.
class GameManager {
 public:
  static GameManager& Instance();

  float soundvalue = 0.5f;  // sound-effects volume
  float musicvalue = 0.2f;  // music volume
  bool isSoundMute = false;  // set while the application is paused (behind a full-screen advert)
  bool isMusicMute = false;

 private:
  GameManager() = default;
  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;
};
