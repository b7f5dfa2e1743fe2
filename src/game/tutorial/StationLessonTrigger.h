#pragma once
// What the station lesson's triggers share: they react only to the tutorial car's collider (tag
// "Tutorial") and only while the station lesson is not done.
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace stationlesson {

bool LessonRunning();
bool IsTutorialCar(const eng::Collider& other);
void Show(const eng::Ref<eng::GameObject>& go, bool on);
void Tag(const eng::Ref<eng::GameObject>& go, const char* tag);
// Shows hint k and makes it the standing hint.
void Standing(int k);

}  // namespace stationlesson
