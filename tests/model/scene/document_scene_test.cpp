// The document's scene queries, boxes and root hiding, and the subtree collections they build on.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "model/cameras_lights/camera.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;

// Scene: a root group moved by (10, 0, 0) holding a cube at its origin, a hidden cube and an
// instance of a library whose root cube is moved by (0, 0, 5); the instance is moved by (0, 20, 0).
struct Scene {
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // With the instance at (0, 20, 0) below the group at (10, 0, 0), this unit cube's world box runs
  // from (10, 20, 5) to (11, 21, 6). That sets the maximum of the box cases below.
  CTavrin3DObject* libraryCube = Testing::MakeCube(library, CTavrinMatrix::Translation(0, 0, 5));
  CTavrinTransformNode* group = Testing::Place(CTavrinTransformNode::Create(document), CTavrinMatrix::Translation(10, 0, 0));
  // The identity placement puts this cube's world box at (10, 0, 0) to (11, 1, 1) under the group,
  // which is the minimum of the box cases.
  CTavrin3DObject* cube = Testing::MakeCube(document, CTavrinMatrix());
  // Placed far off at x = -50, so any box that let a hidden node in would show it in its minimum.
  CTavrin3DObject* hiddenCube = Testing::MakeCube(document, CTavrinMatrix::Translation(-50, 0, 0));
  CTavrinDocumentInstance* instance = Testing::Place(CTavrinDocumentInstance::Create(document), CTavrinMatrix::Translation(0, 20, 0));

  Scene() {
    cube->SetParent(group);
    hiddenCube->SetParent(group);
    hiddenCube->SetHidden(true);
    instance->SetParent(group);
    CTavrinDocumentInstance::SetDocument(instance, library);
  }
};

struct BoxCase {
  const char* name;
  // The entity types whose nodes the box leaves out, not the ones it keeps. A value of 0 keeps
  // every visible node.
  unsigned flags;
  // False when the mask leaves nothing. The corners are then not compared.
  bool valid;
  Vector3d minimum;
  Vector3d maximum;
};

// The cube under the group gives (10, 0, 0) to (11, 1, 1) and the instanced library cube gives
// (10, 20, 5) to (11, 21, 6); their union is the full box. Leaving out instances keeps the first
// box alone. The Scene has no camera, so masking cameras changes nothing.
const BoxCase kBoxCases[] = {
    {"EverythingVisible", 0, true, {10, 0, 0}, {11, 21, 6}},
    {"WithoutInstancedDocuments", EntityType::kDocumentInstance, true, {10, 0, 0}, {11, 1, 1}},
    // The instanced cube is a 3D object as well: nothing is left.
    {"WithoutObjectsNothingIsLeft", EntityType::k3DObject, false, {}, {}},
    {"CameraFlagChangesNothing", EntityType::kCamera, true, {10, 0, 0}, {11, 21, 6}},
};

class DocumentBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DocumentBoxes, GatherAlongTheTransformsWithTheClassFlags) {
  const BoxCase& c = GetParam();
  Scene scene;
  // The scene's own document is asked, so the library cube counts only through the instance.
  const CTavrinBoundingBox box = scene.document->GetBoundingBox(c.flags);
  ASSERT_EQ(box.IsValid(), c.valid);
  if (!c.valid) return;
  EXPECT_EQ(box.GetMinimum().Point(), c.minimum);
  EXPECT_EQ(box.GetMaximum().Point(), c.maximum);
}

INSTANTIATE_TEST_SUITE_P(, DocumentBoxes, ::testing::ValuesIn(kBoxCases),
                         Testing::CaseName{});

TEST(DocumentBoxesOf, HiddenOrSuppressedRootsAndAnEmptyDocumentGiveAnInvalidBox) {
  Scene scene;
  // Suppression is undone before hiding, so each state is checked on its own.
  scene.group->SetSuppressed(true);
  EXPECT_FALSE(scene.document->GetBoundingBox(0).IsValid());
  scene.group->SetSuppressed(false);
  scene.group->SetHidden(true);
  EXPECT_FALSE(scene.document->GetBoundingBox(0).IsValid());
  EXPECT_FALSE(CTavrinDocument::CreateDocument(true)->GetBoundingBox(0).IsValid());
}

TEST(DocumentBoxesOf, BoxesAreCarriedByTheirCornersThroughRotations) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // The two rotations cancel. Carried corner by corner through both matrices, the cube comes back
  // to 0 to 1 in Y and Z. Re-boxing after the inner rotation would leave a wider box.
  CTavrinTransformNode* back = Testing::Place(CTavrinTransformNode::Create(document), CTavrinMatrix::RotationX(-0.5));
  Testing::MakeCube(document, CTavrinMatrix::RotationX(0.5))->SetParent(back);
  const CTavrinBoundingBox box = document->GetBoundingBox(0);
  EXPECT_NEAR(box.GetMinimum().Y(), 0, 1e-12);
  EXPECT_NEAR(box.GetMaximum().Y(), 1, 1e-12);
  EXPECT_NEAR(box.GetMaximum().Z(), 1, 1e-12);
}

TEST(DocumentQueries, SceneNodesByListAndRootsWithoutParents) {
  Scene scene;
  CTavrinCamera* camera = CTavrinCamera::Create(scene.document);
  std::vector<CTavrinSceneNode*> nodes;
  // Without instanced documents, the camera comes first and then the Scene's nodes in the order
  // the fixture made them.
  scene.document->CollectSceneNodes(nodes, false);
  EXPECT_EQ(nodes, (std::vector<CTavrinSceneNode*>{camera, scene.group, scene.cube, scene.hiddenCube, scene.instance}));
  nodes.clear();
  // With instanced documents, the library cube is appended after the document's own nodes.
  scene.document->CollectSceneNodes(nodes, true);
  EXPECT_EQ(nodes, (std::vector<CTavrinSceneNode*>{camera, scene.group, scene.cube, scene.hiddenCube, scene.instance,
                                                   scene.libraryCube}));
  std::vector<CTavrinSceneNode*> roots;
  // Only the camera and the group have no parent. The cubes and the instance sit below the group.
  scene.document->CollectRootNodes(roots);
  EXPECT_EQ(roots, (std::vector<CTavrinSceneNode*>{camera, scene.group}));

  // A document that instances itself is not entered again inside itself.
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(scene.library), scene.library);
  nodes.clear();
  scene.library->CollectSceneNodes(nodes, true);
  // The two nodes are the library cube and the new instance: the library is not walked again
  // through its own instance.
  EXPECT_EQ(nodes.size(), 2u);
}

TEST(DocumentQueries, CollectionsReachInstancedDocumentsOnceAndInHandleOrder) {
  Scene scene;
  CTavrinDocumentInstance* again = CTavrinDocumentInstance::Create(scene.document);
  again->SetParent(scene.group);
  CTavrinDocumentInstance::SetDocument(again, scene.library);

  // The library is instanced twice under the group, yet its cube appears once. The set comparison
  // checks membership, the size check rules out a duplicate, and the sort check holds the order to
  // CTavrinEntityHandleOrder.
  const std::vector<CTavrin3DObject*> objects = scene.group->Collect3DObjects();
  EXPECT_EQ(std::set<CTavrin3DObject*>(objects.begin(), objects.end()),
            (std::set<CTavrin3DObject*>{scene.cube, scene.hiddenCube, scene.libraryCube}));
  EXPECT_EQ(objects.size(), 3u);
  EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end(), CTavrinEntityHandleOrder()));

  CTavrinEntitySet geometries;
  // A type mask applied to a single object reaches its geometry only.
  scene.cube->CollectByTypeMask(geometries, EntityType::kGeometry);
  EXPECT_EQ(geometries, CTavrinEntitySet{scene.cube->GetGeometry()});

  CTavrinEntitySet nodes;
  // Both instances and the group match. The cubes are 3D objects and so stay out.
  scene.document->CollectNodesByTypeMask(nodes, EntityType::kTransformNode | EntityType::kDocumentInstance);
  EXPECT_EQ(nodes, (CTavrinEntitySet{scene.group, scene.instance, again}));
}

TEST(DocumentQueries, CollectingTransformsTwiceFindsThemAgain) {
  Scene scene;
  CTavrinEntitySet first;
  // Collecting must leave no trace, so a second pass over the same subtree finds the same
  // transforms. The cube placed by the identity contributes none.
  scene.group->CollectByTypeMask(first, EntityType::kTransform);
  CTavrinEntitySet second;
  scene.group->CollectByTypeMask(second, EntityType::kTransform);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.size(), 4u);  // the group's, the hidden cube's, the instance's, the library cube's
  EXPECT_EQ(first.count(scene.group->GetTransform()), 1u);
  for (CTavrinEntity* transform : first) {  // a later copy still clones them
    EXPECT_EQ(CTavrinSceneNode::GetTransformCloneMap().count(transform->GetID()), 0u);
  }
}

// Testing::DocumentTest supplies the document that these tests create nodes in.
class DocumentRoots : public Testing::DocumentTest {};

TEST_F(DocumentRoots, HidingAndShowingKeepsRootsHiddenByOtherMeans) {
  CTavrinTransformNode* shown = CTavrinTransformNode::Create(document);
  CTavrinTransformNode* hidden = CTavrinTransformNode::Create(document);
  CTavrinTransformNode* child = CTavrinTransformNode::Create(document);
  child->SetParent(shown);
  hidden->SetHidden(true);
  // Hides every root and marks the ones it hid as auto-hidden. The child is hidden through its
  // parent.
  document->SetRootsHidden(true);
  EXPECT_TRUE(shown->IsHidden());
  EXPECT_TRUE(shown->IsAutoHidden());
  EXPECT_TRUE(child->IsHidden());
  EXPECT_FALSE(hidden->IsAutoHidden());
  // Showing the roots again undoes only what the call hid, so the root hidden beforehand stays
  // hidden.
  document->SetRootsHidden(false);
  EXPECT_FALSE(shown->IsHidden());
  EXPECT_FALSE(child->IsHidden());
  EXPECT_TRUE(hidden->IsHidden());
}

}  // namespace
}  // namespace Tavrin
