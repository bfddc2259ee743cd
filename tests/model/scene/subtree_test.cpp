// Subtree collection, the two-pass subtree copy (CloneTree, then RemapTree) and the whole-document
// copy built on it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/materials/decal.h"
#include "model/materials/material.h"
#include "model/scene/basic_helper.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

using Testing::DocumentIsConsistent;
using Testing::ExpectMatrixNear;
using Testing::MakeCube;
using Testing::MakeTransform;
using Testing::Place;

// The three kinds of entity that SharedReferences shares across the group's boundary. The same
// mask goes to RemapTree and to DocumentIsConsistent, so the check covers what was remapped.
constexpr unsigned kRemapAll = EntityType::kMaterial | EntityType::kTransform | EntityType::kDecal;

// A null parent leaves the node as a root. Returning the node lets calls nest: in
// `NodeBelow(NodeBelow(root, B), B1)` the inner result becomes B1's parent.
CTavrinTransformNode* NodeBelow(CTavrinDocument* document, CTavrinSceneNode* parent, const char16_t* name) {
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  node->SetName(name);
  if (parent) node->SetParent(parent);
  return node;
}

// Keeps the nodes' order, so an ordering check can compare against a plain list of strings.
std::vector<std::string> Names(const std::vector<CTavrinSceneNode*>& nodes) {
  std::vector<std::string> names;
  for (CTavrinSceneNode* node : nodes) names.push_back(node->GetName()->ToUtf8());
  return names;
}

// Tree: root has A and B; A has A1, A2 and the instance I; B has B1. The expected order is the
// first level (A, B), then A's children (A1, A2, I), then B1, and the root itself is not included.
TEST(Subtree, CollectSubtreeAnswersAllChildrenBeforeTheirDescendantsAndStaysInItsDocument) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* root = NodeBelow(document, nullptr, u"root");
  CTavrinTransformNode* a = NodeBelow(document, root, u"A");
  NodeBelow(document, NodeBelow(document, root, u"B"), u"B1");
  NodeBelow(document, a, u"A1");
  NodeBelow(document, a, u"A2");
  CTavrinDocumentInstance* instance = CTavrinDocumentInstance::Create(document);
  instance->SetName(u"I");
  instance->SetParent(a);
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  NodeBelow(library, nullptr, u"library root");
  // The instance is bound to another document after being placed. Neither collection may reach
  // that document's root, and the instance's own subtree is empty.
  CTavrinDocumentInstance::SetDocument(instance, library);

  EXPECT_EQ(Names(root->CollectSubtree()), (std::vector<std::string>{"A", "B", "A1", "A2", "I", "B1"}));
  EXPECT_TRUE(instance->CollectSubtree().empty());
}

TEST(SubtreeCopy, HiddenNodesAreLeftOutAndANodeWithoutTransformSharesANewOneWithItsCopy) {
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* hiddenRoot = NodeBelow(source, nullptr, u"hidden");
  hiddenRoot->SetHidden(true);
  // A hidden root yields null and creates nothing in the target.
  EXPECT_EQ(hiddenRoot->CloneTree(target, nullptr), nullptr);
  EXPECT_EQ(target->GetEntityCount(EntityType::kTransformNode), 1u);  // the prototype only

  CTavrinTransformNode* root = NodeBelow(source, nullptr, u"root");
  NodeBelow(source, root, u"hidden child")->SetHidden(true);
  // The root has no transform before copying. The clone gives it an identity transform in the
  // source document and lets the copy share that same object.
  ASSERT_EQ(root->GetTransform(), nullptr);
  CTavrinSceneNode* copy = root->CloneTree(target, nullptr);
  ASSERT_NE(copy, nullptr);
  // The hidden child is not copied.
  EXPECT_TRUE(copy->GetChildren().empty());
  ASSERT_NE(root->GetTransform(), nullptr);  // given to the source, in the source's document
  EXPECT_TRUE(root->GetTransform()->GetMatrix().IsIdentity());
  EXPECT_EQ(root->GetTransform()->GetID().GetDocument(), source);
  EXPECT_EQ(copy->GetTransform(), root->GetTransform());
  EXPECT_TRUE(DocumentIsConsistent(source));
  EXPECT_TRUE(DocumentIsConsistent(target));

  // A null target copies into the node's own document.
  CTavrinSceneNode* sibling = root->CloneTree(nullptr, nullptr);
  ASSERT_NE(sibling, nullptr);
  EXPECT_EQ(sibling->GetID().GetDocument(), source);
}

TEST(SubtreeCopy, TheCopyTakesTheNodesFlagsMatrixAndHelperDuplicatesButIsVisible) {
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* parent = NodeBelow(target, nullptr, u"parent");
  CTavrinTransformNode* root = Place(CTavrinTransformNode::Create(source), Testing::QuarterTurnX());
  root->SetKind(CTavrinSceneNode::kPart);
  root->SetSuppressed(true);
  root->SetAuxiliaryFlag(true);
  root->SetGeometryHideable(true);
  root->SetHideGeometry(false);
  // SetMatrix comes after Place, so the scaling is the matrix the copy must carry.
  root->SetMatrix(CTavrinMatrix::Scaling(2, 2, 2));
  root->AddHelper(CTavrinRef<CTavrinBasicHelper>(CTavrinHelper3DPoint::CreateDefaultPoint()));
  CTavrinTransformNode* child = NodeBelow(source, root, u"child");

  CTavrinSceneNode* copy = root->CloneTree(target, parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetParent(false), parent);
  // The copy is attached under the given parent in the target and is its only child.
  EXPECT_EQ(parent->GetChildren(), std::vector<CTavrinSceneNode*>{copy});
  EXPECT_EQ(copy->GetKind(), CTavrinSceneNode::kPart);
  EXPECT_TRUE(copy->IsSuppressed());
  EXPECT_TRUE(copy->GetAuxiliaryFlag());
  EXPECT_TRUE(copy->IsGeometryHideable());
  EXPECT_TRUE(copy->GetHideGeometry());  // a transform node's own value: the flag is not copied
  // The root was never hidden; the copy must not be hidden either.
  EXPECT_FALSE(copy->IsHidden());
  ExpectMatrixNear(copy->GetMatrix(), CTavrinMatrix::Scaling(2, 2, 2));
  const std::vector<CTavrinHelper*> helpers = CTavrinSceneNode::CopyHelpersFrom(copy);
  ASSERT_EQ(helpers.size(), 1u);
  // The copy's helper wraps a different basic helper than the source's, so helpers are duplicated,
  // not shared.
  EXPECT_NE(helpers[0]->GetBasicHelper(), CTavrinSceneNode::CopyHelpersFrom(root)[0]->GetBasicHelper());
  ASSERT_EQ(copy->GetChildren().size(), 1u);
  // The child's copy is matched by name, because it is a different node in another document.
  EXPECT_EQ(*copy->GetChildren()[0]->GetName(), *child->GetName());
  EXPECT_TRUE(DocumentIsConsistent(target));
}

// A source document where a group's subtree shares a transform, a material and a decal with the
// rest of the document: objects `first` and `second` below the group, `outside` a root of its own.
struct SharedReferences {
  // Members initialise in declaration order, so the source document exists before every later
  // member is created in it.
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  CTavrinTransform* shared = MakeTransform(source, CTavrinMatrix::Translation(1, 2, 3));
  CTavrinMaterial* material = CTavrinMaterial::Create(source);
  CTavrinDecal* decal = CTavrinDecal::Create(source);
  CTavrinTransformNode* group = Place(CTavrinTransformNode::Create(source), Testing::QuarterTurnX());
  CTavrin3DObject* first = MakeCube(source, CTavrinMatrix());
  CTavrin3DObject* second = MakeCube(source, CTavrinMatrix());
  CTavrin3DObject* outside = MakeCube(source, CTavrinMatrix());

  // All three objects share the transform and material, but only `first` and `outside` get the
  // decal. Only `first` and `second` move below the group, so `outside` holds references into the
  // same entities from outside the copied subtree.
  SharedReferences() {
    for (CTavrin3DObject* object : {first, second, outside}) {
      object->SetTransform(shared);
      object->SetMaterial(material);
    }
    first->SetDecal(decal);
    outside->SetDecal(decal);
    first->SetParent(group);
    second->SetParent(group);
  }

  // The group's subtree copied and remapped into `target`; answers the copies of first and second.
  std::vector<CTavrin3DObject*> CopyInto(CTavrinDocument* target) {
    CTavrinSceneNode* copy = group->CloneTree(target, nullptr);
    EXPECT_NE(copy, nullptr);
    // An empty result makes each caller's size assertion stop the test.
    if (!copy) return {};
    EXPECT_TRUE(DocumentIsConsistent(target));  // consistent between the passes too
    // The second pass, answering true when references of the masked kinds were remapped.
    EXPECT_TRUE(copy->RemapTree(target, kRemapAll));
    std::vector<CTavrin3DObject*> objects;
    // Children keep insertion order (first, then second). dynamic_cast gives null for a child that
    // is not a 3D object.
    for (CTavrinSceneNode* node : copy->GetChildren()) objects.push_back(dynamic_cast<CTavrin3DObject*>(node));
    EXPECT_EQ(objects.size(), 2u);
    return objects;
  }
};

// An ASSERT inside a void helper ends only the helper, so the calling test goes on. The type name
// in the message shows which entity failed.
void ExpectLivesIn(const CTavrinEntity* entity, const CTavrinDocument* document) {
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(entity->GetID().GetDocument(), document) << entity->GetTypeName().ToUtf8();
}

TEST(SubtreeCopy, RemapGivesTheCopiesOneCopyOfEachSharedReferenceInTheTarget) {
  SharedReferences fixture;
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  const std::vector<CTavrin3DObject*> copies = fixture.CopyInto(target);
  ASSERT_EQ(copies.size(), 2u);
  CTavrin3DObject* first = copies[0];
  CTavrin3DObject* second = copies[1];

  ExpectLivesIn(first->GetTransform(), target);
  // Both copies share one transform copy, as the originals shared one transform.
  EXPECT_EQ(second->GetTransform(), first->GetTransform());
  ExpectMatrixNear(first->GetTransform()->GetMatrix(), fixture.shared->GetMatrix());
  // The group's own transform also ends up in the target.
  ExpectLivesIn(first->GetParent(false)->GetTransform(), target);
  ExpectLivesIn(first->GetMaterial(), target);
  EXPECT_EQ(second->GetMaterial(), first->GetMaterial());
  ExpectLivesIn(first->GetDecal(), target);
  ExpectLivesIn(first->GetDecalTransform(), target);
  ExpectLivesIn(first->GetDecalTextureCoordinates(), target);
  // The target decal lists only the first copy, since `second` never had a decal.
  EXPECT_EQ(first->GetDecal()->GetObjectIDs(), CTavrinIDSet{first->GetID()});
  EXPECT_EQ(first->GetGeometry(), fixture.first->GetGeometry());  // geometry is not remapped here

  // The source keeps its own references and users.
  EXPECT_EQ(fixture.first->GetTransform(), fixture.shared);
  // The source transform still has its three users after the remap.
  EXPECT_EQ(fixture.shared->GetUserCount(), 3);
  EXPECT_EQ(fixture.material->GetUsers().size(), 3u);
  EXPECT_EQ(fixture.decal->GetObjectIDs(), (CTavrinIDSet{fixture.first->GetID(), fixture.outside->GetID()}));
  EXPECT_TRUE(DocumentIsConsistent(fixture.source));
  EXPECT_TRUE(DocumentIsConsistent(target, kRemapAll));

  // A second copy into the same document reuses those copies.
  const std::vector<CTavrin3DObject*> again = fixture.CopyInto(target);
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0]->GetTransform(), first->GetTransform());
  EXPECT_EQ(again[0]->GetMaterial(), first->GetMaterial());
  EXPECT_EQ(again[0]->GetDecal(), first->GetDecal());
  // Transform, material and decal are reused from the first copy.
  EXPECT_NE(again[0]->GetDecalTransform(), first->GetDecalTransform());  // made anew for every object
  EXPECT_TRUE(DocumentIsConsistent(target, kRemapAll));
}

TEST(SubtreeCopy, ACopyIntoAnotherDocumentGetsItsOwnReferencesAndACopyThatWasClearedIsMadeAgain) {
  SharedReferences fixture;
  CTavrinDocument* first = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* second = CTavrinDocument::CreateDocument(true);
  const std::vector<CTavrin3DObject*> intoFirst = fixture.CopyInto(first);
  const std::vector<CTavrin3DObject*> intoSecond = fixture.CopyInto(second);
  ASSERT_EQ(intoSecond.size(), 2u);
  // Each reference of the copy into the second document must live there, not in the first.
  for (const CTavrinEntity* entity : std::initializer_list<const CTavrinEntity*>{
           intoSecond[0]->GetTransform(), intoSecond[0]->GetMaterial(), intoSecond[0]->GetDecal()}) {
    ExpectLivesIn(entity, second);
  }
  EXPECT_TRUE(DocumentIsConsistent(second, kRemapAll));

  // Prototypes are registered again after clearing; the copy that follows must make new references
  // in the cleared document.
  first->ClearDocument();
  first->RegisterPrototypes();
  const std::vector<CTavrin3DObject*> afterClearing = fixture.CopyInto(first);
  ASSERT_EQ(afterClearing.size(), 2u);
  for (const CTavrinEntity* entity : std::initializer_list<const CTavrinEntity*>{
           afterClearing[0]->GetTransform(), afterClearing[0]->GetMaterial(), afterClearing[0]->GetDecal()}) {
    ExpectLivesIn(entity, first);
  }
  EXPECT_TRUE(DocumentIsConsistent(first, kRemapAll));
  EXPECT_TRUE(DocumentIsConsistent(second, kRemapAll));
}

TEST(SubtreeCopy, RemapTreeWithoutMaterialTransformOrDecalBitsChangesNothing) {
  SharedReferences fixture;
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinSceneNode* copy = fixture.group->CloneTree(target, nullptr);
  ASSERT_NE(copy, nullptr);
  // None of the three remappable bits is set, so RemapTree answers false and the transform still
  // points into the source. The geometry is unchanged even with the geometry bit set.
  EXPECT_FALSE(copy->RemapTree(target, EntityType::kCamera | EntityType::kGeometry));
  auto* object = static_cast<CTavrin3DObject*>(copy->GetChildren()[0]);
  EXPECT_EQ(object->GetTransform(), fixture.shared);
  EXPECT_EQ(object->GetGeometry(), fixture.first->GetGeometry());
}

struct DecalTablesCase {
  // Whether the source object keeps its decal transform and texture-coordinate table, and whether
  // the copy must end up with a table.
  const char* name;
  bool keepTransform;
  bool keepTable;
  bool copyHasTable;
};

const DecalTablesCase kDecalTablesCases[] = {
    {"BothPresent", true, true, true},
    {"WithoutTextureCoordinatesTheCopyHasNone", true, false, false},
    // Without a decal transform, joining the decal makes the copy a new transform and table.
    {"WithoutTransformTheCopyGetsANewPair", false, false, true},
};

class DecalRemap : public ::testing::TestWithParam<DecalTablesCase> {};

TEST_P(DecalRemap, CopiesOnlyTheDecalTablesThatExist) {
  const DecalTablesCase& c = GetParam();
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* object = MakeCube(source, CTavrinMatrix());
  object->SetDecal(CTavrinDecal::Create(source));
  // The tables are cleared only after SetDecal, so each case starts from what SetDecal left and
  // removes what it names.
  if (!c.keepTransform) object->SetDecalTransform(nullptr);
  if (!c.keepTable) object->SetDecalTextureCoordinates(nullptr);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  auto* copy = static_cast<CTavrin3DObject*>(object->CloneTree(target, nullptr));
  ASSERT_NE(copy, nullptr);
  ASSERT_TRUE(copy->RemapTree(target, EntityType::kDecal));
  ExpectLivesIn(copy->GetDecal(), target);
  // The copy always has a decal transform in the target, even when the source had none.
  ExpectLivesIn(copy->GetDecalTransform(), target);
  EXPECT_EQ(copy->GetDecalTextureCoordinates() != nullptr, c.copyHasTable);
  if (c.copyHasTable) ExpectLivesIn(copy->GetDecalTextureCoordinates(), target);
  EXPECT_TRUE(DocumentIsConsistent(source));
  EXPECT_TRUE(DocumentIsConsistent(target, EntityType::kDecal));
}

// CaseName{} is the parameter-name generator for these instances.
INSTANTIATE_TEST_SUITE_P(, DecalRemap, ::testing::ValuesIn(kDecalTablesCases),
                         Testing::CaseName{});

TEST(DocumentCopy, CopiesTheVisibleRootsIntoANewCurrentDocumentAndRemapsThem) {
  SharedReferences fixture;
  CTavrinTransformNode* hidden = CTavrinTransformNode::Create(fixture.source);
  hidden->SetHidden(true);
  // The copy becomes the registry's current document.
  CTavrinDocument* copy = fixture.source->CopyDocument();
  ASSERT_NE(copy, fixture.source);
  EXPECT_EQ(CTavrinDocumentRegistry::GetRegistry()->GetCurrentDocument(), copy);
  std::vector<CTavrinSceneNode*> roots;
  copy->CollectRootNodes(roots);
  // The hidden root is left out, so only the group and `outside` are copied.
  ASSERT_EQ(roots.size(), 2u);  // the group and the object outside it
  EXPECT_EQ(roots[0]->GetChildren().size(), 2u);

  // The copied document is remapped into itself.
  EXPECT_TRUE(copy->RemapCopiedDocument(copy, kRemapAll));
  EXPECT_TRUE(DocumentIsConsistent(copy, kRemapAll));
  EXPECT_TRUE(DocumentIsConsistent(fixture.source));
  // One clone of the shared transform for the objects inside and outside the group.
  EXPECT_EQ(roots[1]->GetTransform(), roots[0]->GetChildren()[0]->GetTransform());

  // The answer is the first root's; a document without roots answers true.
  EXPECT_FALSE(copy->RemapCopiedDocument(copy, EntityType::kCamera));
  EXPECT_TRUE(CTavrinDocument::CreateDocument(true)->RemapCopiedDocument(nullptr, EntityType::kCamera));
}

}  // namespace
}  // namespace Tavrin
