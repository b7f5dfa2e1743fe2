#pragma once
// One hitch-hiker stop: the figures waiting there, their group, the stop's trigger zone and where the
// scene camera stands while they signal. At start the stop shuffles its figures and shows some of them.
#include <vector>

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/time/Routine.h"

class Check_If_Quest_Enable;

class Bus_Candidates_List : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> candidates_List;  // each with a CandidateBehavior
  eng::Ref<eng::GameObject> parent_Candidates;              // their parent, shown and hidden as a group
  eng::Ref<eng::GameObject> _check_Collider;                // the object of the stop's Check_If_Quest_Enable
  eng::Ref<eng::GameObject> Camera_Movement_Transform;
  std::vector<eng::Ref<eng::GameObject>> candidates_List_After_Shuffling;

  static constexpr int kFigures = 3;

  // A stop starts when its chunk first shows it, in the middle of a drive, and its figures wake then:
  // the scene's start sizes their lists beforehand.
  void ReserveForStart();

  void Start() override;
  // Every figure of the stop, shown or not, starts signalling to the car.
  void Candidates_Lift_Animation_Start();
  // Turns `camera` toward Camera_Movement_Transform's rotation every 0.02 s until stopped.
  void StartCameraTurn(eng::GameObject& camera);
  void StopCameraTurn();
  Check_If_Quest_Enable* zone() const;

  // Every stop of every chunk on the road: its figure group shown or hidden, its trigger zone open or
  // shut (`zones`), or left as it is when `zones` is not given.
  static void SetAllOnRoad(bool people, int zones);
  static constexpr int kLeaveZones = -1;

  static void Reflect(eng::Reflector<Bus_Candidates_List>& r);

 private:
  eng::Routine CameraTurn(eng::Ref<eng::GameObject> camera);
  eng::RoutineHandle cameraTurn_;
};
