/*
 * Static shortcuts to the current engine's AudioSystem, which holds the listener's volume and
 * pause. With no current engine, reads answer full volume and not paused, and writes are dropped.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/AudioSystem.h"
#include "platform/scene/Engine.h"

namespace eng {

float AudioListener::volume() {
  Engine* e = Engine::Current();
  return e ? e->system<AudioSystem>().listenerVolume() : 1.f;
}

void AudioListener::SetVolume(float v) {
  if (Engine* e = Engine::Current()) e->system<AudioSystem>().SetListenerVolume(v);
}

bool AudioListener::pause() {
  Engine* e = Engine::Current();
  return e && e->system<AudioSystem>().listenerPaused();
}

void AudioListener::SetPause(bool paused) {
  if (Engine* e = Engine::Current()) e->system<AudioSystem>().SetListenerPaused(paused);
}

void AudioListener::Reflect(Reflector<AudioListener>& r) {}

}  // namespace eng
