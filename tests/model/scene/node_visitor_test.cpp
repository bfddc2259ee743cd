// The node visitor's walk: order, skipped nodes, accumulated world matrices and instanced documents.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/scene/document_instance.h"
#include "model/scene/node_visitor.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform_node.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

using Testing::Place;

// One call to Apply: the node's name and a copy of the matrix as it arrived, taken before any
// subclass changes it, so tests see what the walk passed in rather than what Apply wrote back.
struct Visit {
  std::string name;
  CTavrinMatrix world;
};

// Records every node it is handed; answers false for the nodes named in `stopAt`.
class RecordingVisitor : public CTavrinNodeVisitor {
 public:
  // With the default empty set, Apply answers true for every node and the walk is never cut short.
  explicit RecordingVisitor(std::set<std::string> stopAt = {}) : stopAt_(std::move(stopAt)) {}

  // Every call is expected to pass 0 as the last argument. The answer decides whether the walk
  // goes below this node; the node itself is recorded either way.
  bool Apply(CTavrinSceneNode* node, CTavrinMatrix& world, int reserved) override {
    EXPECT_EQ(reserved, 0);
    const std::string name = node->GetName()->ToUtf8();
    visits.push_back({name, world});
    return stopAt_.count(name) == 0;
  }

  // Names in the order Apply saw them, for comparing whole walk sequences in one assertion.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Visit& visit : visits) names.push_back(visit.name);
    return names;
  }

  std::vector<Visit> visits;

 private:
  std::set<std::string> stopAt_;
};

// Returns the same pointer it was given, so creating, naming and placing a node fit in one nested
// expression.
template <class Node>
Node* Named(Node* node, const char16_t* name) {
  node->SetName(name);
  return node;
}

// root (moved by (1, 0, 0)) holds: child (scaled by 2), a hidden node with a child, a suppressed node
// with a child, and an instance (moved by (0, 10, 0)) of a library whose root is moved by (0, 0, 5).
// A second root, "other", stands beside it.
struct Scene {
  // Members are initialised in declaration order, so both documents exist before any node is
  // created in them, and libraryRoot lands in the library rather than the scene document.
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* libraryRoot =
      Place(Named(CTavrin3DObject::Create(library), u"libraryRoot"), CTavrinMatrix::Translation(0, 0, 5));
  CTavrinTransformNode* root =
      Place(Named(CTavrinTransformNode::Create(document), u"root"), CTavrinMatrix::Translation(1, 0, 0));
  CTavrinTransformNode* other = Named(CTavrinTransformNode::Create(document), u"other");
  CTavrin3DObject* child = Place(Named(CTavrin3DObject::Create(document), u"child"), CTavrinMatrix::Scaling(2, 2, 2));
  CTavrin3DObject* hidden = Named(CTavrin3DObject::Create(document), u"hidden");
  CTavrin3DObject* belowHidden = Named(CTavrin3DObject::Create(document), u"belowHidden");
  CTavrin3DObject* suppressed = Named(CTavrin3DObject::Create(document), u"suppressed");
  CTavrin3DObject* belowSuppressed = Named(CTavrin3DObject::Create(document), u"belowSuppressed");
  CTavrinDocumentInstance* instance =
      Place(Named(CTavrinDocumentInstance::Create(document), u"instance"), CTavrinMatrix::Translation(0, 10, 0));

  // Root's children are parented in the order child, hidden, suppressed, instance. Hidden and
  // suppressed drop out of the walk along with their children, which leaves root, child and
  // instance in the expected sequence.
  Scene() {
    child->SetParent(root);
    hidden->SetParent(root);
    belowHidden->SetParent(hidden);
    hidden->SetHidden(true);
    suppressed->SetParent(root);
    belowSuppressed->SetParent(suppressed);
    suppressed->SetSuppressed(true);
    instance->SetParent(root);
    // Links the instance to the library, so the walk enters libraryRoot below the instance with
    // the instance's world matrix.
    CTavrinDocumentInstance::SetDocument(instance, library);
  }
};

// A node's world matrix is the parent's world matrix times its own placement, with the parent on
// the left. For example, libraryRoot gets T(100,0,0) * T(1,0,0) * T(0,10,0) * T(0,0,5), which is a
// move by (101, 10, 5).
TEST(NodeVisitor, WalksVisibleNodesDepthFirstIntoInstancedDocumentsWithWorldMatrices) {
  Scene scene;
  RecordingVisitor visitor;
  const CTavrinMatrix start = CTavrinMatrix::Translation(100, 0, 0);
  visitor.VisitDocument(scene.document, start);

  // Roots come in the document's node order: transform nodes before 3D objects and instances.
  ASSERT_EQ(visitor.Names(), (std::vector<std::string>{"root", "child", "instance", "libraryRoot", "other"}));
  // Expected matrices are built with the same left-to-right products the walk uses, so the test
  // does not rely on whether these translations commute.
  const CTavrinMatrix rootWorld = start * CTavrinMatrix::Translation(1, 0, 0);
  const CTavrinMatrix instanceWorld = rootWorld * CTavrinMatrix::Translation(0, 10, 0);
  Testing::ExpectMatrixNear(visitor.visits[0].world, rootWorld);
  Testing::ExpectMatrixNear(visitor.visits[1].world, rootWorld * CTavrinMatrix::Scaling(2, 2, 2));
  Testing::ExpectMatrixNear(visitor.visits[2].world, instanceWorld);
  Testing::ExpectMatrixNear(visitor.visits[3].world, instanceWorld * CTavrinMatrix::Translation(0, 0, 5));
  // A root without a transform gets the start matrix unchanged.
  Testing::ExpectMatrixNear(visitor.visits[4].world, start);
}

// The name becomes the test's suffix through CaseName; stopAt is handed to the visitor; expected
// is the full sequence of names Apply receives.
struct StopCase {
  const char* name;
  std::set<std::string> stopAt;
  std::vector<std::string> expected;
};

// A refused node is still recorded, and only its descendants are skipped. Refusing root drops
// child, instance and the library, but "other" is still reached. Refusing instance keeps
// libraryRoot out but leaves root's other children in.
const StopCase kStopCases[] = {
    {"RootRefusedEndsItsSubtree", {"root"}, {"root", "other"}},
    {"InstanceRefusedKeepsItsDocumentOut", {"instance"}, {"root", "child", "instance", "other"}},
    {"LeafRefusedChangesNothingElse", {"child"}, {"root", "child", "instance", "libraryRoot", "other"}},
};

class NodeVisitorStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(NodeVisitorStops, ApplyAnsweringFalseSkipsTheDescendants) {
  Scene scene;
  RecordingVisitor visitor(GetParam().stopAt);
  // The identity start matrix is used because only the order of visits is checked here.
  visitor.VisitDocument(scene.document, CTavrinMatrix());
  EXPECT_EQ(visitor.Names(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeVisitorStops, ::testing::ValuesIn(kStopCases),
                         Testing::CaseName{});

// A hidden node is not passed to Apply at all, unlike a refused one. Nothing below it is reached
// either, including the library document it instances.
TEST(NodeVisitor, HiddenRootHidesItsInstancedDocumentToo) {
  Scene scene;
  scene.root->SetHidden(true);
  RecordingVisitor visitor;
  visitor.VisitDocument(scene.document, CTavrinMatrix());
  EXPECT_EQ(visitor.Names(), (std::vector<std::string>{"other"}));
}

TEST(NodeVisitor, ChangesOfApplyReachTheChildrenButNotTheSiblings) {
  Scene scene;
  // Moves the matrix it is handed at "root" only.
  class Shifting : public RecordingVisitor {
   public:
    // The base class records first, so each recorded matrix is the one the walk passed in, before
    // this override rewrites it.
    bool Apply(CTavrinSceneNode* node, CTavrinMatrix& world, int reserved) override {
      RecordingVisitor::Apply(node, world, reserved);
      if (node->GetName()->ToUtf8() == "child") world = CTavrinMatrix::Translation(0, 0, -7);
      if (node->GetName()->ToUtf8() == "root") world = world * CTavrinMatrix::Translation(0, 3, 0);
      return true;
    }
  } visitor;
  // Detaching child and attaching it again makes it root's last child. The grandchild is added
  // while it is detached, so both move together.
  scene.child->SetParent(nullptr);
  CTavrin3DObject* grandchild = Named(CTavrin3DObject::Create(scene.document), u"grandchild");
  grandchild->SetParent(scene.child);
  scene.child->SetParent(scene.root);  // now after the instance
  visitor.VisitDocument(scene.document, CTavrinMatrix());

  ASSERT_EQ(visitor.Names(),
            (std::vector<std::string>{"root", "instance", "libraryRoot", "child", "grandchild", "other"}));
  // Root's change gives T(1,0,0) * T(0,3,0) = T(1,3,0). Both of its later children, instance and
  // child, start from this matrix.
  const CTavrinMatrix shiftedRoot = CTavrinMatrix::Translation(1, 3, 0);
  Testing::ExpectMatrixNear(visitor.visits[1].world, shiftedRoot * CTavrinMatrix::Translation(0, 10, 0));
  Testing::ExpectMatrixNear(visitor.visits[3].world, shiftedRoot * CTavrinMatrix::Scaling(2, 2, 2));
  // The grandchild gets exactly the matrix Apply wrote at child, not child's own placement
  // composed on top of it. It has no placement of its own to add.
  Testing::ExpectMatrixNear(visitor.visits[4].world, CTavrinMatrix::Translation(0, 0, -7));
  // "other" is root's sibling, so the shift written at root does not reach it, and it gets the
  // identity start matrix.
  Testing::ExpectMatrixNear(visitor.visits[5].world, CTavrinMatrix());
}

// The second instance is a root with no parent. Root's subtree comes first because transform-node
// roots precede instances. The first placement is T(1,0,0) * T(0,10,0) * T(0,0,5) = T(1,10,5); the
// second is T(0,-10,0) * T(0,0,5) = T(0,-10,5).
TEST(NodeVisitor, DocumentInstancedTwiceIsWalkedOncePerPlacement) {
  Scene scene;
  CTavrinDocumentInstance* second =
      Place(Named(CTavrinDocumentInstance::Create(scene.document), u"second"), CTavrinMatrix::Translation(0, -10, 0));
  CTavrinDocumentInstance::SetDocument(second, scene.library);
  RecordingVisitor visitor;
  visitor.VisitDocument(scene.document, CTavrinMatrix());

  std::vector<CTavrinMatrix> placements;
  for (const Visit& visit : visitor.visits) {
    if (visit.name == "libraryRoot") placements.push_back(visit.world);
  }
  ASSERT_EQ(placements.size(), 2u);
  Testing::ExpectMatrixNear(placements[0], CTavrinMatrix::Translation(1, 10, 5));
  Testing::ExpectMatrixNear(placements[1], CTavrinMatrix::Translation(0, -10, 5));
}

TEST(NodeVisitor, DocumentThatInstancesItselfIsNotEnteredAgainInsideItself) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
  // document -> other -> document: each is walked once on the way down, then the path stops.
  CTavrinDocumentInstance* toOther = Named(CTavrinDocumentInstance::Create(document), u"toOther");
  CTavrinDocumentInstance* back = Named(CTavrinDocumentInstance::Create(other), u"back");
  CTavrinDocumentInstance::SetDocument(toOther, other);
  CTavrinDocumentInstance::SetDocument(back, document);
  RecordingVisitor visitor;
  visitor.VisitDocument(document, CTavrinMatrix());
  // "back" is recorded even though the document it points to is already on the current path. Only
  // its document is left unentered.
  EXPECT_EQ(visitor.Names(), (std::vector<std::string>{"toOther", "back"}));

  // The guard belongs to one walk: a second walk sees the same.
  visitor.visits.clear();
  visitor.VisitDocument(document, CTavrinMatrix());
  EXPECT_EQ(visitor.Names(), (std::vector<std::string>{"toOther", "back"}));
}

// VisitNode starts at the given node, composing the start matrix with that node's own placement:
// T(0,0,1) * S(2,2,2).
TEST(NodeVisitor, StartingAtOneNodeWalksItsSubtreeFromTheGivenMatrix) {
  Scene scene;
  RecordingVisitor visitor;
  visitor.VisitNode(scene.child, CTavrinMatrix::Translation(0, 0, 1));
  ASSERT_EQ(visitor.Names(), (std::vector<std::string>{"child"}));
  Testing::ExpectMatrixNear(visitor.visits[0].world, CTavrinMatrix::Translation(0, 0, 1) * CTavrinMatrix::Scaling(2, 2, 2));
  // A null node or document records nothing, so the count stays at the single visit made above.
  visitor.VisitNode(nullptr, CTavrinMatrix());
  visitor.VisitDocument(nullptr, CTavrinMatrix());
  EXPECT_EQ(visitor.visits.size(), 1u);
}

}  // namespace
}  // namespace Tavrin
