/*
 * Tests the bounding box, whose minimum, maximum, eight corners and valid flag are stored
 * separately. Several tests show one of these changing while another stays as it was. An empty box
 * holds kE as its minimum and -kE as its maximum. The tests cover corners chosen by index bits,
 * expanding by valid boxes, resetting through SetValid(false), and rebuilding the extremes from
 * moved corners. They also cover an archive form of one bool and thirty doubles, growing over the
 * vertices a geometry's polygons use, and transforming a range of boxes by a matrix.
 */
#include "model/geometry/bounding_box.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/geometry/matrix.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::RecordingArchive;
// With the minimum at kE and the maximum at -kE, the first real box expanded in replaces both
// extremes outright.
constexpr double kE = CTavrinBoundingBox::kEmptyExtreme;

void ExpectVertex(const CTavrin3DVertex& v, double x, double y, double z) {
  EXPECT_EQ(v.X(), x);
  EXPECT_EQ(v.Y(), y);
  EXPECT_EQ(v.Z(), z);
}

CTavrinBoundingBox ValidBox(CTavrin3DVertex minimum, CTavrin3DVertex maximum) {
  CTavrinBoundingBox box(minimum, maximum);
  box.SetValid(true);
  return box;
}

TEST(BoundingBox, DefaultIsEmptyAndInvalidWithZeroCorners) {
  const CTavrinBoundingBox box;
  EXPECT_FALSE(box.IsValid());
  ExpectVertex(box.GetMinimum(), kE, kE, kE);
  ExpectVertex(box.GetMaximum(), -kE, -kE, -kE);
  for (int i = 0; i < 8; ++i) ExpectVertex(box.GetCorner(i), 0, 0, 0);
  // The centre of the empty box does not overflow.
  ExpectVertex(box.GetCenter(), 0, 0, 0);
}

// Bit 0 of the index picks X from the maximum, bit 1 picks Y and bit 2 picks Z. Corner 5 = 0b101
// takes the maximum X and Z with the minimum Y: (4, 2, 6).
TEST(BoundingBox, CornersFollowTheBitsOfTheirIndex) {
  const CTavrinBoundingBox box({1, 2, 3}, {4, 5, 6});
  EXPECT_FALSE(box.IsValid());
  ExpectVertex(box.GetCorner(0), 1, 2, 3);
  ExpectVertex(box.GetCorner(1), 4, 2, 3);
  ExpectVertex(box.GetCorner(2), 1, 5, 3);
  ExpectVertex(box.GetCorner(5), 4, 2, 6);
  ExpectVertex(box.GetCorner(7), 4, 5, 6);
  ExpectVertex(CTavrinBoundingBox({0, 0, 0}, {2, 4, 6}).GetCenter(), 1, 2, 3);
  // The centre is the midpoint on each axis: (-kE + kE)/2 = 0, (1 + 1)/2 = 1 and (-3 + 5)/2 = 1.
  ExpectVertex(CTavrinBoundingBox({-kE, 1, -3}, {kE, 1, 5}).GetCenter(), 0, 1, 1);
}

TEST(BoundingBox, ExpandTakesOnlyValidBoxesAndKeepsTheFlag) {
  CTavrinBoundingBox box;
  box.Expand(CTavrinBoundingBox({1, 2, 3}, {4, 5, 6}));  // not valid: nothing, not even the corners
  ExpectVertex(box.GetMinimum(), kE, kE, kE);
  ExpectVertex(box.GetCorner(7), 0, 0, 0);

  box.Expand(ValidBox({1, 2, 3}, {4, 5, 6}));
  // Expand widens the extremes and corners but never sets the receiving box's own valid flag.
  EXPECT_FALSE(box.IsValid());
  ExpectVertex(box.GetMinimum(), 1, 2, 3);
  ExpectVertex(box.GetMaximum(), 4, 5, 6);
  ExpectVertex(box.GetCorner(6), 1, 5, 6);

  // On each axis the minimum takes the smaller value and the maximum the larger: X goes to min(1,
  // 0) = 0, Y stays 2, and Z goes to max(6, 9) = 9.
  box.Expand(ValidBox({0, 3, 3}, {4, 5, 9}));
  ExpectVertex(box.GetMinimum(), 0, 2, 3);
  ExpectVertex(box.GetMaximum(), 4, 5, 9);

  // A valid box that still holds the empty extremes changes nothing.
  CTavrinBoundingBox emptyButValid;
  emptyButValid.SetValid(true);
  box.Expand(emptyButValid);
  ExpectVertex(box.GetMinimum(), 0, 2, 3);
  ExpectVertex(box.GetMaximum(), 4, 5, 9);
}

// Invalidating resets the minimum and maximum to the empty extremes, while the corners keep the
// last box, here (4, 5, 6) at corner 7.
TEST(BoundingBox, SetValidFalseRestoresTheExtremesButNotTheCorners) {
  CTavrinBoundingBox box = ValidBox({1, 2, 3}, {4, 5, 6});
  box.SetValid(false);
  EXPECT_FALSE(box.IsValid());
  ExpectVertex(box.GetMinimum(), kE, kE, kE);
  ExpectVertex(box.GetMaximum(), -kE, -kE, -kE);
  ExpectVertex(box.GetCorner(7), 4, 5, 6);
}

// The extremes are rebuilt from all eight corners: corner 3 pulls X down to -2, corner 4 pulls Z
// up to 7, and the untouched corners still reach 1.
TEST(BoundingBox, UpdateFromCornersBoundsMovedCorners) {
  CTavrinBoundingBox box({0, 0, 0}, {1, 1, 1});
  box.GetCorner(3) = CTavrin3DVertex(-2, 0.5, 0);
  box.GetCorner(4) = CTavrin3DVertex(0, 0, 7);
  box.UpdateFromCorners();
  ExpectVertex(box.GetMinimum(), -2, 0, 0);
  ExpectVertex(box.GetMaximum(), 1, 1, 7);
}

TEST(BoundingBox, SavesABoolAndThirtyDoublesAndLoadsThemBack) {
  RecordingArchive archive;
  ASSERT_TRUE(CTavrinBoundingBox().Save(archive));
  // The valid flag comes first. The 30 doubles are ten three-coordinate vertices.
  ASSERT_EQ(archive.Values().size(), 31u);
  EXPECT_EQ(archive.Values()[0], Testing::ArchiveValue::Bool(false));
  // The box is preset to other values and a true flag, so Load must overwrite every field, the
  // flag included.
  CTavrinBoundingBox loaded = ValidBox({9, 9, 9}, {9, 9, 9});
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_FALSE(loaded.IsValid());
  ExpectVertex(loaded.GetMinimum(), kE, kE, kE);
  ExpectVertex(loaded.GetMaximum(), -kE, -kE, -kE);
  ExpectVertex(loaded.GetCorner(7), 0, 0, 0);

  const CTavrinBoundingBox box = ValidBox({1, 2, 3}, {4, 5, 6});
  RecordingArchive second;
  ASSERT_TRUE(box.Save(second));
  CTavrinBoundingBox copy;
  ASSERT_TRUE(copy.Load(second));
  EXPECT_TRUE(copy.IsValid());
  ExpectVertex(copy.GetCorner(5), 4, 2, 6);

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&box](RecordingArchive& a) { return box.Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinBoundingBox().Load(a); }, second));
}

TEST(BoundingBox, ComputeForGeometryGrowsOverTheUsedVerticesOnly) {
  // Vertex 3 is far away but unused; the polygon entry 9 lies past the end of the table.
  Testing::GeometryParts parts =
      Testing::MakeGeometry({{0, 0, 0}, {2, -1, 0}, {1, 1, 3}, {100, 100, 100}}, {{0, 1, 2}, {2, 1, 9}});
  // The box starts valid and grows rather than resets, so X keeps -5. The used vertices 0–2 give Y
  // from -1 to 1 and Z up to 3. Entry 9 contributes nothing.
  CTavrinBoundingBox box = ValidBox({-5, 0, 0}, {0, 0, 0});
  box.ComputeForGeometry(parts.geometry);
  EXPECT_TRUE(box.IsValid());
  ExpectVertex(box.GetMinimum(), -5, -1, 0);
  ExpectVertex(box.GetMaximum(), 2, 1, 3);
  ExpectVertex(box.GetCorner(7), 2, 1, 3);

  // No polygons, no geometry: nothing, not even the corners.
  CTavrinBoundingBox untouched;
  untouched.ComputeForGeometry(Testing::MakeGeometry({{1, 1, 1}}, {}).geometry);
  untouched.ComputeForGeometry(nullptr);
  ExpectVertex(untouched.GetMinimum(), kE, kE, kE);
  ExpectVertex(untouched.GetCorner(0), 0, 0, 0);
}

TEST(BoundingBox, TransformCarriesTheCornersNotTheWidenedBox) {
  // h = √0.5, so quarterTurn rotates by 45°. The unit box's corner (1, 1, 0) goes to (0, 2h), and
  // the others span X from -h to h.
  const double h = std::sqrt(0.5);
  const CTavrinMatrix quarterTurn(h, -h, 0, 0, h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  const CTavrinMatrix back(h, h, 0, 0, -h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  std::vector<CTavrinBoundingBox> boxes = {ValidBox({5, 5, 5}, {6, 6, 6}), ValidBox({0, 0, 0}, {1, 1, 1})};
  // The second argument is the first index to transform, so box 0 is skipped.
  TransformBoundingBoxes(&quarterTurn, 1, boxes);
  ExpectVertex(boxes[0].GetMinimum(), 5, 5, 5);  // before the first index: untouched
  EXPECT_NEAR(boxes[1].GetMinimum().X(), -h, 1e-15);
  EXPECT_NEAR(boxes[1].GetMaximum().X(), h, 1e-15);
  EXPECT_NEAR(boxes[1].GetMaximum().Y(), 2 * h, 1e-15);
  // Rotating the carried corners back recovers the unit box to within rounding. Rotating the
  // widened -h..h by 0..2h box instead would give a larger one.
  TransformBoundingBoxes(&back, 1, boxes);
  const Platform::Vector3d minimum = boxes[1].GetMinimum().Point();
  const Platform::Vector3d maximum = boxes[1].GetMaximum().Point();
  EXPECT_NEAR(minimum.x, 0, 1e-15);
  EXPECT_NEAR(minimum.y, 0, 1e-15);
  EXPECT_EQ(minimum.z, 0);
  EXPECT_NEAR(maximum.x, 1, 1e-15);
  EXPECT_NEAR(maximum.y, 1, 1e-15);
  EXPECT_EQ(maximum.z, 1);

  // A null or identity matrix changes nothing.
  const CTavrinBoundingBox before = boxes[1];
  // A null matrix is accepted and leaves every box from the start index on unchanged.
  TransformBoundingBoxes(static_cast<const CTavrinMatrix*>(nullptr), 0, boxes);
  const CTavrinMatrix identity;
  TransformBoundingBoxes(&identity, 0, boxes);
  EXPECT_EQ(boxes[1].GetMinimum().Point(), before.GetMinimum().Point());
  EXPECT_EQ(boxes[1].GetCorner(3).Point(), before.GetCorner(3).Point());
}

}  // namespace
}  // namespace Tavrin
