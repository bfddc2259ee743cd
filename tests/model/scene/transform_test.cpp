/*
 * Checks the transform entity and its scene node. The tests cover what a clone carries over and
 * what it drops, and how post-multiplication combines matrices and treats null or identity
 * operands. They also check that saving writes only the users still set while loading restores the
 * count that was written. Each test builds its own document with the shared scene and geometry
 * fixtures.
 */
#include "model/scene/transform.h"

#include <gtest/gtest.h>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

TEST(Transform, CloneIntoCopiesNameAndFirstMatrixOnly) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransform* source = Testing::MakeTransform(document, Testing::QuarterTurnX());
  source->SetSecondMatrix(CTavrinMatrix::Scaling(2, 2, 2));
  CTavrinTransformNode::Create(document)->SetTransform(source);

  // A null target puts the clone in the registry's default document. The clone gets no users,
  // though the source is held by a node, and its second matrix comes back as identity.
  CTavrinTransform* clone = source->CloneInto(nullptr);
  EXPECT_EQ(clone->GetID().GetDocument(), CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument());
  EXPECT_EQ(*clone->GetName(), *source->GetName());
  EXPECT_EQ(clone->GetMatrix().GetXform(), source->GetMatrix().GetXform());
  EXPECT_TRUE(clone->GetSecondMatrix().IsIdentity());
  EXPECT_EQ(clone->GetUserCount(), 0);
  EXPECT_TRUE(clone->GetUsers().empty());
}

TEST(Transform, PostMultiplyAppliesTheOtherFirstAndSkipsNullAndIdentity) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransform* turn = Testing::MakeTransform(document, Testing::QuarterTurnX());
  const Platform::Matrix4d before = turn->GetMatrix().GetXform();
  EXPECT_EQ(turn->PostMultiply(nullptr), turn);
  EXPECT_EQ(turn->PostMultiply(CTavrinTransform::Create(document)), turn);
  // Comparing exactly, not within a tolerance, shows the identity operand was skipped rather than
  // multiplied in, since a multiplication could round.
  EXPECT_EQ(turn->GetMatrix().GetXform(), before);  // bit for bit
  turn->PostMultiply(Testing::MakeTransform(document, CTavrinMatrix::Translation(0, 1, 0)));
  // The expected product keeps the argument on the right of the existing matrix.
  Testing::ExpectMatrixNear(turn->GetMatrix(), Testing::QuarterTurnX() * CTavrinMatrix::Translation(0, 1, 0));
}

TEST(Transform, RecordWritesSetUsersOnlyAndKeepsTheStoredCount) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransform* transform = Testing::MakeTransform(document, CTavrinMatrix::Translation(1, 2, 3));
  CTavrinTransformNode* user = CTavrinTransformNode::Create(document);
  user->SetTransform(transform);
  // A user in another document that goes away leaves an unset handle in the set.
  CTavrinDocument* doomed = CTavrinDocument::CreateDocument(true);
  transform->AddUser(CTavrinTransformNode::Create(doomed));
  // Adding a user already in the set leaves it at two entries: this node and the handle left unset
  // by the cleared document.
  transform->AddUser(user);  // already there
  doomed->ClearDocument();
  ASSERT_EQ(transform->GetUsers().size(), 2u);

  Testing::RecordingArchive archive;
  ASSERT_TRUE(transform->Save(archive));
  // Entity record (6), two matrices (32), user count, n = 1 and one handle (3).
  ASSERT_EQ(archive.Values().size(), 6u + 32 + 1 + 1 + 3);
  // Index 38 comes right after the 6 entity values and 32 matrix values. It holds the stored user
  // count, which is 1 because the unset handle is not counted, followed by n.
  EXPECT_EQ(archive.Values()[38], Testing::ArchiveValue::Int(1));
  EXPECT_EQ(archive.Values()[39], Testing::ArchiveValue::Int(1));

  CTavrinTransform* loaded = CTavrinTransform::Create(document);
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded->GetUserCount(), 1);
  EXPECT_EQ(loaded->GetUsers().size(), 1u);
  EXPECT_EQ(loaded->GetMatrix()(0, 3), 1);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([transform](Testing::RecordingArchive& a) { return transform->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [document](Testing::RecordingArchive& a) { return CTavrinTransform::Create(document)->Load(a); }, archive));
}

TEST(TransformNode, CloneGivesABareNodeWithTheName) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* node = Testing::Place(CTavrinTransformNode::Create(document), Testing::QuarterTurnX());
  node->SetName(u"Door");
  node->SetKind(CTavrinSceneNode::kPart);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  // The copy takes only the name: the kind falls back to kTransformKind although the source was
  // kPart, and it has no transform, parent or children.
  CTavrinSceneNode* copy = node->Clone(target, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetID().GetDocument(), target);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Door"));
  EXPECT_EQ(copy->GetKind(), CTavrinSceneNode::kTransformKind);
  EXPECT_EQ(copy->GetTransform(), nullptr);
  EXPECT_EQ(copy->GetParent(false), nullptr);
  EXPECT_TRUE(copy->GetChildren().empty());
}

}  // namespace
}  // namespace Tavrin
