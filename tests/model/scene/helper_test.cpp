#include "model/scene/helper.h"

#include <gtest/gtest.h>

#include "model/core/document.h"
#include "model/scene/helper_shapes.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

// A shape class this program does not know: its record holds one Int and one String.
class ForeignShape : public CTavrinBasicHelper {
 public:
  ForeignShape() : CTavrinBasicHelper(false) {}
  CTavrinDataMembersManager* Duplicate() override { return new ForeignShape; }
  CTavrinString GetClassName() const override { return u"CTavrinHelperCone"; }
  bool Save(CTavrinArchiveBase& archive) override {
    return CTavrinBasicHelper::Save(archive) && archive.WriteInt(7) && archive.WriteString(u"x");
  }
};

void ExpectDefaultPoint(CTavrinBasicHelper* shape) {
  auto* point = dynamic_cast<CTavrinHelper3DPoint*>(shape);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetPosition().Point(), Platform::Vector3d(0, 0, 0));
  EXPECT_EQ(point->GetSize(), 1.0);
  EXPECT_EQ(point->GetColor(), CTavrinColor(0, 0, 1, 1));
  EXPECT_TRUE(point->GetMatrix().IsIdentity());
}

TEST(Helper, AHolderNeverSharesItsShapeAndFallsBackToADefaultPoint) {
  CTavrinRef<CTavrinBasicHelper> given(new CTavrinHelper3DPoint(CTavrin3DVertex(1, 2, 3), 4.0, CTavrinMatrix(),
                                                                CTavrinColor(1, 0, 0, 1), true));
  CTavrinHelper holder(given);
  EXPECT_NE(holder.GetBasicHelper(), given.Get());
  EXPECT_EQ(static_cast<CTavrinHelper3DPoint*>(holder.GetBasicHelper())->GetSize(), 4.0);
  EXPECT_EQ(given->GetReferenceCount(), 1);
  ExpectDefaultPoint(CTavrinHelper(nullptr).GetBasicHelper());
  EXPECT_EQ(CreateHelper(u"ctavrinhelper3dpoint"), nullptr);
}

TEST(Helper, NodesKeepHoldersAndTheirRecordsSkipUnknownShapes) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  EXPECT_EQ(node->AddHelper(nullptr), nullptr);
  CTavrinHelper* point = node->AddHelper(CTavrinRef<CTavrinBasicHelper>(CTavrinHelper3DPoint::CreateDefaultPoint()));
  CTavrinHelper* foreign = node->AddHelper(CTavrinRef<CTavrinBasicHelper>(new ForeignShape));
  EXPECT_EQ(point->GetListPosition(), 0);
  EXPECT_EQ(foreign->GetListPosition(), 1);
  EXPECT_EQ(foreign->GetOwnerID(), node->GetID());
  EXPECT_EQ(CTavrinSceneNode::CopyHelpersFrom(node), (std::vector<CTavrinHelper*>{point, foreign}));

  Testing::RecordingArchive archive;
  ASSERT_TRUE(node->Save(archive));
  CTavrinTransformNode* loaded = CTavrinTransformNode::Create(document);
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  const std::vector<CTavrinHelper*> holders = CTavrinSceneNode::CopyHelpersFrom(loaded);
  ASSERT_EQ(holders.size(), 2u);
  ExpectDefaultPoint(holders[1]->GetBasicHelper());  // the unknown shape's values were skipped
  EXPECT_EQ(holders[1]->GetListPosition(), 1);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([node](Testing::RecordingArchive& a) { return node->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [document](Testing::RecordingArchive& a) { return CTavrinTransformNode::Create(document)->Load(a); }, archive));
}

}  // namespace
}  // namespace Tavrin
