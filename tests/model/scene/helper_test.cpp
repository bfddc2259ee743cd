/*
 * Tests helper shapes, the class-name factory CreateHelper, the typed value records the shapes
 * save, and the CTavrinHelper holders that scene nodes keep. A shape saves a basic part of two
 * Bools and then its own fields into a Testing::RecordingArchive. The tests compare that record's
 * value kinds with a layout string, and its values with a second save made after loading. A holder
 * keeps its own duplicate of a shape and saves the class name with it, so a holder made with
 * nullptr can load any known shape back. Nodes save their holders after their own record, and
 * copied nodes get holders and shapes of their own.
 */
#include "model/scene/helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/scene/basic_helper.h"
#include "model/scene/helper_shapes.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// A shape class this program does not know: its record holds one Int and one String.
class ForeignShape : public CTavrinBasicHelper {
 public:
  ForeignShape() : CTavrinBasicHelper(false) {}
  // Returning a new instance lets a holder duplicate this shape, so a node keeps a copy of it
  // rather than replacing it with a default point.
  CTavrinDataMembersManager* Duplicate() override { return new ForeignShape; }
  // Gives a class name that the factory answers null for, so a loader that reads this name cannot
  // build the class and has to get past the Int and String that Save adds.
  CTavrinString GetClassName() const override { return u"CTavrinHelperCone"; }
  bool Save(CTavrinArchiveBase& archive) override {
    // The basic part is written first, so the extra Int and String trail the record where no known
    // shape class reads them.
    return CTavrinBasicHelper::Save(archive) && archive.WriteInt(7) && archive.WriteString(u"x");
  }
};

// The value kinds of a record written as letters: I Int, B Bool, D Double, S String.
std::vector<int> Kinds(const std::string& letters) {
  std::vector<int> kinds;
  // Example: "B B DDDD B" gives Bool, Bool, four Doubles and Bool, the seven kinds of a rect's
  // record.
  for (char letter : letters) {
    switch (letter) {
      case 'I': kinds.push_back(MemberType::kInt); break;
      case 'B': kinds.push_back(MemberType::kBool); break;
      case 'D': kinds.push_back(MemberType::kDouble); break;
      case 'S': kinds.push_back(MemberType::kString); break;
      default: break;  // spaces group the fields
    }
  }
  return kinds;
}

// Sixteen Doubles, the layout of each matrix field in a record.
const std::string kMatrix(16, 'D');

// Holds the values the factory gives a point. An ASSERT failure here only returns from this
// function, so the calling test goes on.
void ExpectDefaultPoint(CTavrinBasicHelper* shape) {
  auto* point = dynamic_cast<CTavrinHelper3DPoint*>(shape);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetPosition().Point(), Platform::Vector3d(0, 0, 0));
  EXPECT_EQ(point->GetSize(), 1.0);
  EXPECT_EQ(point->GetColor(), CTavrinColor(0, 0, 1, 1));
  EXPECT_TRUE(point->GetMatrix().IsIdentity());
  EXPECT_FALSE(point->GetSecondFlag());
}

struct ShapeCase {
  const char* name;  // the class name, which the factory knows the class by
  // A shape of the class whose values all differ from the factory's.
  std::function<CTavrinBasicHelper*()> makeDistinct;
  std::string layout;  // the record, field by field (the basic part is "B B")
  // What GetHelperFlag must answer on a shape fresh from the factory.
  bool baseFlag;
  // What GetDataMemberCount must answer on that same shape.
  int memberCount;
  // Checks the values the factory gives the class.
  std::function<void(CTavrinBasicHelper*)> expectDefaults;
};

// A translation, so that a saved matrix differs from the identity that the default point is
// checked for.
CTavrinMatrix Shifted() { return CTavrinMatrix::Translation(1, 2, 3); }

// Each distinct shape takes values away from the factory's, so a field that the load skipped or
// misread would show when the loaded shape is saved again. The point's layout reads: basic part,
// position, colour, size, the sixteen matrix values and a flag.
const ShapeCase kShapeCases[] = {
    {"CTavrinHelper3DPoint",
     [] { return new CTavrinHelper3DPoint(CTavrin3DVertex(1, 2, 3), 4.0, Shifted(), CTavrinColor(.1, .2, .3, .4), true); },
     "B B DDD DDDD D" + kMatrix + "B", true, 1, ExpectDefaultPoint},
    {"CTavrinHelperLightSphere",
     [] {
       return new CTavrinHelperLightSphere(CTavrin3DVertex(1, 2, 3), 4.0, Shifted(), CTavrinColor(.1, .2, .3, .4), false);
     },
     "B B DDD DDDD D" + kMatrix + "B", false, 0,
     [](CTavrinBasicHelper* shape) {
       auto* sphere = dynamic_cast<CTavrinHelperLightSphere*>(shape);
       ASSERT_NE(sphere, nullptr);
       EXPECT_EQ(sphere->GetColor(), CTavrinColor(0, 0, 1, 1));
       EXPECT_EQ(sphere->GetSize(), 1.0);
       EXPECT_TRUE(sphere->GetSecondFlag());
     }},
    {"CTavrinHelperDirection",
     [] {
       return new CTavrinHelperDirection(CTavrin3DVertex(1, 2, 3), 4.0, Shifted(), CTavrinColor(.1, .2, .3, .4), false);
     },
     "B B DDD DDDD D" + kMatrix + "B", false, 0,
     [](CTavrinBasicHelper* shape) {
       auto* direction = dynamic_cast<CTavrinHelperDirection*>(shape);
       ASSERT_NE(direction, nullptr);
       EXPECT_EQ(direction->GetColor(), CTavrinColor(1, 1, 1, 1));
       EXPECT_TRUE(direction->GetMatrix().IsIdentity());
       EXPECT_TRUE(direction->GetSecondFlag());
     }},
    {"CTavrinHelperXYZAxes",
     [] {
       // After the basic part the record keeps four three-value vectors (the origin, the X axis,
       // the Y axis and one more), then three colours, the length and the flag. The Y axis is the
       // third vector, which the duplication test edits.
       return new CTavrinHelperXYZAxes(CTavrin3DVertex(1, 1, 1), CTavrin3DVertex(0, 1, 0), CTavrin3DVertex(1, 0, 0), false,
                                       7.0, CTavrinColor(.1, 0, 0, 1), CTavrinColor(0, .2, 0, 1), CTavrinColor(0, 0, .3, 1));
     },
     "B B DDD DDD DDD DDD DDDD DDDD DDDD D B", false, 0,
     [](CTavrinBasicHelper* shape) {
       auto* axes = dynamic_cast<CTavrinHelperXYZAxes*>(shape);
       ASSERT_NE(axes, nullptr);
       EXPECT_EQ(axes->GetXAxis().Point(), Platform::Vector3d(1, 0, 0));
       EXPECT_EQ(axes->GetYAxis().Point(), Platform::Vector3d(0, 1, 0));
       EXPECT_EQ(axes->GetZAxis().Point(), Platform::Vector3d(0, 0, 1));
       EXPECT_EQ(axes->GetLength(), 50.0);
       EXPECT_EQ(axes->GetYColor(), CTavrinColor(0, 1, 0, 1));
       EXPECT_TRUE(axes->GetFlag());
     }},
    {"CTavrinHelperArrow",
     [] {
       // The layout is the basic part, the colour, the first flag, two vectors, two Doubles and
       // the second flag. The read-revision test stops after the first seven of these values.
       return new CTavrinHelperArrow(CTavrin3DVertex(1, 2, 3), CTavrin3DVertex(0, 1, 0), 0.5, CTavrinColor(.1, .2, .3, .4),
                                     2.0, true, true);
     },
     "B B DDDD B DDD DDD D D B", true, 0,
     [](CTavrinBasicHelper* shape) {
       auto* arrow = dynamic_cast<CTavrinHelperArrow*>(shape);
       ASSERT_NE(arrow, nullptr);
       EXPECT_EQ(arrow->GetDirection().Point(), Platform::Vector3d(0, 0, 1));
       EXPECT_EQ(arrow->GetFirstValue(), 0.1);
       EXPECT_EQ(arrow->GetSecondValue(), 1.0);
       EXPECT_EQ(arrow->GetColor(), CTavrinColor(1, 1, 1, 1));
     }},
    {"CTavrinHelperRect", [] { return new CTavrinHelperRect(CTavrinColor(.1, .2, .3, .4), true); }, "B B DDDD B", true, 0,
     [](CTavrinBasicHelper* shape) {
       auto* rect = dynamic_cast<CTavrinHelperRect*>(shape);
       ASSERT_NE(rect, nullptr);
       EXPECT_EQ(rect->GetColor(), CTavrinColor(0, 0, 1, 1));
       EXPECT_FALSE(rect->GetFlag());
     }},
};

class HelperShapes : public ::testing::TestWithParam<ShapeCase> {
 protected:
  // Lives as long as each test of the suite, so every save and load in it runs under this object.
  Testing::CurrentReadRevision revision_;
};

TEST_P(HelperShapes, TheFactoryMakesTheNamedClassWithItsDefaults) {
  const ShapeCase& c = GetParam();
  // The case name is also the class name that the factory must match exactly.
  CTavrinRef<CTavrinBasicHelper> shape(CreateHelper(CTavrinString(c.name)));
  ASSERT_TRUE(shape);
  EXPECT_EQ(shape->GetClassName(), CTavrinString(c.name));
  EXPECT_EQ(shape->GetHelperFlag(), c.baseFlag);
  EXPECT_EQ(shape->Reserved11(), nullptr);
  EXPECT_EQ(shape->GetDataMemberCount(), c.memberCount);
  c.expectDefaults(shape.Get());
}

TEST_P(HelperShapes, RecordsRoundTripInTheirLayoutAndStopAtTheFirstFailure) {
  const ShapeCase& c = GetParam();
  CTavrinRef<CTavrinBasicHelper> original(c.makeDistinct());
  RecordingArchive archive;
  ASSERT_TRUE(original->Save(archive));
  // The value kinds must follow the layout string field for field, with the spaces ignored.
  EXPECT_EQ(archive.Kinds(), Kinds(c.layout));

  CTavrinRef<CTavrinBasicHelper> loaded(CreateHelper(CTavrinString(c.name)));
  // The loaded shape starts from the factory's defaults, so equal values on the second save can
  // only come from the record.
  ASSERT_TRUE(loaded->Load(archive));
  // The load must consume the whole record, neither stopping early nor leaving values behind.
  EXPECT_TRUE(archive.AllRead());
  RecordingArchive again;
  ASSERT_TRUE(loaded->Save(again));
  EXPECT_EQ(again.Values(), archive.Values());

  // The save and a load into a fresh factory shape are also run through
  // Testing::StopsAtFirstFailure. The load is given the record saved above.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return original->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&](RecordingArchive& a) { return CTavrinRef<CTavrinBasicHelper>(CreateHelper(CTavrinString(c.name)))->Load(a); },
      archive));
}

TEST_P(HelperShapes, AHolderRecordBringsBackTheShapeClassAndItsValues) {
  const ShapeCase& c = GetParam();
  CTavrinRef<CTavrinBasicHelper> original(c.makeDistinct());
  // The holder keeps its own duplicate rather than the given shape, but of the same class.
  CTavrinHelper holder(original);
  EXPECT_NE(holder.GetBasicHelper(), original.Get());
  EXPECT_EQ(holder.GetBasicHelper()->GetClassName(), CTavrinString(c.name));
  RecordingArchive archive;
  ASSERT_TRUE(holder.Save(archive));

  // A holder made with nullptr learns the shape class from the record itself.
  CTavrinHelper loaded(nullptr);
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded.GetBasicHelper()->GetClassName(), CTavrinString(c.name));
  // The shapes are compared through their records, since their fields differ from class to class.
  RecordingArchive expected, actual;
  ASSERT_TRUE(original->Save(expected));
  ASSERT_TRUE(loaded.GetBasicHelper()->Save(actual));
  EXPECT_EQ(actual.Values(), expected.Values());

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return holder.Save(a); }));
  // Each load attempt starts from a new holder made with nullptr.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinHelper(nullptr).Load(a); }, archive));
}

// The test name drops the first 13 characters, the prefix CTavrinHelper, so CTavrinHelper3DPoint
// becomes 3DPoint.
INSTANTIATE_TEST_SUITE_P(, HelperShapes, ::testing::ValuesIn(kShapeCases),
                         [](const auto& info) { return std::string(info.param.name).substr(13); });

TEST(HelperFactory, AnswersNullForNamesItDoesNotKnowExactly) {
  // A change of case, surrounding spaces, the prefix alone, a longer name and the foreign shape's
  // class name all miss. Only an exact class name builds a shape.
  for (const char16_t* name : {u"", u"ctavrinhelperrect", u"CTAVRINHELPERRECT", u"CTavrinHelperRect ", u" CTavrinHelperRect",
                               u"CTavrinHelper", u"CTavrinHelperRectangle", u"CTavrinHelperCone"}) {
    EXPECT_EQ(CreateHelper(CTavrinString(name)), nullptr) << CTavrinString(name).ToUtf8();
  }
}

TEST(Helper, AHolderNeverSharesItsShapeAndFallsBackToADefaultPoint) {
  CTavrinRef<CTavrinBasicHelper> given(new CTavrinHelper3DPoint(CTavrin3DVertex(1, 2, 3), 4.0, CTavrinMatrix(),
                                                                CTavrinColor(1, 0, 0, 1), true));
  CTavrinHelper holder(given);
  EXPECT_NE(holder.GetBasicHelper(), given.Get());
  EXPECT_EQ(static_cast<CTavrinHelper3DPoint*>(holder.GetBasicHelper())->GetSize(), 4.0);
  // Duplicating leaves the given shape with its single reference, and the duplicate has only the
  // holder's.
  EXPECT_EQ(given->GetReferenceCount(), 1);
  EXPECT_EQ(holder.GetBasicHelper()->GetReferenceCount(), 1);
  // A holder given nullptr holds a default point instead of nothing.
  ExpectDefaultPoint(CTavrinHelper(nullptr).GetBasicHelper());
  // A shape that cannot be duplicated is replaced by a default point.
  class Unduplicable : public CTavrinBasicHelper {
   public:
    // Overrides only the class name and leaves Duplicate to the base.
    Unduplicable() : CTavrinBasicHelper(true) {}
    CTavrinString GetClassName() const override { return u"Unduplicable"; }
  };
  ExpectDefaultPoint(CTavrinHelper(CTavrinRef<CTavrinBasicHelper>(new Unduplicable)).GetBasicHelper());
}

TEST(Helper, DuplicatedAxesComputeTheirYAxisAgain) {
  Testing::CurrentReadRevision revision;
  CTavrinRef<CTavrinBasicHelper> axes(CreateHelper(u"CTavrinHelperXYZAxes"));
  RecordingArchive archive;
  ASSERT_TRUE(axes->Save(archive));
  // The record holds the Y axis after the basic part (2 values), the origin and the X axis (6).
  std::vector<ArchiveValue> values = archive.Values();
  // Indices 8 to 10: the two basic values, three for the origin and three for the X axis come
  // first. Setting them to 5 gives a Y axis that the load keeps as it is.
  for (int i = 8; i < 11; ++i) values[i] = ArchiveValue::Double(5.0);
  RecordingArchive edited(values);
  ASSERT_TRUE(axes->Load(edited));
  ASSERT_EQ(static_cast<CTavrinHelperXYZAxes*>(axes.Get())->GetYAxis().Point(), Platform::Vector3d(5, 5, 5));

  // Duplicating into a holder does not carry the edited Y axis over. With X (1, 0, 0) and Z (0, 0,
  // 1), Z x X is (0, 1, 0).
  CTavrinHelper holder(axes);
  const auto* copy = static_cast<CTavrinHelperXYZAxes*>(holder.GetBasicHelper());
  EXPECT_EQ(copy->GetYAxis().Point(), Platform::Vector3d(0, 1, 0));  // Z x X
}

TEST(Helper, AnArrowFromBeforeItsGeometryWasStoredKeepsItsConstructorValues) {
  CTavrinRef<CTavrinBasicHelper> source(
      new CTavrinHelperArrow(CTavrin3DVertex(1, 2, 3), CTavrin3DVertex(0, 1, 0), 0.5, CTavrinColor(.1, .2, .3, .4), 2.0, true, true));
  RecordingArchive archive;
  ASSERT_TRUE(source->Save(archive));
  // The read revision is set for this load only and put back to 0 afterwards, since the registry
  // is shared through GetRegistry.
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10033);
  CTavrinRef<CTavrinBasicHelper> loaded(CreateHelper(u"CTavrinHelperArrow"));
  // At this revision the load reads only the basic part, the colour and the first flag and still
  // reports success. The remaining saved values stay unread in the archive.
  ASSERT_TRUE(loaded->Load(archive));
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
  const auto* arrow = static_cast<CTavrinHelperArrow*>(loaded.Get());
  EXPECT_EQ(archive.ReadPosition(), 7u);  // the basic part, the colour and the first flag
  EXPECT_EQ(arrow->GetColor(), CTavrinColor(.1, .2, .3, .4));
  EXPECT_TRUE(arrow->GetFirstFlag());
  // The fields that were not read keep the factory's values, not the saved ones: origin (0, 0, 0),
  // direction (0, 0, 1), 0.1, 1.0 and a false second flag.
  EXPECT_EQ(arrow->GetOrigin().Point(), Platform::Vector3d(0, 0, 0));
  EXPECT_EQ(arrow->GetDirection().Point(), Platform::Vector3d(0, 0, 1));
  EXPECT_EQ(arrow->GetFirstValue(), 0.1);
  EXPECT_EQ(arrow->GetSecondValue(), 1.0);
  EXPECT_FALSE(arrow->GetSecondFlag());
}

TEST(Helper, AnUnknownShapeFailsARecordFromBeforeShapesWereDescribed) {
  Testing::CurrentReadRevision revision;
  CTavrinHelper holder(nullptr);
  // Members part, list position, owner handle, holder flag; then the dropped Int and the class name.
  std::vector<ArchiveValue> values = {ArchiveValue::Bool(false), ArchiveValue::Int(0), ArchiveValue::Int(0),
                                      ArchiveValue::String(u""), ArchiveValue::Int(0), ArchiveValue::Bool(false),
                                      ArchiveValue::Int(0), ArchiveValue::String(u"CTavrinHelperCone")};
  // With this read revision set, a class name that the factory does not know fails the holder's
  // load instead of being skipped.
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10029);
  RecordingArchive unknown(values);
  EXPECT_FALSE(holder.Load(unknown));
  // Swapping in a known class name and appending that shape's own record makes the same holder
  // record load, with every value read.
  values.back() = ArchiveValue::String(u"CTavrinHelperRect");
  CTavrinRef<CTavrinBasicHelper> rect(CreateHelper(u"CTavrinHelperRect"));
  RecordingArchive shape;
  ASSERT_TRUE(rect->Save(shape));
  values.insert(values.end(), shape.Values().begin(), shape.Values().end());
  RecordingArchive known(values);
  EXPECT_TRUE(holder.Load(known));
  EXPECT_TRUE(known.AllRead());
  EXPECT_EQ(holder.GetBasicHelper()->GetClassName(), CTavrinString(u"CTavrinHelperRect"));
}

TEST(Helper, NodesKeepHoldersAndTheirRecordsSkipUnknownShapes) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  // A null shape makes no holder and takes no list position, so the point still gets position 0.
  EXPECT_EQ(node->AddHelper(nullptr), nullptr);
  CTavrinHelper* point = node->AddHelper(CTavrinRef<CTavrinBasicHelper>(CTavrinHelper3DPoint::CreateDefaultPoint()));
  // ForeignShape's record carries an Int and a String that no class reads.
  CTavrinHelper* foreign = node->AddHelper(CTavrinRef<CTavrinBasicHelper>(new ForeignShape));
  CTavrinHelper* rect = node->AddHelper(CTavrinRef<CTavrinBasicHelper>(CreateHelper(u"CTavrinHelperRect")));
  EXPECT_EQ(point->GetListPosition(), 0);
  EXPECT_EQ(foreign->GetListPosition(), 1);
  EXPECT_EQ(foreign->GetOwnerID(), node->GetID());
  // CopyHelpersFrom lists the holders in the order they were added.
  EXPECT_EQ(CTavrinSceneNode::CopyHelpersFrom(node), (std::vector<CTavrinHelper*>{point, foreign, rect}));

  RecordingArchive archive;
  ASSERT_TRUE(node->Save(archive));
  CTavrinTransformNode* loaded = CTavrinTransformNode::Create(document);
  // The loaded node still has three holders. The foreign shape's extra values are skipped, so the
  // rect's record after them lines up.
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  const std::vector<CTavrinHelper*> holders = CTavrinSceneNode::CopyHelpersFrom(loaded);
  ASSERT_EQ(holders.size(), 3u);
  ExpectDefaultPoint(holders[1]->GetBasicHelper());  // the unknown shape's values were skipped
  // The skipped shape keeps its place in the list.
  EXPECT_EQ(holders[1]->GetListPosition(), 1);
  EXPECT_EQ(holders[2]->GetBasicHelper()->GetClassName(), CTavrinString(u"CTavrinHelperRect"));
  // Both the node's save and a load into a fresh node are run through StopsAtFirstFailure.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([node](RecordingArchive& a) { return node->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [document](RecordingArchive& a) { return CTavrinTransformNode::Create(document)->Load(a); }, archive));
}

TEST(Helper, ANodeRecordWithANegativeHelperOrChildrenCountIsRefused) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(document);
  node->AddHelper(CTavrinRef<CTavrinBasicHelper>(CTavrinHelper3DPoint::CreateDefaultPoint()));
  RecordingArchive archive;
  ASSERT_TRUE(node->Save(archive));
  // The helper count stands just before the one holder's record, which ends the node's record.
  RecordingArchive holderPart, entityPart;
  ASSERT_TRUE(CTavrinSceneNode::CopyHelpersFrom(node)[0]->Save(holderPart));
  // The node's record ends with the helper count followed by the one holder's record. The count
  // therefore sits that record's length plus one before the end.
  const std::size_t helperCount = archive.Values().size() - holderPart.Values().size() - 1;
  ASSERT_EQ(archive.Values()[helperCount], ArchiveValue::Int(1));
  // The children count follows the two flags, the entity record and the parent and transform handles.
  ASSERT_TRUE(node->CTavrinEntity::Save(entityPart));
  // For example, an entity record of n values puts the children count at index n + 8.
  const std::size_t childrenCount = 2 + entityPart.Values().size() + 6;
  ASSERT_EQ(archive.Values()[childrenCount], ArchiveValue::Int(0));

  // Each count in turn is set to -1 in a fresh copy of the record, and loading must refuse either
  // one.
  for (std::size_t position : {helperCount, childrenCount}) {
    std::vector<ArchiveValue> values = archive.Values();
    values[position] = ArchiveValue::Int(-1);
    RecordingArchive damaged(values);
    EXPECT_FALSE(CTavrinTransformNode::Create(document)->Load(damaged)) << "count at " << position;
  }
}

TEST(Helper, CopiedNodesHoldTheirOwnHoldersAndShapes) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* node = CTavrinTransformNode::Create(source);
  node->AddHelper(CTavrinRef<CTavrinBasicHelper>(CreateHelper(u"CTavrinHelperArrow")));
  node->AddHelper(CTavrinRef<CTavrinBasicHelper>(CreateHelper(u"CTavrinHelperXYZAxes")));

  // Cloning the same node twice into one target gives two separate trees.
  CTavrinSceneNode* copy = node->CloneTree(target, nullptr);
  CTavrinSceneNode* second = node->CloneTree(target, nullptr);
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(second, nullptr);
  // Destroying the source releases its holders; the copies hold their own.
  source->ClearDocument();
  for (CTavrinSceneNode* node_copy : {copy, second}) {
    const std::vector<CTavrinHelper*> holders = CTavrinSceneNode::CopyHelpersFrom(node_copy);
    ASSERT_EQ(holders.size(), 2u);
    for (std::size_t i = 0; i < holders.size(); ++i) {
      // Exactly one reference each: neither the cleared source nor the other copy holds these
      // holders or shapes.
      EXPECT_EQ(holders[i]->GetReferenceCount(), 1);
      EXPECT_EQ(holders[i]->GetBasicHelper()->GetReferenceCount(), 1);
      EXPECT_EQ(holders[i]->GetListPosition(), static_cast<int>(i));
      // Each holder's owner is its own copy, not the node it was cloned from.
      EXPECT_EQ(holders[i]->GetOwnerID(), node_copy->GetID());
    }
    EXPECT_EQ(holders[0]->GetBasicHelper()->GetClassName(), CTavrinString(u"CTavrinHelperArrow"));
    EXPECT_EQ(holders[1]->GetBasicHelper()->GetClassName(), CTavrinString(u"CTavrinHelperXYZAxes"));
  }
  // The two copies of the same arrow are separate shape objects.
  EXPECT_NE(CTavrinSceneNode::CopyHelpersFrom(copy)[0]->GetBasicHelper(),
            CTavrinSceneNode::CopyHelpersFrom(second)[0]->GetBasicHelper());
}

}  // namespace
}  // namespace Tavrin
