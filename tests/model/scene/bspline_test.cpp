/*
 * Tests CTavrinBSpline and the bounding boxes built over it. ComputeForBSpline grows a box over
 * point positions only. ExpandBoundingBox appends the children's boxes before the spline's own
 * box, and the flags and the hide-geometry setting can leave boxes out. The document's box stays
 * finite when an empty spline sits under a rotation. Further tests cover the reflected members, a
 * record made of a point count, six doubles per point and a flag, damaged records, and cloning
 * into another document.
 */
#include "model/scene/bspline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/bounding_box.h"
#include "model/scene/object_3d.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// Builds a point with a direction that defaults to +z, so the box tests that ignore directions
// need not give one.
CTavrinNormal At(double x, double y, double z, const Platform::Vector3d& direction = {0, 0, 1}) {
  CTavrinNormal normal;
  normal.point = CTavrin3DVertex(x, y, z);
  normal.direction = CTavrin3DVertex(direction);
  return normal;
}

class BSplineBox : public Testing::DocumentTest {};

TEST_F(BSplineBox, ComputeForBSplineGrowsOverThePointsNotTheirDirections) {
  CTavrinBSpline* spline = CTavrinBSpline::Create(document);
  spline->AddPoint(At(1, -2, 3, {100, 100, 100}));
  spline->AddPoint(At(-4, 5, 0, {-100, 0, 0}));
  // The box starts at the origin, so the origin counts too. That is why the minimum z is 0 and not
  // the points' lowest z. The large directions show that directions play no part.
  CTavrinBoundingBox box(CTavrin3DVertex(0, 0, 0), CTavrin3DVertex(0, 0, 0));
  box.ComputeForBSpline(spline);
  EXPECT_EQ(box.GetMinimum().Point(), Platform::Vector3d(-4, -2, 0));
  EXPECT_EQ(box.GetMaximum().Point(), Platform::Vector3d(1, 5, 3));
  // Corner 7 is the maximum corner.
  EXPECT_EQ(box.GetCorner(7).Point(), Platform::Vector3d(1, 5, 3));
  EXPECT_FALSE(box.IsValid());  // the caller decides

  CTavrinBoundingBox untouched;
  // A null spline leaves the default box untouched: its minimum keeps the empty extreme and its
  // corners stay at the origin.
  untouched.ComputeForBSpline(nullptr);
  EXPECT_EQ(untouched.GetMinimum().X(), CTavrinBoundingBox::kEmptyExtreme);
  EXPECT_EQ(untouched.GetCorner(0).Point(), Platform::Vector3d(0, 0, 0));
}

struct BoxCase {
  const char* name;
  std::vector<CTavrinNormal> points;
  unsigned flags;
  bool hideGeometry;
  // Whether the case expects the parent's own box to be appended.
  bool ownBox;  // whether the B-spline appends a box of its own
  // Whether that own box should be valid; a spline with no points gives an invalid box.
  bool ownBoxValid;
};

const BoxCase kBoxCases[] = {
    {"PointsGiveOneValidBox", {At(1, 2, 3), At(-1, 0, 5)}, 0, false, true, true},
    {"NoPointsStillGiveOneBoxButNotAValidOne", {}, 0, false, true, false},
    {"OtherFlagsChangeNothing", {At(1, 2, 3)}, EntityType::k3DObject | EntityType::kCamera, false, true, true},
    {"ItsOwnFlagLeavesItsBoxOut", {At(1, 2, 3)}, EntityType::kBSpline, false, false, false},
    {"HiddenGeometryLeavesItsBoxOutButNotItsChildrens", {At(1, 2, 3)}, 0, true, false, false},
};

class BSplineBoxes : public Testing::DocumentTestWithParam<BoxCase> {};

// The B-spline has a child: a B-spline with one point at (10, 10, 10), whose box comes first unless
// the flags leave B-spline boxes out.
TEST_P(BSplineBoxes, AppendTheChildrensBoxesThenAtMostOneOfItsOwn) {
  const BoxCase& c = GetParam();
  CTavrinBSpline* spline = CTavrinBSpline::Create(document);
  spline->SetPoints(c.points);
  spline->SetHideGeometry(c.hideGeometry);
  CTavrinBSpline* child = CTavrinBSpline::Create(document);
  child->AddPoint(At(10, 10, 10));
  child->SetParent(spline);
  // The child's box is appended only when the flags lack kBSpline, the same flag that drops the
  // parent's own box. Hiding geometry drops only the parent's box.
  const bool childBox = (c.flags & EntityType::kBSpline) == 0;

  std::vector<CTavrinBoundingBox> boxes;
  spline->ExpandBoundingBox(boxes, c.flags);
  // For the hidden-geometry case this expects 1: the child's box alone.
  ASSERT_EQ(boxes.size(), (childBox ? 1u : 0u) + (c.ownBox ? 1u : 0u));
  if (childBox) {
    EXPECT_TRUE(boxes.front().IsValid());
    EXPECT_EQ(boxes.front().GetMinimum().Point(), Platform::Vector3d(10, 10, 10));
  }
  if (c.ownBox) {
    EXPECT_EQ(boxes.back().IsValid(), c.ownBoxValid);
    if (c.ownBoxValid) {
      // The expected minimum is the smallest value of each coordinate over the case's points. For
      // (1,2,3) and (-1,0,5) that is (-1,0,3).
      Platform::Vector3d low = c.points.front().point.Point();
      for (const CTavrinNormal& p : c.points) {
        low = {std::min(low.x, p.point.X()), std::min(low.y, p.point.Y()), std::min(low.z, p.point.Z())};
      }
      EXPECT_EQ(boxes.back().GetMinimum().Point(), low);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, BSplineBoxes, ::testing::ValuesIn(kBoxCases),
                         Testing::CaseName{});

TEST_F(BSplineBox, AnEmptyBSplineUnderARotationLeavesTheDocumentsCentreFinite) {
  // Rotated by 45 degrees, the empty extremes of a box over no points overflow to infinity.
  Testing::Place(CTavrinBSpline::Create(document), CTavrinMatrix::RotationX(0.7853981633974483));
  // The translation lifts the curve's points (0,0,0) and (2,4,6) to (0,0,1) and (2,4,7).
  CTavrinBSpline* curve = Testing::Place(CTavrinBSpline::Create(document), CTavrinMatrix::Translation(0, 0, 1));
  curve->AddPoint(At(0, 0, 0));
  curve->AddPoint(At(2, 4, 6));
  std::vector<CTavrinBoundingBox> boxes;
  document->ExpandBoundingBox(boxes, 0);
  // One box is appended for each spline, including the empty one.
  ASSERT_EQ(boxes.size(), 2u);
  const CTavrinBoundingBox box = document->GetBoundingBox(0);
  EXPECT_TRUE(box.IsValid());
  // The document's box equals the curve's box alone, so the empty spline's box does not spread its
  // extremes into it.
  EXPECT_EQ(box.GetMinimum().Point(), Platform::Vector3d(0, 0, 1));
  EXPECT_EQ(box.GetMaximum().Point(), Platform::Vector3d(2, 4, 7));
  const CTavrin3DVertex centre = box.GetCenter();
  // The centre is the midpoint of (0,0,1) and (2,4,7).
  EXPECT_EQ(centre.Point(), Platform::Vector3d(1, 2, 4));
}

TEST(BSpline, OffersNameAndHideGeometry) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinBSpline* spline = CTavrinBSpline::Create(document);
  EXPECT_EQ(spline->GetName()->ToUtf8(), "BSPLINE~1");
  EXPECT_EQ(spline->GetDataMemberCount(), 2);
  int type = 0;
  CTavrinString name;
  // Member 1 of the two is the hide-geometry bool, reached as a raw pointer.
  auto* hide = static_cast<bool*>(spline->GetDataMember(1, &type, &name, false));
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(type, MemberType::kBool);
  EXPECT_EQ(name, CTavrinString(u"Hide Geometry"));
  EXPECT_FALSE(*hide);
  *hide = true;
  // A write through the pointer shows up in GetHideGeometry at once, with no notification.
  EXPECT_TRUE(spline->GetHideGeometry());
}

TEST(BSpline, RecordsItsPointsInOrderAndStopsAtTheFirstFailure) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // Runs once with three points and once with none, so the zero-count record is checked too.
  for (std::size_t count : {3u, 0u}) {
    CTavrinBSpline* spline = CTavrinBSpline::Create(document);
    const std::vector<CTavrinNormal> points = {At(1, 2, 3, {1, 0, 0}), At(4, 5, 6, {0, 1, 0}), At(7, 8, 9)};
    spline->SetPoints(std::vector<CTavrinNormal>(points.begin(), points.begin() + static_cast<long>(count)));
    spline->SetFlag(true);
    RecordingArchive archive;
    ASSERT_TRUE(spline->Save(archive));
    // The count, six doubles per point and the flag end the record.
    const std::size_t countAt = archive.Values().size() - 6 * count - 2;
    EXPECT_EQ(archive.Values()[countAt], ArchiveValue::Int(static_cast<int>(count)));

    CTavrinBSpline* loaded = CTavrinBSpline::Create(document);
    // A point already present must not survive the load.
    loaded->AddPoint(At(-1, -1, -1));  // replaced by the record's points
    ASSERT_TRUE(loaded->Load(archive));
    EXPECT_TRUE(archive.AllRead());
    ASSERT_EQ(loaded->GetPoints().size(), count);
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(loaded->GetPoints()[i].point.Point(), points[i].point.Point());
      EXPECT_EQ(loaded->GetPoints()[i].direction.Point(), points[i].direction.Point());
    }
    EXPECT_TRUE(loaded->GetFlag());
    EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return spline->Save(a); }));
    EXPECT_TRUE(Testing::StopsAtFirstFailure(
        [&](RecordingArchive& a) { return CTavrinBSpline::Create(document)->Load(a); }, archive));

    // The damaged-record checks need at least two points to corrupt.
    if (count == 0) continue;
    // A negative count is refused; a damaged point ends the load, keeping the points before it.
    std::vector<ArchiveValue> negative = archive.Values();
    negative[countAt] = ArchiveValue::Int(-2);
    RecordingArchive negativeArchive(negative);
    EXPECT_FALSE(CTavrinBSpline::Create(document)->Load(negativeArchive));
    std::vector<ArchiveValue> broken = archive.Values();
    // Index countAt + 1 starts the first point, + 6 skips it, and + 4 falls inside the second
    // point's direction. An Int there makes the load fail after one whole point.
    broken[countAt + 1 + 6 + 4] = ArchiveValue::Int(0);  // inside the second point's direction
    RecordingArchive brokenArchive(broken);
    CTavrinBSpline* partial = CTavrinBSpline::Create(document);
    EXPECT_FALSE(partial->Load(brokenArchive));
    ASSERT_EQ(partial->GetPoints().size(), 1u);
    EXPECT_EQ(partial->GetPoints()[0].point.Point(), Platform::Vector3d(1, 2, 3));
  }
}

TEST(BSpline, AHugeCountInADamagedRecordAllocatesNothingUpFront) {
  Testing::CurrentReadRevision revision;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinBSpline* spline = CTavrinBSpline::Create(document);
  RecordingArchive archive;
  ASSERT_TRUE(spline->Save(archive));
  std::vector<ArchiveValue> values = archive.Values();
  // With no points the count is second to last. A count near the int maximum has no points after
  // it, so the load must fail.
  values[values.size() - 2] = ArchiveValue::Int(2147483647);
  RecordingArchive damaged(values);
  EXPECT_FALSE(CTavrinBSpline::Create(document)->Load(damaged));
}

TEST(BSpline, CopiesItsPointsFlagAndNameIntoTheTarget) {
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinBSpline* spline = CTavrinBSpline::Create(source);
  spline->SetName(u"Path");
  spline->SetFlag(true);
  spline->AddPoint(At(1, 2, 3));
  spline->AddPoint(At(4, 5, 6));
  // Both the shallow and the deep clone must copy the name, the flag and the points into the
  // target document.
  for (bool deep : {false, true}) {
    auto* copy = dynamic_cast<CTavrinBSpline*>(spline->Clone(target, deep));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetID().GetDocument(), target);
    EXPECT_EQ(*copy->GetName(), CTavrinString(u"Path"));
    EXPECT_TRUE(copy->GetFlag());
    ASSERT_EQ(copy->GetPoints().size(), 2u);
    EXPECT_EQ(copy->GetPoints()[1].point.Point(), Platform::Vector3d(4, 5, 6));
  }
}

}  // namespace
}  // namespace Tavrin
