/*
 * Checks scene-node parent and child links, world matrices and ancestor paths across document
 * instances, transform sharing and hiding, copying, reflection and archive round trips. Family
 * gives each test three transform nodes with C under A. The link cases run one action on it and
 * compare child lists, C's parent and document consistency. The world-matrix tests build chains
 * that cross documents through instances and expect the path to stop when a document repeats. The
 * record test saves a node into a recording archive, counts the values and loads them into a new
 * node.
 */
#include "model/scene/scene_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/scene/bspline.h"
#include "model/scene/document_instance.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/document_test.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::DocumentIsConsistent;
using Testing::ExpectMatrixNear;
using Testing::Place;
using Testing::QuarterTurnX;

// Three nodes A, B, C in one document, C already a child of A.
struct Family {
  // Each Family has its own document, so the parameterized cases never share nodes.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* a = CTavrinTransformNode::Create(document);
  CTavrinTransformNode* b = CTavrinTransformNode::Create(document);
  CTavrinTransformNode* c = CTavrinTransformNode::Create(document);
  // C starts under A, so every case begins with A listing "C".
  Family() { c->SetParent(a); }

  std::vector<CTavrinSceneNode*> Nodes() const { return {a, b, c}; }
  // The names of a node's children, "A B C" style.
  std::string ChildrenOf(const CTavrinSceneNode* node) const {
    std::string names;
    for (CTavrinSceneNode* child : node->GetChildren()) names += std::string(names.empty() ? "" : " ") + Letter(child);
    return names;
  }
  // Any node outside the family reads as "?".
  std::string Letter(const CTavrinSceneNode* node) const { return node == a ? "A" : node == b ? "B" : node == c ? "C" : "?"; }
};

struct LinkCase {
  const char* name;
  // The action under test; it may hold its own EXPECTs on return values.
  std::function<void(Family&)> act;
  // Expected child list of A, in the space-joined form produced by ChildrenOf.
  const char* childrenOfA;
  const char* childrenOfB;
  // Expected letter of C's resolved parent.
  const char* parentOfC;  // "" for none
  // False where the case leaves a parent handle that its parent's list does not match (RemoveChild
  // alone changes only the list).
  bool symmetric = true;
};

// SetParent updates both sides of a link. AddChild and RemoveChild only edit the parent's list.
// Any move that would make a node its own ancestor is refused.
const LinkCase kLinkCases[] = {
    {"SetParentAppendsAndSetsTheParent", [](Family& f) { f.b->SetParent(f.a); }, "C B", "", "A"},
    {"SetParentAgainMovesTheChildToTheEnd",
     [](Family& f) {
       f.b->SetParent(f.a);
       // Setting the same parent again first removes C, then appends it, so the order becomes "B
       // C".
       f.c->SetParent(f.a);
     },
     "B C", "", "A"},
    {"SetParentElsewhereLeavesTheOldParent", [](Family& f) { f.c->SetParent(f.b); }, "", "C", "B"},
    {"SetParentNullDetachesAndUnsets", [](Family& f) { f.c->SetParent(nullptr); }, "", "", ""},
    {"AddChildTwiceListsTwiceWithoutSettingTheParent",
     [](Family& f) {
       CTavrinSceneNode::AddChild(f.b, f.c);
       // AddChild does not check for duplicates, and C's parent handle still names A.
       CTavrinSceneNode::AddChild(f.b, f.c);
     },
     "C", "C C", "A"},
    {"RemoveChildRemovesEveryCopy",
     [](Family& f) {
       CTavrinSceneNode::AddChild(f.a, f.c);
       // Every copy of C is removed, including the one SetParent added. C still names A as its
       // parent, so the document is expected to be inconsistent.
       CTavrinSceneNode::RemoveChild(f.a, f.c);
     },
     "", "", "A", false},
    {"NullArgumentsChangeNothing",
     [](Family& f) {
       CTavrinSceneNode::AddChild(f.a, nullptr);
       CTavrinSceneNode::RemoveChild(f.a, nullptr);
       CTavrinSceneNode::AddChild(nullptr, f.b);
     },
     "C", "", "A"},
    // A node never becomes its own ancestor: the walks below it would never end.
    {"SetParentToItselfIsRefused", [](Family& f) { EXPECT_EQ(f.a->SetParent(f.a).GetIndex(), 0u); }, "C", "", "A"},
    {"SetParentToItsChildIsRefused",
     [](Family& f) { EXPECT_EQ(f.a->SetParent(f.c).GetIndex(), 0u); }, "C", "", "A"},
    {"SetParentToAGrandchildIsRefused",
     [](Family& f) {
       f.b->SetParent(f.c);
       // A → C → B already exists, so putting A under B would close a loop; the move is refused.
       f.a->SetParent(f.b);
     },
     "C", "", "A"},
    {"AddChildOfAnAncestorIsRefused",
     [](Family& f) {
       EXPECT_FALSE(CTavrinSceneNode::AddChild(f.c, f.a));
       EXPECT_FALSE(CTavrinSceneNode::AddChild(f.a, f.a));
     },
     "C", "", "A"},
    {"ARefusedMoveKeepsTheOldParent",
     [](Family& f) { EXPECT_EQ(f.a->SetParent(f.c), f.a->GetParentID()); }, "C", "", "A"},
};

class SceneNodeLinks : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SceneNodeLinks, KeepParentsAndChildren) {
  const LinkCase& c = GetParam();
  Family family;
  c.act(family);
  EXPECT_EQ(family.ChildrenOf(family.a), c.childrenOfA);
  EXPECT_EQ(family.ChildrenOf(family.b), c.childrenOfB);
  CTavrinSceneNode* parent = family.c->GetParent(false);
  EXPECT_EQ(parent ? family.Letter(parent) : "", c.parentOfC);
  // C's parent handle is set exactly when it resolves to a node.
  EXPECT_EQ(family.c->GetParentID().GetIndex() != 0, parent != nullptr);
  // The consistency check must pass exactly where both sides of every link still agree.
  EXPECT_EQ(static_cast<bool>(DocumentIsConsistent(family.document)), c.symmetric);
}

INSTANTIATE_TEST_SUITE_P(, SceneNodeLinks, ::testing::ValuesIn(kLinkCases),
                         Testing::CaseName{});

TEST(SceneNodeLinksAcrossDocuments, AChildListedByAnotherDocumentResolvesAcrossDocuments) {
  Family family;
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* stranger = CTavrinTransformNode::Create(other);
  // A node from another document can be A's child, and its parent handle resolves back into A's
  // document.
  stranger->SetParent(family.a);
  EXPECT_EQ(family.a->GetChildren().size(), 2u);
  EXPECT_EQ(stranger->GetParent(false), family.a);
}

// The world matrix is the product from the root down. With true the node's own transform comes
// last; with false it is left out.
TEST(SceneNodeWorldMatrix, ComposesFromTheRootDown) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  const CTavrinMatrix turn = QuarterTurnX();
  const CTavrinMatrix shift = CTavrinMatrix::Translation(0, 2, 0);
  CTavrinTransformNode* root = Place(CTavrinTransformNode::Create(document), turn);
  CTavrinTransformNode* child = Place(CTavrinTransformNode::Create(document), shift);
  child->SetParent(root);
  CTavrinTransformNode* bare = CTavrinTransformNode::Create(document);  // no transform
  bare->SetParent(child);

  ExpectMatrixNear(child->GetWorldMatrix(true), turn * shift);
  ExpectMatrixNear(child->GetWorldMatrix(false), turn);
  // A node without a transform adds nothing to its parent's matrix.
  ExpectMatrixNear(bare->GetWorldMatrix(true), turn * shift);
  // The child's origin goes up by 2, then turns onto +Z: the child's own transform applies first.
  CTavrin3DVertex origin(0, 0, 0);
  origin.Transform(child->GetWorldMatrix(true));
  // Traced: (0,0,0) shifts to (0,2,0), then the quarter turn moves it to (0,0,2).
  EXPECT_NEAR(origin.Z(), 2.0, 1e-12);
  EXPECT_NEAR(origin.Y(), 0.0, 1e-12);
  // The node's own matrix field takes no part.
  child->SetMatrix(CTavrinMatrix::Scaling(5, 5, 5));
  ExpectMatrixNear(child->GetWorldMatrix(true), turn * shift);
}

// Above the library root, the walk continues through the first instance that placed the library.
// The second instance's (9,9,9) never appears.
TEST(SceneNodeWorldMatrix, ContinuesThroughTheFirstInstanceOfTheDocument) {
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  const CTavrinMatrix inner = CTavrinMatrix::Translation(1, 0, 0);
  CTavrinTransformNode* libraryRoot = Place(CTavrinTransformNode::Create(library), inner);
  ExpectMatrixNear(libraryRoot->GetWorldMatrix(true), inner);

  CTavrinDocument* scene = CTavrinDocument::CreateDocument(true);
  const CTavrinMatrix turn = QuarterTurnX();
  const CTavrinMatrix placement = CTavrinMatrix::Translation(0, 0, 3);
  CTavrinTransformNode* sceneRoot = Place(CTavrinTransformNode::Create(scene), turn);
  CTavrinDocumentInstance* first = Place(CTavrinDocumentInstance::Create(scene), placement);
  CTavrinDocumentInstance* second = Place(CTavrinDocumentInstance::Create(scene), CTavrinMatrix::Translation(9, 9, 9));
  first->SetParent(sceneRoot);
  CTavrinDocumentInstance::SetDocument(first, library);
  CTavrinDocumentInstance::SetDocument(second, library);

  // The cross-document parent appears only with true; with false, the library root has no parent.
  EXPECT_EQ(libraryRoot->GetParent(true), first);
  EXPECT_EQ(libraryRoot->GetParent(false), nullptr);
  // Scene root turn, then the instance's shift by 3, then the library root's own shift by 1.
  ExpectMatrixNear(libraryRoot->GetWorldMatrix(true), turn * placement * inner);
  ExpectMatrixNear(libraryRoot->GetWorldMatrix(false), turn * placement);
}

TEST(SceneNodeWorldMatrix, ADocumentThatInstancesItselfEndsThePath) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* root = Place(CTavrinTransformNode::Create(document), QuarterTurnX());
  CTavrinDocumentInstance* instance = Place(CTavrinDocumentInstance::Create(document), Testing::MirrorZ());
  CTavrinDocumentInstance::SetDocument(instance, document);
  // The instance lives in the document it places: the document does not contribute again.
  EXPECT_EQ(CTavrinSceneNode::GetAncestorPath(root), std::vector<CTavrinSceneNode*>{root});
  ExpectMatrixNear(root->GetWorldMatrix(true), QuarterTurnX());
  EXPECT_EQ(CTavrinSceneNode::GetAncestorPath(instance), std::vector<CTavrinSceneNode*>{instance});
}

// The walk from root goes up to intoFirst in the second document. Going further would reach
// intoSecond in the first document again, so the path stops there and MirrorZ is left out.
TEST(SceneNodeWorldMatrix, TwoDocumentsInstancingEachOtherEndAtTheFirstOneAgain) {
  CTavrinDocument* first = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* second = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* root = Place(CTavrinTransformNode::Create(first), QuarterTurnX());
  const CTavrinMatrix shift = CTavrinMatrix::Translation(0, 0, 4);
  CTavrinDocumentInstance* intoFirst = Place(CTavrinDocumentInstance::Create(second), shift);
  CTavrinDocumentInstance* intoSecond = Place(CTavrinDocumentInstance::Create(first), Testing::MirrorZ());
  CTavrinDocumentInstance::SetDocument(intoFirst, first);
  CTavrinDocumentInstance::SetDocument(intoSecond, second);
  // root (first) <- intoFirst (second) <- intoSecond would be the first document again.
  EXPECT_EQ(CTavrinSceneNode::GetAncestorPath(root), (std::vector<CTavrinSceneNode*>{intoFirst, root}));
  // Only the shift by 4 of intoFirst and the root's own turn are included.
  ExpectMatrixNear(root->GetWorldMatrix(true), shift * QuarterTurnX());
}

// Chains of every length around the point where the walk stops scanning the path and keeps sets
// instead: a chain of `inSecond` nodes in the second document holds the instance of the first
// document, whose chain of `inFirst` nodes ends at the node asked about; the second document is
// placed by an instance living in the first, which ends the path.
struct DeepPathCase {
  const char* name;
  // Nodes in the first document's chain; at least 1 in every case, so the node asked about always
  // exists.
  int inFirst;
  // Nodes chained in the second document above the instance; 0 puts the instance at the root.
  int inSecond;
};

// The expected path holds inSecond + 1 + inFirst nodes: for example, DeepInBoth gives 40 + 1 + 100
// = 141.
const DeepPathCase kDeepPathCases[] = {
    {"OneNode", 1, 0},           {"ShortOfTheSwitch", 31, 1}, {"AtTheSwitch", 32, 0},
    {"JustPastTheSwitch", 33, 0}, {"SwitchInTheSecond", 20, 20}, {"DeepInBoth", 100, 40},
};

class SceneNodeDeepPath : public ::testing::TestWithParam<DeepPathCase> {};

TEST_P(SceneNodeDeepPath, EndsAtTheDocumentReachedBefore) {
  CTavrinDocument* first = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* second = CTavrinDocument::CreateDocument(true);
  std::vector<CTavrinSceneNode*> expected;
  CTavrinSceneNode* parent = nullptr;
  // Each new node goes under the previous one, so `expected` lists the second document's chain
  // from its root down.
  for (int i = 0; i < GetParam().inSecond; ++i) {
    CTavrinSceneNode* node = CTavrinTransformNode::Create(second);
    if (parent) node->SetParent(parent);
    expected.push_back(parent = node);
  }
  CTavrinDocumentInstance* intoFirst = CTavrinDocumentInstance::Create(second);
  if (parent) intoFirst->SetParent(parent);
  expected.push_back(intoFirst);
  // intoSecond places the second document but lives in the first, so reaching it would revisit the
  // first document; it is never added to `expected`.
  CTavrinDocumentInstance* intoSecond = CTavrinDocumentInstance::Create(first);
  CTavrinDocumentInstance::SetDocument(intoFirst, first);
  CTavrinDocumentInstance::SetDocument(intoSecond, second);
  parent = nullptr;
  // The first node of this chain is a root, and the walk reaches intoFirst from it through the
  // instance.
  for (int i = 0; i < GetParam().inFirst; ++i) {
    CTavrinSceneNode* node = CTavrinTransformNode::Create(first);
    if (parent) node->SetParent(parent);
    expected.push_back(parent = node);
  }

  // `parent` is now the deepest node in the first document, and its path runs from the second
  // document's root down to it.
  EXPECT_EQ(CTavrinSceneNode::GetAncestorPath(parent), expected);
  // A buffer holding an earlier path is cleared first.
  std::vector<CTavrinSceneNode*> reused{intoSecond, intoSecond};
  CTavrinSceneNode::FillAncestorPath(parent, reused);
  EXPECT_EQ(reused, expected);
}

INSTANTIATE_TEST_SUITE_P(, SceneNodeDeepPath, ::testing::ValuesIn(kDeepPathCases), Testing::CaseName{});

// The transform belongs to the registry's default document. A node of an ordinary document must
// get its own copy, and the original must lose the node as a user.
TEST(SceneNodeTransform, ADefaultDocumentTransformBecomesACopyInTheNodesDocument) {
  CTavrinDocument* library = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinTransform* shared = Testing::MakeTransform(library, CTavrinMatrix::Translation(1, 2, 3));
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  node->SetTransform(shared);

  CTavrinTransform* own = node->GetTransform();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, shared);
  EXPECT_EQ(own->GetID().GetDocument(), document);
  // The copy has the same matrix and the same name as the original.
  EXPECT_EQ(own->GetMatrix().GetXform(), shared->GetMatrix().GetXform());
  EXPECT_EQ(*own->GetName(), *shared->GetName());
  EXPECT_EQ(own->GetUserCount(), 1);
  EXPECT_EQ(own->GetUsers(), CTavrinIDSet{node->GetID()});
  // The original is left with no users at all.
  EXPECT_EQ(shared->GetUserCount(), 0);
  EXPECT_TRUE(shared->GetUsers().empty());
  EXPECT_TRUE(DocumentIsConsistent(document));

  // A node of the default document itself shares it; so does a node of another ordinary document.
  CTavrinTransformNode* libraryNode = CTavrinTransformNode::Create(library);
  libraryNode->SetTransform(shared);
  EXPECT_EQ(libraryNode->GetTransform(), shared);
  CTavrinTransformNode* stranger = CTavrinTransformNode::Create(CTavrinDocument::CreateDocument(true));
  // A transform from another ordinary document is shared, not copied, so `own` now has two users.
  stranger->SetTransform(own);
  EXPECT_EQ(stranger->GetTransform(), own);
  EXPECT_EQ(own->GetUserCount(), 2);
}

TEST(SceneNodeTransform, SettingTwiceCountsOnceAndNullReleases) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransform* transform = CTavrinTransform::Create(document);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  node->SetTransform(transform);
  // Setting the same transform a second time must not add another user.
  node->SetTransform(transform);
  EXPECT_EQ(transform->GetUserCount(), 1);
  EXPECT_EQ(transform->GetUsers().size(), 1u);
  EXPECT_TRUE(DocumentIsConsistent(document));
  // Null releases the node's use and clears its handle to index 0.
  node->SetTransform(nullptr);
  EXPECT_EQ(transform->GetUserCount(), 0);
  EXPECT_TRUE(transform->GetUsers().empty());
  EXPECT_EQ(node->GetTransform(), nullptr);
  EXPECT_EQ(node->GetTransformID().GetIndex(), 0u);
}

class SceneNodeHiding : public Testing::DocumentTest {};

// A transform, and likewise a child, is auto-hidden only once every holder that showed it is
// hidden, and shows again when a holder shows again.
TEST_F(SceneNodeHiding, ASharedTransformAndChildHideWithTheirLastVisibleHolder) {
  CTavrinTransform* transform = CTavrinTransform::Create(document);
  CTavrinTransformNode* first = CTavrinTransformNode::Create(document);
  CTavrinTransformNode* second = CTavrinTransformNode::Create(document);
  CTavrinTransformNode* child = CTavrinTransformNode::Create(document);
  first->SetTransform(transform);
  second->SetTransform(transform);
  child->SetParent(first);

  first->SetHidden(true);
  // The transform has two holders; while the second is visible, the transform stays shown.
  EXPECT_FALSE(transform->IsHidden());  // the second node still shows it
  EXPECT_TRUE(child->IsHidden());
  // The child is hidden because its parent is, which marks it auto-hidden.
  EXPECT_TRUE(child->IsAutoHidden());
  second->SetHidden(true);
  EXPECT_TRUE(transform->IsHidden());
  EXPECT_TRUE(transform->IsAutoHidden());
  second->SetHidden(false);
  EXPECT_FALSE(transform->IsHidden());
  first->SetHidden(false);
  EXPECT_FALSE(child->IsHidden());

  // A node given an auto-hidden transform shows it again.
  first->SetHidden(true);
  second->SetHidden(true);
  ASSERT_TRUE(transform->IsHidden());
  // A new, visible user is enough to show the auto-hidden transform again.
  CTavrinTransformNode::Create(document)->SetTransform(transform);
  EXPECT_FALSE(transform->IsHidden());
}

// CopyTo copies the name, the child list and the parent handle, and gives the copy a cloned
// transform.
TEST(SceneNodeCopy, CopyToGivesNameChildrenParentAndATransformClone) {
  Family family;
  Place(family.a, QuarterTurnX());
  family.a->SetParent(family.b);
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* copy = CTavrinTransformNode::Create(other);
  family.a->CopyTo(copy);
  EXPECT_EQ(*copy->GetName(), *family.a->GetName());
  EXPECT_EQ(copy->GetChildren(), family.a->GetChildren());
  EXPECT_EQ(copy->GetParent(false), family.b);
  // The copy names B as its parent, but B's list is left alone, so the link is one-sided.
  EXPECT_EQ(family.b->GetChildren().size(), 1u);  // the copy is not entered there
  ASSERT_NE(copy->GetTransform(), nullptr);
  EXPECT_NE(copy->GetTransform(), family.a->GetTransform());
  // The clone belongs to the source node's document, not to `other`.
  EXPECT_EQ(copy->GetTransform()->GetID().GetDocument(), family.document);
  ExpectMatrixNear(copy->GetTransform()->GetMatrix(), QuarterTurnX());
}

class SceneNodeReflection : public Testing::DocumentTest {};

// Data member 1, the "Hide Geometry" flag (false by default), exists only for the spline. Member 0
// of a transform node points at its name.
TEST_F(SceneNodeReflection, HideGeometryOnlyForGeometryHideableNodes) {
  CTavrinBSpline* spline = CTavrinBSpline::Create(document);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  EXPECT_EQ(spline->GetDataMemberCount(), 2);
  EXPECT_EQ(node->GetDataMemberCount(), 1);
  int type = 0;
  CTavrinString name;
  EXPECT_NE(spline->GetDataMember(1, &type, &name, false), nullptr);
  EXPECT_EQ(type, MemberType::kBool);
  EXPECT_EQ(name, CTavrinString(u"Hide Geometry"));
  EXPECT_EQ(*static_cast<bool*>(spline->GetDataMember(1, &type, &name, false)), false);
  EXPECT_EQ(node->GetDataMember(1, &type, &name, false), nullptr);
  EXPECT_EQ(node->GetDataMember(0, &type, &name, false), node->GetName());
}

TEST(SceneNodeRecord, SavesSetChildrenOnlyAndLoadsThemBack) {
  Testing::CurrentReadRevision revision;
  Family family;
  Place(family.a, QuarterTurnX());
  // Suppression and kind are set so that both can be checked after the reload.
  family.a->SetSuppressed(true);
  family.a->SetKind(CTavrinSceneNode::kPart);
  family.b->SetParent(family.a);
  // An unset entry in the list: a handle that named an entity since destroyed is written nowhere.
  CTavrinDocument* doomed = CTavrinDocument::CreateDocument(true);
  CTavrinSceneNode::AddChild(family.a, CTavrinTransformNode::Create(doomed));
  doomed->ClearDocument();
  // A lists C, B and the dangling entry.
  ASSERT_EQ(family.a->GetChildrenIDs().size(), 3u);

  Testing::RecordingArchive archive;
  ASSERT_TRUE(family.a->Save(archive));
  // Two flags, the entity record (6), parent and transform (6), Int 2 and two handles (7), kind,
  // matrix (16), two flags, behaviours (Int 0), helpers (Int 0).
  EXPECT_EQ(archive.Values().size(), 2u + 6 + 6 + 7 + 1 + 16 + 2 + 1 + 1);
  EXPECT_EQ(archive.Values()[1], Testing::ArchiveValue::Bool(true));
  // Index 14 = 2 + 6 + 6 is the child count. It is 2, not 3, because the dangling entry is
  // skipped.
  EXPECT_EQ(archive.Values()[14], Testing::ArchiveValue::Int(2));

  CTavrinTransformNode* loaded = CTavrinTransformNode::Create(family.document);
  ASSERT_TRUE(loaded->Load(archive));
  // Load must consume every recorded value, no more and no fewer.
  EXPECT_TRUE(archive.AllRead());
  EXPECT_TRUE(loaded->IsSuppressed());
  EXPECT_EQ(loaded->GetKind(), CTavrinSceneNode::kPart);
  // Handles come back with the UUIDs that the registry gives the ones read.
  std::vector<unsigned> children;
  for (const CTavrinID& child : loaded->GetChildrenIDs()) children.push_back(child.GetIndex());
  // Children come back in saved order, C then B, with the same indices.
  EXPECT_EQ(children, (std::vector<unsigned>{family.c->GetID().GetIndex(), family.b->GetID().GetIndex()}));
  EXPECT_EQ(loaded->GetTransformID().GetIndex(), family.a->GetTransformID().GetIndex());
  EXPECT_EQ(loaded->GetTransformID().GetType(), EntityType::kTransform);
  // Loaded handles do not carry the holder-hidden mark.
  EXPECT_FALSE(loaded->GetTransformID().IsHolderHidden());
  for (const CTavrinID& child : loaded->GetChildrenIDs()) EXPECT_FALSE(child.IsHolderHidden());
  EXPECT_EQ(family.a->GetTransform()->GetUserCount(), 1);  // Load does not touch the users

  // Save is run against a fresh recording archive; Load below is given the archive recorded above.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&family](Testing::RecordingArchive& a) { return family.a->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&family](Testing::RecordingArchive& a) { return CTavrinTransformNode::Create(family.document)->Load(a); },
      archive));
}

}  // namespace
}  // namespace Tavrin
