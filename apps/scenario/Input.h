#pragma once
// What a player's hands do in a scripted run: fingers on the screen (driving buttons and any UI
// object, through the engine's EventSystem, so exactly the handlers a touch reaches run), the
// on-screen joystick, and the first-person player walking up to things and using them.
//
// The scenario commands and the demo trip both call these; none of them is written twice.
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace eng {
class FirstPersonController;
class GameObject;
}  // namespace eng

namespace scenario {

class Runner;

// The four on-screen driving buttons, by the names the scripts use.
enum class DriveKey { Gas, Brake, Left, Right, Fuel };  // Fuel: the refuelling dial's button
std::optional<DriveKey> DriveKeyFromWord(std::string_view word);  // "gas", "brake", "left", "right", "fuel"
std::string_view DriveKeyObjectName(DriveKey key);                // "Gas", "Brake", "Left", "Right"

// The button object of the active driving-controls panel (when no panel is shown, the first panel
// that has it, so a press is ignored as a finger's would be). Throws RunError when the scene has
// no driving controls with that button.
eng::GameObject& FindDriveButton(Runner& runner, DriveKey key);

// A finger goes down on / comes up from `target`; `label` names it in messages. A press on an
// object that no finger can reach (hidden, under a disabled canvas) is ignored, and so is its
// release. Pressing what is held already, or releasing what is not held, throws RunError.
void PressObject(Runner& runner, eng::GameObject& target, const std::string& label);
void ReleaseObject(Runner& runner, eng::GameObject& target, const std::string& label);
// A tap: down and up at once. An object outside any canvas falls back to its Button's own click.
void ClickObject(Runner& runner, eng::GameObject& target, const std::string& label);

// Holds the joystick at `value` (-1..1 on each axis) for `seconds` of frames, then lets it go.
void HoldJoystick(Runner& runner, float x, float y, double seconds);

// The player on foot: ReferenceManager.FpsPlayer's character, else the "Player"-tagged object's.
// Throws RunError when the scene has none.
eng::FirstPersonController& FindPlayer(Runner& runner);

// Longest walk before walk-to gives up, in simulated seconds.
inline constexpr double kWalkTimeoutSeconds = 30.0;

// Walks the player towards `target` until it is within reach, with real character physics and
// frames running. Returns an empty string when it got there, otherwise why not.
std::string WalkTo(Runner& runner, eng::GameObject& target, const std::string& label);
// How near (on the ground plane) the player must come to a point beside an object.
inline constexpr float kWalkBesideTolerance = 0.4f;
// Walks the player, straight, to the point `offset` metres from `target` in its own frame (x to its
// right, y ahead of it), until within kWalkBesideTolerance of it; the point follows the object as
// it moves. Returns an empty string when it got there, otherwise why not.
std::string WalkBeside(Runner& runner, eng::GameObject& target, glm::vec2 offset, const std::string& label);
// Turns the player so the use ray falls on `target`, runs a frame and uses it. Returns an empty
// string when it was used, otherwise why not (out of reach, nothing usable hit).
std::string UseObject(Runner& runner, eng::GameObject& target, const std::string& label);
// Turns the player's look onto `target` and runs a frame, without using it (any distance).
// Returns an empty string when the player turned, otherwise why not.
std::string AimPlayer(Runner& runner, eng::GameObject& target, const std::string& label);
// Turns the player's look by `degrees` (x to the right, y up), as a thumb dragged across the
// screen, and runs a frame. Returns an empty string when the player turned, otherwise why not.
std::string LookPlayer(Runner& runner, glm::vec2 degrees);

}  // namespace scenario
