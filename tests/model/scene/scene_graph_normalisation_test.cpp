// Normalising a document's scene graph into parts and assemblies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/cameras_lights/camera.h"
#include "model/core/document.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

using Testing::DocumentIsConsistent;
using Testing::ExpectMatrixNear;
using Testing::Place;

// Short names for the scene-node kinds that the tests compare; after normalisation a 3D object is
// expected to keep kTransformKind, while the group above it becomes kPart.
constexpr int kPart = CTavrinSceneNode::kPart;
constexpr int kAssembly = CTavrinSceneNode::kAssembly;
constexpr int kTransformKind = CTavrinSceneNode::kTransformKind;

// The quarter turn acts first and the shift second, because the right-hand factor applies first
// (see ComposesFromTheRootDown in the scene node tests): (0,1,0) turns to (0,0,1), then moves to
// (1,2,4). Shifting first would give a different point, so a placement multiplied in the wrong
// order fails the world-matrix checks.
CTavrinMatrix TurnAndShift() { return CTavrinMatrix::Translation(1, 2, 3) * Testing::QuarterTurnX(); }

// A null parent leaves the new transform node as a root of the document, because SetParent is
// skipped entirely.
CTavrinTransformNode* MakeGroup(CTavrinDocument* document, CTavrinSceneNode* parent) {
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
  if (parent) group->SetParent(parent);
  return group;
}

// With a null parent the object stays parentless, which is the case normalisation gathers under a
// newly created part.
CTavrin3DObject* MakeObject(CTavrinDocument* document, CTavrinSceneNode* parent) {
  CTavrin3DObject* object = CTavrin3DObject::Create(document);
  if (parent) object->SetParent(parent);
  return object;
}

// A removed node: hidden, without a parent, and no longer among the document's visible roots.
void ExpectTakenOut(CTavrinSceneNode* node) {
  // Only hidden and parentless are checked here; absence from VisibleRoots follows, since that
  // helper drops every hidden root. The node's name labels any failure.
  EXPECT_TRUE(node->IsHidden()) << node->GetName()->ToUtf8();
  EXPECT_EQ(node->GetParent(false), nullptr) << node->GetName()->ToUtf8();
}

// Roots come back in the order CollectRootNodes gives them, and the tests compare whole vectors,
// so that order matters. Hidden roots, which include every node taken out by normalisation, are
// filtered away.
std::vector<CTavrinSceneNode*> VisibleRoots(CTavrinDocument* document) {
  std::vector<CTavrinSceneNode*> roots;
  document->CollectRootNodes(roots);
  std::erase_if(roots, [](CTavrinSceneNode* node) { return node->IsHidden(); });
  return roots;
}

// Two parentless objects must end up together under one new Part node. The assembly-kind object
// stays a root of its own.
TEST(SceneGraphNormalisation, ObjectsWithoutAParentGoBelowOneNewPart) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* first = MakeObject(document, nullptr);
  CTavrin3DObject* second = MakeObject(document, nullptr);
  // An object that is itself an assembly stays where it is.
  CTavrin3DObject* assembly = MakeObject(document, nullptr);
  assembly->SetKind(kAssembly);
  // The count taken before the pass lets the test find the single node the pass creates: it is
  // looked up at the index equal to the old count.
  const unsigned transformNodes = document->GetEntityCount(EntityType::kTransformNode);

  document->NormalizeSceneGraph();

  EXPECT_TRUE(document->IsNormalised());
  ASSERT_EQ(document->GetEntityCount(EntityType::kTransformNode), transformNodes + 1);
  CTavrinTransformNode* holder = document->GetTransformNode(transformNodes);
  EXPECT_EQ(holder->GetKind(), kPart);
  EXPECT_FALSE(holder->IsHidden());
  // The new part lists the objects in creation order, first then second, and does not list the
  // assembly.
  EXPECT_EQ(holder->GetChildren(), (std::vector<CTavrinSceneNode*>{first, second}));
  // The new holder comes before the untouched assembly among the visible roots.
  EXPECT_EQ(VisibleRoots(document), (std::vector<CTavrinSceneNode*>{holder, assembly}));
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// object <- parent <- grandparent (named as the case says) <- root. The parent becomes the part; the
// grandparent an assembly, dissolved when its name is a default one.
struct ChainCase {
  // Label that CaseName turns into the test's name.
  const char* name;
  // Name given to the middle group; whether it counts as a default name decides whether that group
  // dissolves.
  const char16_t* grandparentName;
  // Whether the grandparent carries TurnAndShift; without it, dissolving has no placement to pass
  // down.
  bool grandparentPlaced;
  bool parentPlaced;
  // Expected outcome: true when the grandparent is taken out and its only child moves up to the
  // root.
  bool dissolved;
};

// Each default-named case dissolves, whether its stem is for a group, an object or an assembly,
// with or without a number, and also when the name is empty. A name of its own, a lower-case stem,
// or text of its own before the last tilde keeps the grandparent in place.
const ChainCase kChains[] = {
    {"DefaultNameIsDissolvedIntoTheChild", u"Transform~1", true, true, true},
    {"DefaultNameWithoutTransformLeavesTheChildsPlacement", u"Transform~1", false, true, true},
    {"ChildWithoutTransformTakesTheAssemblys", u"Transform~1", true, false, true},
    {"ObjectDefaultNameIsDefaultToo", u"3DGeom~4", true, true, true},
    {"AssemblyStemWithoutNumber", u"Assembly", true, true, true},
    {"EmptyNameIsDefault", u"", true, true, true},
    {"OwnNameStays", u"Wheels", true, true, false},
    {"StemIsCaseSensitive", u"transform~1", true, true, false},
    {"OnlyTheTextBeforeTheLastTildeCounts", u"Wheels~Transform", true, true, false},
};

// The fixture supplies the `document` that each case builds its chain in.
class ChainNormalisation : public Testing::DocumentTestWithParam<ChainCase> {};

TEST_P(ChainNormalisation, PartBelowAssemblyAndThePlacementsKept) {
  const ChainCase& c = GetParam();
  // The root has a name of its own, so it stays and shows where the dissolved node's child goes.
  CTavrinTransformNode* root = Place(MakeGroup(document, nullptr), CTavrinMatrix::Translation(0, 0, 7));
  // "Car" is not a default name, so the root is never dissolved and stays the node the part moves
  // under.
  root->SetName(u"Car");
  CTavrinTransformNode* grandparent = MakeGroup(document, root);
  grandparent->SetName(CTavrinString(c.grandparentName));
  if (c.grandparentPlaced) Place(grandparent, TurnAndShift());
  CTavrinTransformNode* parent = MakeGroup(document, grandparent);
  // Mirroring inverts handedness, so a product taken in the wrong order would show up in the final
  // matrix check.
  if (c.parentPlaced) Place(parent, CTavrinMatrix::Translation(5, 0, 0) * Testing::MirrorZ());
  CTavrin3DObject* object = Place(MakeObject(document, parent), CTavrinMatrix::Translation(0, 1, 0));
  // The world matrix is captured before the pass; dissolving rewrites transforms, and the final
  // check requires that the object did not move.
  const CTavrinMatrix world = object->GetWorldMatrix(true);

  document->NormalizeSceneGraph();

  EXPECT_EQ(parent->GetKind(), kPart);
  EXPECT_EQ(grandparent->GetKind(), kAssembly);
  EXPECT_EQ(root->GetKind(), kAssembly);
  // The object keeps its own kind; only the groups above it are classified as part or assembly.
  EXPECT_EQ(object->GetKind(), kTransformKind);
  EXPECT_EQ(object->GetParent(false), parent);
  if (c.dissolved) {
    ExpectTakenOut(grandparent);
    EXPECT_EQ(parent->GetParent(false), root);
    EXPECT_EQ(root->GetChildren(), std::vector<CTavrinSceneNode*>{parent});
    // The part ends up with a transform exactly when it or the dissolved grandparent had one. When
    // neither had a placement, no identity transform is created.
    EXPECT_EQ(parent->GetTransform() != nullptr, c.grandparentPlaced || c.parentPlaced);
  } else {
    EXPECT_FALSE(grandparent->IsHidden());
    EXPECT_EQ(parent->GetParent(false), grandparent);
    EXPECT_EQ(grandparent->GetParent(false), root);
  }
  EXPECT_FALSE(root->IsHidden());
  EXPECT_FALSE(parent->IsHidden());
  // This matrix check covers every row of the table: whether the grandparent dissolves or stays,
  // the object must stay where it was.
  ExpectMatrixNear(object->GetWorldMatrix(true), world);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainNormalisation, ::testing::ValuesIn(kChains),
                         Testing::CaseName{});

// Both outer and middle are unnamed groups that each wrap a single child, so both dissolve and the
// part becomes a root. The part therefore carries the whole product T(0,0,7)·TurnAndShift·MirrorZ.
TEST(SceneGraphNormalisation, ChainsOfDefaultNamedGroupsDissolveIntoThePart) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* outer = Place(MakeGroup(document, nullptr), CTavrinMatrix::Translation(0, 0, 7));
  CTavrinTransformNode* middle = Place(MakeGroup(document, outer), TurnAndShift());
  CTavrinTransformNode* part = Place(MakeGroup(document, middle), Testing::MirrorZ());
  CTavrin3DObject* object = MakeObject(document, part);
  const CTavrinMatrix world = object->GetWorldMatrix(true);

  document->NormalizeSceneGraph();

  ExpectTakenOut(middle);
  ExpectTakenOut(outer);
  EXPECT_EQ(part->GetKind(), kPart);
  EXPECT_EQ(VisibleRoots(document), std::vector<CTavrinSceneNode*>{part});
  // The object has no transform of its own, so the part's matrix alone must equal the object's old
  // world matrix.
  ExpectMatrixNear(part->GetTransform()->GetMatrix(), world);
  ExpectMatrixNear(object->GetWorldMatrix(true), world);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// "Assembly~7" is a default name, yet this assembly holds two parts, so the test expects it to
// stay. Only a wrapper around a single child is dissolved.
TEST(SceneGraphNormalisation, AssemblyOfTwoPartsStaysUnderADefaultName) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* assembly = MakeGroup(document, nullptr);
  assembly->SetName(u"Assembly~7");
  CTavrinTransformNode* left = MakeGroup(document, assembly);
  CTavrinTransformNode* right = MakeGroup(document, assembly);
  // One object under left and two under right: a group holding any number of objects becomes one
  // part.
  MakeObject(document, left);
  MakeObject(document, right);
  MakeObject(document, right);

  document->NormalizeSceneGraph();

  EXPECT_EQ(assembly->GetKind(), kAssembly);
  EXPECT_EQ(left->GetKind(), kPart);
  EXPECT_EQ(right->GetKind(), kPart);
  EXPECT_EQ(assembly->GetChildren(), (std::vector<CTavrinSceneNode*>{left, right}));
  EXPECT_EQ(VisibleRoots(document), std::vector<CTavrinSceneNode*>{assembly});
  EXPECT_TRUE(DocumentIsConsistent(document));
}

TEST(SceneGraphNormalisation, NodesLeadingToNoGeometryAreTakenOutAndTheirAssembliesCollapsed) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // The root is placed so that, once it dissolves, its matrix must reach the surviving part.
  CTavrinTransformNode* root = Place(MakeGroup(document, nullptr), TurnAndShift());
  // Transform nodes that hold only other transform nodes and a camera.
  CTavrinTransformNode* rig = MakeGroup(document, root);
  CTavrinTransformNode* mount = MakeGroup(document, rig);
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  // A camera is not geometry, so rig and mount lead to no geometry and are taken out.
  camera->SetParent(mount);
  // A part whose object was moved away earlier: kind Part, no children.
  CTavrinTransformNode* emptyPart = MakeGroup(document, root);
  emptyPart->SetKind(kPart);
  // This part is the only branch that reaches an object, so it is the one that survives.
  CTavrinTransformNode* part = Place(MakeGroup(document, root), CTavrinMatrix::Translation(4, 0, 0));
  CTavrin3DObject* object = MakeObject(document, part);
  const CTavrinMatrix world = object->GetWorldMatrix(true);
  // The count lets the test show that pruning only hides nodes and creates no part holder.
  const unsigned transformNodes = document->GetEntityCount(EntityType::kTransformNode);

  document->NormalizeSceneGraph();

  // Nothing is deleted, and every object had a parent: no part holder either.
  EXPECT_EQ(document->GetEntityCount(EntityType::kTransformNode), transformNodes);
  ExpectTakenOut(rig);
  // Hidden with the node that held it, and left below it.
  EXPECT_TRUE(mount->IsHidden());
  EXPECT_EQ(mount->GetParent(false), rig);
  ExpectTakenOut(emptyPart);
  // With its other children gone the root wraps one part under a default name: dissolved.
  ExpectTakenOut(root);
  // The camera is neither moved nor reparented; it is hidden along with the branch that holds it.
  EXPECT_EQ(camera->GetParent(false), mount);
  EXPECT_TRUE(camera->IsHidden());
  // The part is the only visible root left, and its placement must now include the dissolved
  // root's TurnAndShift.
  EXPECT_EQ(VisibleRoots(document), std::vector<CTavrinSceneNode*>{part});
  EXPECT_EQ(part->GetKind(), kPart);
  ExpectMatrixNear(object->GetWorldMatrix(true), world);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// The dissolved assembly's placement is multiplied into its child's transform; other nodes that use
// that transform must not move.
struct SharedCase {
  // Label that CaseName turns into the test's name.
  const char* name;
  // True makes the wrapper and the part share one transform, while the other node gets a separate
  // one.
  bool sharedWithTheAssembly;  // else with a node elsewhere in the scene
};

// The two ways a transform can be shared: with an unrelated node, or with the assembly being
// dissolved.
const SharedCase kShared[] = {
    {"WithANodeElsewhere", false},
    {"WithTheDissolvedAssemblyItself", true},
};

class SharedTransformCollapse : public Testing::DocumentTestWithParam<SharedCase> {};

// The wrapper is an unnamed group around one part, so it dissolves into the part. The part's
// transform is shared with another node, so the combined placement cannot be written into it.
TEST_P(SharedTransformCollapse, ChildGetsATransformOfItsOwn) {
  CTavrinTransformNode* scene = MakeGroup(document, nullptr);
  scene->SetName(u"Scene");
  CTavrinTransformNode* wrapper = Place(MakeGroup(document, scene), TurnAndShift());
  CTavrinTransformNode* part = MakeGroup(document, wrapper);
  CTavrinTransformNode* other = MakeGroup(document, scene);
  // The shared placement, mirror first and then the shift by 5 along X.
  CTavrinTransform* shared = Testing::MakeTransform(document, CTavrinMatrix::Translation(5, 0, 0) * Testing::MirrorZ());
  part->SetTransform(shared);
  if (GetParam().sharedWithTheAssembly) {
    wrapper->SetTransform(shared);
    other->SetTransform(Testing::MakeTransform(document, CTavrinMatrix::Translation(0, 9, 0)));
  } else {
    other->SetTransform(shared);
  }
  CTavrin3DObject* object = MakeObject(document, part);
  CTavrin3DObject* otherObject = MakeObject(document, other);
  // A snapshot of the shared matrix, to prove afterwards that it was not overwritten.
  const CTavrinMatrix sharedMatrix = shared->GetMatrix();
  const CTavrinMatrix world = object->GetWorldMatrix(true);
  // The other object's world matrix, which must survive the pass unchanged.
  const CTavrinMatrix otherWorld = otherObject->GetWorldMatrix(true);

  document->NormalizeSceneGraph();

  ExpectTakenOut(wrapper);
  EXPECT_EQ(part->GetParent(false), scene);
  ASSERT_NE(part->GetTransform(), nullptr);
  // The part must receive a new transform that only it uses, rather than a write into the shared
  // one.
  EXPECT_NE(part->GetTransform(), shared);
  EXPECT_EQ(part->GetTransform()->GetUsers(), (CTavrinIDSet{part->GetID()}));
  // Equal to the snapshot: no other holder of the shared transform moves.
  ExpectMatrixNear(shared->GetMatrix(), sharedMatrix);
  ExpectMatrixNear(object->GetWorldMatrix(true), world);
  ExpectMatrixNear(otherObject->GetWorldMatrix(true), otherWorld);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

INSTANTIATE_TEST_SUITE_P(SharedTransforms, SharedTransformCollapse, ::testing::ValuesIn(kShared),
                         Testing::CaseName{});

// A null pointer, a group that is not an assembly, and a childless node that is not an assembly
// must all pass through CollapseAssemblyNode untouched.
TEST(SceneGraphNormalisation, CollapseChangesNothingButAnAssembly) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* group = MakeGroup(document, nullptr);
  CTavrinTransformNode* child = MakeGroup(document, group);
  CTavrinTransformNode* empty = MakeGroup(document, nullptr);
  document->CollapseAssemblyNode(nullptr);
  document->CollapseAssemblyNode(group);
  document->CollapseAssemblyNode(empty);
  EXPECT_FALSE(group->IsHidden());
  EXPECT_FALSE(empty->IsHidden());
  // The collapse attempt on the group left its child where it was.
  EXPECT_EQ(child->GetParent(false), group);

  // An assembly without children is taken out whatever its name.
  empty->SetKind(kAssembly);
  empty->SetName(u"Wheels");
  document->CollapseAssemblyNode(empty);
  ExpectTakenOut(empty);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// Everything a pass may change, for every scene node and transform of the document.
struct GraphState {
  // One node's snapshot; the defaulted equality compares every field, including the exact child
  // pointer list.
  struct Node {
    CTavrinID parent;
    CTavrinID transform;
    std::vector<CTavrinSceneNode*> children;
    // Stored as the raw kind number so that it compares like the other fields.
    int kind;
    bool hidden;
    friend bool operator==(const Node&, const Node&) = default;
  };
  // Snapshots kept in CollectSceneNodes order, so a reordering also counts as a change.
  std::vector<Node> nodes;
  std::vector<CTavrinMatrix> transforms;
  // Number of transform nodes, so a newly created holder would show up as a difference.
  unsigned transformNodes;

  explicit GraphState(CTavrinDocument* document) {
    std::vector<CTavrinSceneNode*> all;
    document->CollectSceneNodes(all, false);
    for (CTavrinSceneNode* node : all) {
      nodes.push_back({node->GetParentID(), node->GetTransformID(), node->GetChildren(), node->GetKind(), node->IsHidden()});
    }
    // Transform index 0 is skipped; in these tests index 0 marks a handle that is not set, so
    // transforms start at 1.
    for (unsigned i = 1; i < document->GetEntityCount(EntityType::kTransform); ++i) {
      transforms.push_back(document->GetTransform(i)->GetMatrix());
    }
    transformNodes = document->GetEntityCount(EntityType::kTransformNode);
  }
  // Matrices are compared exactly, with no tolerance: a second pass must leave every entry
  // bit-for-bit the same.
  bool operator==(const GraphState& other) const {
    // The sizes are checked first, so the element loop below never indexes past the shorter list.
    if (nodes != other.nodes || transformNodes != other.transformNodes || transforms.size() != other.transforms.size()) {
      return false;
    }
    for (std::size_t i = 0; i < transforms.size(); ++i) {
      for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
          if (transforms[i](row, column) != other.transforms[i](row, column)) return false;
        }
      }
    }
    return true;
  }
};

TEST(SceneGraphNormalisation, RunsOncePerDocument) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* outer = Place(MakeGroup(document, nullptr), TurnAndShift());
  CTavrinTransformNode* inner = Place(MakeGroup(document, outer), Testing::MirrorZ());
  MakeObject(document, inner);
  MakeObject(document, nullptr);
  // An empty group under outer gives the first pass something to prune, and a second pass
  // something it might redo.
  MakeGroup(document, outer);

  // After the first pass, the document's normalised flag is expected to be set.
  document->NormalizeSceneGraph();
  const GraphState once(document);
  document->NormalizeSceneGraph();
  // The second pass changes nothing, since the flag makes it return at once.
  EXPECT_TRUE(GraphState(document) == once);

  // Also after the graph has changed again: the flag stays set.
  CTavrin3DObject* late = MakeObject(document, nullptr);
  const GraphState changed(document);
  document->NormalizeSceneGraph();
  EXPECT_TRUE(GraphState(document) == changed);
  // The late object would be gathered under a part if the pass ran again; it stays parentless.
  EXPECT_EQ(late->GetParent(false), nullptr);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// The instance must be classed as an assembly, and the instanced document must be normalised
// through it, only once even when instances form cycles.
TEST(SceneGraphNormalisation, InstancesAreAssembliesAndTheirDocumentsAreNormalisedOnce) {
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  // A parentless object in the library; it gets a part only if normalisation reaches the library
  // through the instance.
  CTavrin3DObject* libraryObject = MakeObject(library, nullptr);
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* wrapper = Place(MakeGroup(document, nullptr), TurnAndShift());
  CTavrinDocumentInstance* instance = Place(CTavrinDocumentInstance::Create(document), Testing::MirrorZ());
  instance->SetParent(wrapper);
  CTavrinDocumentInstance::SetDocument(instance, library);
  // The document instances itself too: it is normalised once all the same.
  CTavrinDocumentInstance* itself = CTavrinDocumentInstance::Create(document);
  CTavrinDocumentInstance::SetDocument(itself, document);
  // Library and document now instance each other: a cycle that the pass must not follow forever.
  CTavrinDocumentInstance* again = CTavrinDocumentInstance::Create(library);
  CTavrinDocumentInstance::SetDocument(again, document);
  // The instance's expected placement once the default-named wrapper dissolves into it:
  // TurnAndShift applied after MirrorZ.
  const CTavrinMatrix placement = TurnAndShift() * Testing::MirrorZ();

  document->NormalizeSceneGraph();

  EXPECT_TRUE(library->IsNormalised());
  ASSERT_NE(libraryObject->GetParent(false), nullptr);
  EXPECT_EQ(libraryObject->GetParent(false)->GetKind(), kPart);
  EXPECT_EQ(instance->GetKind(), kAssembly);
  EXPECT_EQ(itself->GetKind(), kAssembly);
  EXPECT_EQ(again->GetKind(), kAssembly);
  ExpectTakenOut(wrapper);
  // With the wrapper gone, the instance is a root of the document.
  EXPECT_EQ(instance->GetParent(false), nullptr);
  ExpectMatrixNear(instance->GetTransform()->GetMatrix(), placement);
  EXPECT_TRUE(DocumentIsConsistent(document));
  EXPECT_TRUE(DocumentIsConsistent(library));
}

}  // namespace
}  // namespace Tavrin
