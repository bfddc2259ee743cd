// The node step of the FBX export: an FBX node with a mesh, marker, camera or light attribute per
// visible scene node, placed by its local matrix.

#include "exchange/fbx/fbx_writer_handler.h"
#include "model/cameras_lights/basic_light.h"
#include "model/cameras_lights/basic_light_kinds.h"
#include "model/cameras_lights/camera.h"
#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/scene/object_3d.h"
#include "model/scene/scene_node.h"
#include "model/scene/transform.h"
#include "platform/fbx/fbx.h"

namespace Tavrin {

namespace Fbx = Platform::Fbx;

namespace {

// Whether a 3D object (or 3D character) is written as a mesh: its geometry's polygons table holds a
// polygon. Otherwise it is written as a marker.
bool HasPolygons(const CTavrin3DObject* object) {
  const CTavrinGeometry* geometry = object->GetGeometry();
  const CTavrinPolygonsTable* polygons = geometry ? geometry->GetPolygonsTable() : nullptr;
  return polygons && polygons->GetSize() > 0;
}

}  // namespace

bool CTavrinFBXWriterHandler::BuildNodes(CTavrinDocument* document, CTavrinTransform* root) {
  if (!document) return false;
  // The document's own scene nodes only: a document instance is written as a marker and the nodes
  // of the document it places are not written.
  std::vector<CTavrinSceneNode*> nodes;
  document->CollectSceneNodes(nodes, false);
  for (CTavrinSceneNode* node : nodes) {
    if (!node || node->IsHidden()) continue;
    switch (node->GetType()) {
      case EntityType::k3DObject:
      case EntityType::kChar3D: {
        auto* object = static_cast<CTavrin3DObject*>(node);
        if (HasPolygons(object)) {
          BuildMesh(object, root);
        } else {
          BuildMarker(node, root);
        }
        break;
      }
      case EntityType::kCamera:
        BuildCamera(static_cast<CTavrinCamera*>(node), root);
        break;
      case EntityType::kLightSource:
        BuildLight(static_cast<CTavrinLightSource*>(node), root);
        break;
      default:
        BuildMarker(node, root);
        break;
    }
  }
  return true;
}

Fbx::Node* CTavrinFBXWriterHandler::CreateNode(CTavrinSceneNode* sceneNode, const std::string& name,
                                               CTavrinTransform* root) {
  Fbx::Node* node = manager_->Create<Fbx::Node>(name);
  CTavrinMatrix local;
  if (const CTavrinTransform* transform = sceneNode->GetTransform()) local = transform->GetMatrix();
  if (root && !sceneNode->GetParent(true)) local = root->GetMatrix() * local;
  // The model keeps the translation in the last column, the file's matrix in the last row.
  Fbx::XMatrix matrix;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) matrix.m[row][column] = local(column, row);
  }
  node->SetLclTranslation(matrix.GetT());
  node->SetLclRotation(matrix.GetR());
  node->SetLclScaling(matrix.GetS());
  sceneNodes_.push_back(sceneNode);
  fbxNodes_.push_back(node);
  ++nodeCount_;
  return node;
}

bool CTavrinFBXWriterHandler::BuildMesh(CTavrin3DObject* object, CTavrinTransform* root) {
  const std::string name = UniqueName(meshNameTable_, *object->GetName(), u"Object");
  auto* mesh = manager_->Create<Fbx::Mesh>(name);
  Fbx::Node* node = CreateNode(object, name, root);
  node->SetNodeAttribute(mesh);
  node->SetVisibility(!object->IsSuppressed());
  FillMesh(mesh, node, object);
  return true;
}

bool CTavrinFBXWriterHandler::BuildMarker(CTavrinSceneNode* sceneNode, CTavrinTransform* root) {
  const std::string name = UniqueName(markerNameTable_, *sceneNode->GetName(), u"Group");
  auto* marker = manager_->Create<Fbx::Marker>(name);
  CreateNode(sceneNode, name, root)->SetNodeAttribute(marker);
  return true;
}

bool CTavrinFBXWriterHandler::BuildCamera(CTavrinCamera* camera, CTavrinTransform* root) {
  const std::string name = UniqueName(cameraNameTable_, *camera->GetName(), u"Camera");
  auto* attribute = manager_->Create<Fbx::Camera>(name);
  Fbx::Node* node = CreateNode(camera, name, root);
  // The file's cameras look along +X, ours along -Z: the post-rotation turns the one onto the other.
  node->SetRotationActive(true);
  node->SetPostRotation({0.0, -90.0, 0.0});
  node->SetNodeAttribute(attribute);
  // The scene's angle is the vertical one (as SketchUp measures it); the aspect gives the other.
  attribute->SetFieldOfView(camera->GetFieldOfView());
  attribute->SetAspectRatio(camera->GetProjection().aspect);
  attribute->SetNearPlane(0.001);
  return true;
}

bool CTavrinFBXWriterHandler::BuildLight(CTavrinLightSource* source, CTavrinTransform* root) {
  const CTavrinLight* light = source->GetLight();
  const CTavrinBasicLight* basic = light ? light->GetBasicLight() : nullptr;
  if (!basic) return BuildMarker(source, root);
  const std::string name = UniqueName(lightNameTable_, *source->GetName(), u"Light");
  auto* attribute = manager_->Create<Fbx::Light>(name);
  Fbx::Node* node = CreateNode(source, name, root);
  // The file's lights shine along -Y, ours along -Z: the post-rotation turns the one onto the other.
  // Unlike cameras, lights do not switch rotation on.
  node->SetPostRotation({-90.0, 0.0, 0.0});
  node->SetNodeAttribute(attribute);
  const CTavrinString kind = basic->GetClassName();
  if (kind == CTavrinString(CTavrinBasicDirectionalLight::kClassName) ||
      kind == CTavrinString(CTavrinBasicSunLight::kClassName)) {
    attribute->SetLightType(Fbx::LightType::Directional);
  } else if (kind == CTavrinString(CTavrinBasicSpotLight::kClassName)) {
    attribute->SetLightType(Fbx::LightType::Spot);
    attribute->SetConeAngle(static_cast<const CTavrinBasicSpotLight*>(basic)->GetConeAngle());
  } else {
    // Point, area and IES lights.
    attribute->SetLightType(Fbx::LightType::Point);
  }
  const CTavrinColor& color = basic->GetColor();
  attribute->SetColor({color.r, color.g, color.b});
  attribute->SetIntensity(basic->GetPower());
  return true;
}

}  // namespace Tavrin
