// Procedural meshes, bounds and view culling: pure geometry, no window needed.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Frustum.h"
#include "platform/render/MeshLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"

namespace {

using eng::Bounds;
using eng::Mesh;
using eng::MeshBuilder;

glm::vec3 Centroid(const Mesh& m, std::size_t tri) {
  return (m.vertices[m.indices[tri * 3]].position + m.vertices[m.indices[tri * 3 + 1]].position +
          m.vertices[m.indices[tri * 3 + 2]].position) /
         3.f;
}

// For a convex solid every face normal points away from the solid's centre; a face wound the wrong
// way is culled from the outside and the object shows holes.
void ExpectOutward(const Mesh& m, glm::vec3 centre) {
  // An ASSERT here leaves only this helper, and the calling test goes on. Without it a mesh with
  // no triangles would pass unchecked.
  ASSERT_GT(m.triangleCount(), 0u) << m.name;
  for (std::size_t t = 0; t < m.triangleCount(); ++t) {
    const glm::vec3 n = m.vertices[m.indices[t * 3]].normal;
    // The order of the corners sets the cross product's sign: (0,0,0), (1,0,0), (0,1,0) gives +Z,
    // and swapping the last two gives -Z.
    const glm::vec3 a = m.vertices[m.indices[t * 3]].position, b = m.vertices[m.indices[t * 3 + 1]].position,
                    c = m.vertices[m.indices[t * 3 + 2]].position;
    EXPECT_GT(glm::dot(n, Centroid(m, t) - centre), 0.f) << m.name << " triangle " << t;
    // The stored normal agrees with the winding the renderer treats as front.
    EXPECT_GT(glm::dot(n, glm::cross(b - a, c - a)), 0.f) << m.name << " triangle " << t;
  }
}

TEST(RenderMesh, EveryLibraryMeshIsDrawableWithOneMaterialPerSubmesh) {
  const auto names = eng::MeshLibrary::Names();
  // Guards the loop below, which would pass on an empty list without checking anything.
  ASSERT_GE(names.size(), 15u);
  for (const std::string& name : names) {
    auto mesh = eng::MeshLibrary::Get(name);
    ASSERT_TRUE(mesh) << name;
    EXPECT_EQ(mesh->Validate(), "") << name;
    EXPECT_GT(mesh->triangleCount(), 0u) << name;
    EXPECT_EQ(eng::MeshLibrary::DefaultMaterials(name).size(), mesh->submeshes.size()) << name;
    EXPECT_GT(glm::length(mesh->bounds.max - mesh->bounds.min), 0.05f) << name;
    if (const auto& far = mesh->lod) {
      // The far stand-in takes the same materials, so it must have the same submeshes, and it must
      // be cheaper and about as big, or it would pop in and out as the camera moves.
      SCOPED_TRACE(name + "'s far stand-in");
      EXPECT_EQ(far->Validate(), "");
      EXPECT_EQ(far->submeshes.size(), mesh->submeshes.size());
      EXPECT_LT(far->triangleCount(), mesh->triangleCount() / 2);
      EXPECT_GT(mesh->lodDistance, 20.f);
      // Compares size on all three axes at once: with extents of length 4, the difference may be
      // just under 1.4 long.
      EXPECT_LT(glm::length(far->bounds.extents() - mesh->bounds.extents()), 0.35f * glm::length(mesh->bounds.extents()));
    }
  }
  for (const char* withFar : {"tree_pine", "tree_round"}) EXPECT_TRUE(eng::MeshLibrary::Get(withFar)->lod) << withFar;
  const auto longFence = eng::meshes::Fence(40.f);
  ASSERT_TRUE(longFence->lod);
  EXPECT_EQ(longFence->lod->submeshes.size(), longFence->submeshes.size());
  EXPECT_LT(longFence->lod->triangleCount(), longFence->triangleCount() / 2);
  EXPECT_EQ(eng::MeshLibrary::Get("tree_pine"), eng::MeshLibrary::Get("tree_pine"));  // shared, built once
}

TEST(RenderMesh, UnknownMeshNameIsLoggedAndGivesNothing) {
  eng::LogCapture logs;
  // The result is null, so callers have to check it before use; the log line carries the unknown
  // name.
  EXPECT_EQ(eng::MeshLibrary::Get("flying_saucer"), nullptr);
  EXPECT_TRUE(logs.contains(eng::LogLevel::Error, "flying_saucer"));
  EXPECT_TRUE(eng::MeshLibrary::DefaultMaterials("flying_saucer").empty());
}

TEST(RenderMesh, ConvexPrimitivesFaceOutward) {
  // Each centre must lie inside its solid. The cylinder's is half its height of 2, the cone's a
  // quarter of it, and the prism's a third of 1.5, since those shapes stand on y = 0; the box and
  // sphere are centred on the origin.
  ExpectOutward(*eng::meshes::Box({2.f, 1.f, 3.f}), {0, 0, 0});
  ExpectOutward(*eng::meshes::Cylinder(0.5f, 2.f, 7), {0, 1.f, 0});
  ExpectOutward(*eng::meshes::Cone(0.5f, 2.f, 9), {0, 0.5f, 0});
  ExpectOutward(*eng::meshes::Sphere(1.f, 5, 8), {0, 0, 0});
  MeshBuilder prism("prism");
  prism.AddPrism({0, 0, 0}, 2.f, 1.5f, 3.f);
  ExpectOutward(*prism.Build(), {0, 0.5f, 0});
}

TEST(RenderMesh, MirroredPlacementKeepsFacesOutward) {
  MeshBuilder mb("mirrored");
  // The rightmost matrix acts first: the box moves to x = 3 and is then mirrored to x = -3, the
  // centre passed below. Mirroring reverses the winding, so the builder has to reverse the index
  // order to keep front faces outside.
  mb.SetTransform(glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f}) * glm::translate(glm::mat4(1.f), {3.f, 0.f, 0.f}));
  mb.AddBox({0, 0, 0}, {1, 1, 1});
  ExpectOutward(*mb.Build(), {-3.f, 0, 0});
}

TEST(RenderMesh, GridAndRoadFaceUp) {
  for (const auto& m : {eng::meshes::Grid(10.f, 10.f, 4, 3), eng::meshes::RoadSegment(20.f, 7.f, 2),
                        eng::meshes::Terrain(100.f, 100.f, 8, 3)}) {
    // For a unit normal, y above 0.2 allows slopes up to about 78 degrees, which leaves room for
    // hilly terrain.
    for (const eng::Vertex& v : m->vertices) ASSERT_GT(v.normal.y, 0.2f) << m->name;
  }
  auto road = eng::meshes::RoadSegment(20.f, 7.f, 3);
  ASSERT_EQ(road->submeshes.size(), 3u);
  // Lane markings sit above the asphalt, or the depth test hides them.
  float asphalt = -1e9f, paintMin = 1e9f;
  // Indices are read from 0 without firstIndex, which relies on the asphalt being the first
  // submesh. The paint loop below has to add its offset.
  for (std::uint32_t i = 0; i < road->submeshes[0].indexCount; ++i) {
    asphalt = std::max(asphalt, road->vertices[road->indices[i]].position.y);
  }
  for (std::uint32_t i = 0; i < road->submeshes[1].indexCount; ++i) {
    paintMin = std::min(paintMin, road->vertices[road->indices[road->submeshes[1].firstIndex + i]].position.y);
  }
  // The highest asphalt is held against the lowest paint, so no marking may dip under the surface
  // anywhere.
  EXPECT_GT(paintMin, asphalt);
  // The end lies at the full length of 20, not at 10, so the road starts at its origin and is not
  // centred on it.
  EXPECT_NEAR(road->bounds.max.z, 20.f, 1e-4f);
}

TEST(RenderMesh, ValidateReportsBrokenMeshes) {
  struct Case {
    const char* what;
    void (*breakIt)(Mesh&);
    const char* expect;
  };
  // Each change breaks one rule and leaves the stored bounds and submesh ranges as they were.
  // Taking 3 from indexCount, for instance, leaves one triangle that no submesh draws.
  const Case cases[] = {
      {"index past the end", [](Mesh& m) { m.indices[1] = 9999; }, "past the last vertex"},
      {"half a triangle", [](Mesh& m) { m.indices.pop_back(); }, "multiple of 3"},
      {"unnormalised normal", [](Mesh& m) { m.vertices[0].normal *= 2.f; }, "unit length"},
      {"submesh gap", [](Mesh& m) { m.submeshes[0].indexCount -= 3; }, "cover"},
      {"stale bounds", [](Mesh& m) { m.vertices[0].position.x += 50.f; }, "outside the bounds"},
  };
  for (const Case& c : cases) {
    auto mesh = eng::meshes::Box();
    // The box has to be valid before the change, so that the message found afterwards comes from
    // this case.
    ASSERT_EQ(mesh->Validate(), "");
    c.breakIt(*mesh);
    EXPECT_NE(mesh->Validate().find(c.expect), std::string::npos) << c.what << ": " << mesh->Validate();
  }
}

TEST(RenderMesh, TransformedBoundsContainTheRotatedBox) {
  const Bounds b{{-1.f, 0.f, -2.f}, {1.f, 1.f, 2.f}};
  const glm::mat4 m = glm::translate(glm::mat4(1.f), {10.f, 0.f, 0.f}) *
                      glm::rotate(glm::mat4(1.f), glm::radians(90.f), {0.f, 1.f, 0.f});
  // A quarter turn about Y swaps the X and Z sizes: z of -2 to 2 becomes x of -2 to 2, and moving
  // by 10 gives 8 to 12. Height is unaffected.
  const Bounds t = b.Transformed(m);
  EXPECT_NEAR(t.min.x, 8.f, 1e-4f);
  EXPECT_NEAR(t.max.x, 12.f, 1e-4f);
  EXPECT_NEAR(t.min.z, -1.f, 1e-4f);
  EXPECT_NEAR(t.max.z, 1.f, 1e-4f);
  EXPECT_NEAR(t.max.y, 1.f, 1e-4f);
}

// Gives each test its own engine with one camera at the origin looking along +Z. The engine owns
// the camera's object, so cam is valid only as long as the engine lives.
class RenderCameraTest : public ::testing::Test {
 protected:
  eng::Engine engine;
  eng::Camera* cam = nullptr;
  void SetUp() override {
    eng::GameObject& go = engine.CreateObject("Camera");
    cam = &go.AddComponent<eng::Camera>();
    cam->fieldOfView = 60.f;
    cam->nearClipPlane = 0.5f;
    cam->farClipPlane = 100.f;
  }
  // The matrices are read at the time of the call, so a test that turns the camera has to do so
  // before asking for the frustum.
  eng::Frustum frustum(float aspect = 16.f / 9.f) const {
    return eng::Frustum(cam->ProjectionMatrix(aspect) * cam->ViewMatrix());
  }
};

TEST_F(RenderCameraTest, FrustumKeepsWhatTheCameraSeesAndCullsTheRest) {
  struct Case {
    const char* what;
    glm::vec3 centre;
    float half;
    bool visible;
  };
  // The 60 degrees are vertical, so at 16:9 the view reaches about 1.03 * z to each side. The
  // straddling box spans x from -22 to -14 and z from 6 to 14; its far edge at z = 14 meets a
  // limit of about 14.4 and is just seen. The huge box has all its corners outside, so testing
  // corners alone would wrongly cull it.
  const Case cases[] = {
      {"ahead", {0, 0, 10}, 1.f, true},
      {"behind", {0, 0, -10}, 1.f, false},
      {"past the far plane", {0, 0, 110}, 1.f, false},
      {"closer than the near plane", {0, 0, 0.2f}, 0.1f, false},
      {"far to the left", {-40, 0, 10}, 1.f, false},
      {"above the view", {0, 30, 10}, 1.f, false},
      {"straddling the left edge", {-18, 0, 10}, 4.f, true},
      {"huge box around the camera", {0, 0, 0}, 500.f, true},
  };
  const eng::Frustum f = frustum();
  for (const Case& c : cases) {
    EXPECT_EQ(f.Intersects({c.centre - glm::vec3(c.half), c.centre + glm::vec3(c.half)}), c.visible) << c.what;
  }
}

TEST_F(RenderCameraTest, FrustumFollowsTheCameraTurning) {
  cam->transform().SetEulerAngles({0.f, 90.f, 0.f});  // now looking along +X
  const eng::Frustum f = frustum();
  EXPECT_TRUE(f.Intersects({{19, -1, -1}, {21, 1, 1}}));
  // The same box on +Z, straight ahead before the turn, is now off to the side.
  EXPECT_FALSE(f.Intersects({{-1, -1, 19}, {1, 1, 21}}));
  EXPECT_TRUE(f.Contains(glm::vec3(5, 0, 0)));
}

TEST_F(RenderCameraTest, WorldAxesLandWhereAPlayerExpects) {
  // Looking along +Z with +Y up, +X is on the right of the screen and +Y at the top.
  const float aspect = 16.f / 9.f;
  const glm::vec3 centre = cam->WorldToViewportPoint({0, 0, 10}, aspect);
  EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
  // The z value is the distance along the view in world units, and it turns negative for points
  // behind the camera.
  EXPECT_NEAR(centre.z, 10.f, 1e-4f);
  EXPECT_GT(cam->WorldToViewportPoint({2, 0, 10}, aspect).x, 0.5f);
  EXPECT_GT(cam->WorldToViewportPoint({0, 2, 10}, aspect).y, 0.5f);
  EXPECT_LT(cam->WorldToViewportPoint({0, 0, -10}, aspect).z, 0.f);
  // The ray through a viewport point comes back to the same point.
  const eng::Ray r = cam->ViewportPointToRay({0.8f, 0.3f}, aspect);
  // The distance of 20 is arbitrary, as every point along the ray projects to the same viewport
  // position.
  const glm::vec3 back = cam->WorldToViewportPoint(r.origin + r.direction * 20.f, aspect);
  EXPECT_NEAR(back.x, 0.8f, 1e-3f);
  EXPECT_NEAR(back.y, 0.3f, 1e-3f);
}

TEST_F(RenderCameraTest, MainCameraPrefersTheTaggedOne) {
  eng::GameObject& other = engine.CreateObject("Other");
  other.AddComponent<eng::Camera>();
  // The fixture's camera was created first and has no tag, so picking by age would fail here. Once
  // the tagged object is inactive, the untagged camera takes over.
  other.tag = "MainCamera";
  EXPECT_EQ(eng::Camera::main(), other.GetComponent<eng::Camera>());
  other.SetActive(false);
  EXPECT_EQ(eng::Camera::main(), cam);
}

TEST(RenderMeshRenderer, GlowIsAnExtraMaterialThatComesAndGoes) {
  eng::Engine engine;
  eng::GameObject& go = engine.CreateObject("Can");
  eng::MeshRenderer& r = eng::AddMesh(go, "jerrycan");
  const std::size_t base = r.materials.size();
  r.SetGlow(true);
  r.SetGlow(true);  // no second outline
  // With two base materials the count would go 2, 3, 3 and back to 2. The glow sits at the end, so
  // the mesh's own materials keep their submesh positions.
  EXPECT_EQ(r.materials.size(), base + 1);
  EXPECT_TRUE(r.hasGlow());
  EXPECT_TRUE(r.materials.back().isGlow());
  r.SetGlow(false);
  EXPECT_EQ(r.materials.size(), base);
  go.transform().SetPosition({5.f, 0.f, 0.f});
  // The bounds have to follow the transform: left at the origin, their minimum could not pass 4.5.
  EXPECT_GT(r.worldBounds().min.x, 4.5f);
}

}  // namespace
