/*
 * Builds the fixed scene that the writer tests read back: a marker group holding a hidden textured
 * mesh, plus a camera, a spot light and a directional light under the root. Every object comes
 * from the one `Manager`, and each node is given its attribute and transform before being attached
 * to its parent. The mesh is filled in a set order: control points, then a layer with normals,
 * UVs, textures and materials, then polygons. Last, the scene is declared Z-up and converted to
 * Y-up.
 */
#include "tests/platform/fbx/sample_scene.h"

#include "platform/fbx/camera.h"
#include "platform/fbx/light.h"
#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/phong_material.h"
#include "platform/fbx/texture.h"

namespace Tavrin::Platform::Fbx::Testing {

Scene* BuildSampleScene(Manager& manager) {
  Scene* scene = manager.CreateScene("");
  Node* root = scene->GetRootNode();

  Node* group = manager.Create<Node>("Group");
  group->SetNodeAttribute(manager.Create<Marker>("Group"));
  group->SetLclTranslation({10, 0, 0});
  root->AddChild(group);

  PhongMaterial* brick = manager.Create<PhongMaterial>("Brick");
  brick->SetEmissiveColor({0.1, 0.0, 0.0});
  brick->SetAmbientColor({0.0, 0.2, 0.0});
  brick->SetDiffuseColor({0.5, 0.25, 0.125});
  brick->SetSpecularColor({0.0, 0.0, 0.3});
  brick->SetTransparencyFactor(0.75);
  UserProperty* opacity = brick->CreateUserProperty("TavrinOpacity", "TavrinOpacity");
  opacity->SetFlag(PropertyFlag::User, true);
  opacity->SetFlag(PropertyFlag::Animatable, false);
  opacity->Set(0.25);
  brick->SetShadingModel("Phong");
  Texture* texture = manager.Create<Texture>("Diffuse Texture");
  texture->SetFileName("textures\\brick.png");

  Mesh* mesh = manager.Create<Mesh>("Wall");
  Node* wall = manager.Create<Node>("Wall");
  wall->SetNodeAttribute(mesh);
  wall->SetVisibility(false);
  wall->SetLclTranslation({0, 5, 0});
  wall->SetLclRotation({0, 0, 90});
  wall->SetLclScaling({2, 2, 2});
  group->AddChild(wall);
  // Points 0 to 3 form a unit square in the z = 0 plane, and point 4 at (0.5, 2, 0) is the apex of
  // the triangle above it.
  const Double3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 2, 0}};
  mesh->InitControlPoints(5);
  std::copy(std::begin(points), std::end(points), mesh->GetControlPoints());
  mesh->CreateLayer();
  Layer* layer = mesh->GetLayer(0);
  LayerElementNormal* normals = mesh->CreateElementNormal("");
  LayerElementUV* uvs = mesh->CreateElementUV("DiffuseUV");
  // One normal and one UV per control point, in point order; each UV copies the point's x and y,
  // so the apex gets UV (0.5, 2).
  for (const Double3& p : points) {
    normals->GetDirectArray().Add({0, 0, 1});
    uvs->GetDirectArray().Add({p.x, p.y});
  }
  layer->SetNormals(normals);
  layer->SetUVs(uvs);
  LayerElementTexture* textures = mesh->CreateElementTexture("Diffuse Texture");
  layer->SetDiffuseTextures(textures);
  layer->SetMaterials(mesh->CreateElementMaterial(""));
  // The returned index is what each polygon stores in the texture index array below.
  const int textureIndex = textures->GetDirectArray().Add(texture);
  const int materialIndex = wall->AddMaterial(brick);
  // A quad, then a triangle on the quad's top edge 3-2 that reaches up to the apex.
  const std::vector<std::vector<int>> polygons = {{0, 1, 2, 3}, {3, 2, 4}};
  for (std::size_t p = 0; p < polygons.size(); ++p) {
    mesh->BeginPolygon(materialIndex);
    for (int corner : polygons[p]) mesh->AddPolygon(corner);
    mesh->EndPolygon();
    // Entry p of the texture index array belongs to polygon p, so both polygons point at the
    // single brick texture.
    textures->GetIndexArray().SetAt(static_cast<int>(p), textureIndex);
  }

  Node* cam = manager.Create<Node>("Cam");
  Camera* camera = manager.Create<Camera>("Cam");
  camera->SetFieldOfView(45.0);
  camera->SetNearPlane(0.001);
  cam->SetNodeAttribute(camera);
  cam->SetLclRotation({90, 0, 0});
  // Turning rotation on goes with the post-rotation set next, which turns the camera's view axis.
  cam->SetRotationActive(true);
  cam->SetPostRotation({0, -90, 0});
  cam->SetLclTranslation({0, -10, 2});
  root->AddChild(cam);

  Node* spot = manager.Create<Node>("Spot");
  Light* spotLight = manager.Create<Light>("Spot");
  spotLight->SetLightType(LightType::Spot);
  spotLight->SetColor({1, 0.5, 0.25});
  spotLight->SetIntensity(2.5);
  spotLight->SetConeAngle(30.0);
  spot->SetNodeAttribute(spotLight);
  spot->SetLclTranslation({0, 0, 10});
  spot->SetPostRotation({-90, 0, 0});
  root->AddChild(spot);

  Node* sun = manager.Create<Node>("Sun");
  Light* sunLight = manager.Create<Light>("Sun");
  sunLight->SetLightType(LightType::Directional);
  sun->SetNodeAttribute(sunLight);
  root->AddChild(sun);

  // The Z-up declaration comes before the conversion, so the scene reaches the Y-up conversion
  // already marked Z-up, as the header describes.
  scene->GetGlobalSettings().SetAxisSystem(AxisSystem::ZUpRightHanded());
  AxisSystem::YUpRightHanded().ConvertScene(*scene);
  return scene;
}

}  // namespace Tavrin::Platform::Fbx::Testing
