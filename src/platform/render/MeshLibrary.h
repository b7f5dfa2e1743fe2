#pragma once
// The procedural art of the game: every mesh the world needs, built in code at first use and shared.
// Meshes stand on y = 0, face +Z and are sized in metres. Each mesh has a list of default materials,
// one per submesh, that scene builders can take as they are or recolour.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace eng {

namespace meshes {
// Primitives (unit sized, centred on the origin except where the name says otherwise).
std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1.f));
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1.f, int segments = 12);  // base at y = 0
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.f, int segments = 12);      // base at y = 0
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int rings = 6, int segments = 10);
std::shared_ptr<Mesh> Plane(float width = 10.f, float depth = 10.f);
std::shared_ptr<Mesh> Grid(float width, float depth, int cellsX, int cellsZ);
// Rolling ground around a straight road along Z: flat near x = 0, hills further out.
std::shared_ptr<Mesh> Terrain(float width, float depth, int cells, unsigned seed);

// A straight piece of road along +Z from z = 0 to `length`: asphalt (0), lane markings (1), verges (2).
std::shared_ptr<Mesh> RoadSegment(float length = 20.f, float width = 7.f, int lanes = 2);
// Trunk (0) and foliage (1); `seed` varies the shape a little so a forest does not repeat.
std::shared_ptr<Mesh> PineTree(unsigned seed = 0);
std::shared_ptr<Mesh> RoundTree(unsigned seed = 0);
std::shared_ptr<Mesh> Fence(float length = 4.f);  // along +Z from z = 0
// Paint (0), glass (1), tyres (2), trim and lights (3).
std::shared_ptr<Mesh> Car();
std::shared_ptr<Mesh> CarBody();
// A traffic van facing +Z: paint (0), glass (1), tyres (2), lamps and hubs (3).
std::shared_ptr<Mesh> TrafficVan();   // the car without wheels
std::shared_ptr<Mesh> CarWheel();  // one wheel around the X axis, centred on the origin: tyre (0), hub (1)
// A side door hinged at its front edge (origin): panel (0), glass (1). Its window follows the body's
// cabin when the hinge is at (±kCarDoorHingeX, 0, kCarDoorHingeZ) on the body mesh (+ for the right).
inline constexpr float kCarDoorHingeX = 0.93f;
inline constexpr float kCarDoorHingeZ = 0.9f;
std::shared_ptr<Mesh> CarDoor(bool rightHand = false);
// The driver's place inside the car body mesh, for a right-hand drive (the driver sits at +x). The
// dials face the driver (-Z); the needle and the wheel models turn on objects put at these points.
struct CockpitDial {
  glm::vec3 centre;  // middle of the dial's face
  float radius;
};
inline constexpr CockpitDial kCockpitSpeedometer{{0.35f, 0.99f, 0.445f}, 0.066f};
inline constexpr CockpitDial kCockpitFuelGauge{{0.235f, 0.995f, 0.445f}, 0.04f};
inline constexpr CockpitDial kCockpitCoolantGauge{{0.465f, 0.995f, 0.445f}, 0.04f};
inline constexpr CockpitDial kCockpitEngineOilGauge{{0.555f, 1.02f, 0.445f}, 0.03f};
inline constexpr glm::vec3 kCockpitSteeringCentre{0.35f, 0.875f, 0.24f};
inline constexpr float kCockpitSteeringTilt = 25.f;  // degrees the wheel's top leans towards the driver
inline constexpr float kCockpitNeedleLift = 0.014f;  // needles stand this far in front of their dial
// Dashboard, instrument cluster with its dial faces, pillars, roof header and door trims, seen from the
// driver's seat, in one material slot coloured per part. Only the driver's side of each
// part is modelled: it is drawn in the cockpit view alone.
std::shared_ptr<Mesh> CarCockpit();
// Rim, hub with spokes and a stripe at the top of the rim, in one material slot coloured per part,
// centred on the origin in the XY plane, facing -Z.
std::shared_ptr<Mesh> SteeringWheel();
// A dial's needle pointing up (+Y) from its pivot at the origin, 1 long, facing -Z.
std::shared_ptr<Mesh> GaugeNeedle();
// Walls (0), roofs (1), pumps (2), glass and signs (3).
std::shared_ptr<Mesh> GasStation();
std::shared_ptr<Mesh> FuelPump();  // body (0), screen and hose (1)
std::shared_ptr<Mesh> Can();       // tin (0), label (1)
std::shared_ptr<Mesh> Jerrycan();  // body (0), cap (1)
// Trousers (0), shirt (1), skin (2), hair (3).
std::shared_ptr<Mesh> Person();
// Fur (0), hooves, nose and antlers (1).
std::shared_ptr<Mesh> Animal();
// Fabric (0), door and poles (1).
std::shared_ptr<Mesh> Tent();
// The tent rolled up for carrying, lying along X: fabric (0), straps and pole ends (1).
std::shared_ptr<Mesh> FoldedTent();
std::shared_ptr<Mesh> Rock(unsigned seed = 0);
}  // namespace meshes

// The catalogue by name, so scenes and scripts can say "tree_pine".
class MeshLibrary {
 public:
  // The shared mesh of that name, built on first use; null (and an error logged) for an unknown name.
  static std::shared_ptr<const Mesh> Get(std::string_view name);
  // One material per submesh; empty for an unknown name.
  static std::vector<Material> DefaultMaterials(std::string_view name);
  static std::vector<std::string> Names();
};

}  // namespace eng
