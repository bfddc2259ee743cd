/*
 * Tests cameras and the value types they carry: the projection, the view matrix, the basic camera
 * and the normal. The view checks cover normalising the up and direction vectors and LookAt,
 * including the degenerate cases where up ends up parallel to the viewing direction. The
 * camera-entity checks cover its default placement, SetViewMatrix under parents and shared
 * transforms, the bounding-box marker, cloning across documents, and reading and writing records.
 * Records go through RecordingArchive, and Testing::StopsAtFirstFailure checks that saving and
 * loading give up at the first failing value.
 */
#include "model/cameras_lights/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/cameras_lights/basic_camera.h"
#include "model/cameras_lights/normal.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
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

using Platform::Vector3d;
using Testing::ArchiveValue;
using Testing::RecordingArchive;

// Shows where a matrix sends a point by transforming it as a CTavrin3DVertex.
Vector3d Apply(const CTavrinMatrix& matrix, const Vector3d& point) {
  CTavrin3DVertex vertex(point);
  vertex.Transform(matrix);
  return vertex.Point();
}

// Compares each component with an absolute tolerance of 1e-12, which is enough for values built
// from square roots and rotations.
void ExpectVectorNear(const Vector3d& actual, const Vector3d& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-12);
  EXPECT_NEAR(actual.y, expected.y, 1e-12);
  EXPECT_NEAR(actual.z, expected.z, 1e-12);
}

using Platform::Dot;

// The prototype camera at index 0 has no transform. Each Create adds exactly one transform, placed
// at (0, 0, 1), and makes the new camera the document's default camera.
TEST(Camera, CreateGivesADefaultPlacementAndMakesTheCameraTheDefault) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  EXPECT_EQ(document->GetCamera(0)->GetTransform(), nullptr) << "the prototype is not placed";
  const unsigned transforms = document->GetEntityCount(EntityType::kTransform);

  CTavrinCamera* first = CTavrinCamera::Create(document);
  EXPECT_EQ(document->GetDefaultCameraID(), first->GetID());
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  EXPECT_EQ(document->GetDefaultCameraID(), camera->GetID()) << "the last camera created wins";

  EXPECT_EQ(document->GetEntityCount(EntityType::kTransform), transforms + 2);
  ASSERT_NE(camera->GetTransform(), nullptr);
  EXPECT_NE(camera->GetTransform(), first->GetTransform());
  EXPECT_EQ(camera->GetTransform()->GetMatrix().GetXform(), CTavrinMatrix::Translation(0, 0, 1).GetXform());
  EXPECT_EQ(camera->GetTargetDistance(), 1.0);
  EXPECT_EQ(*camera->GetName(), CTavrinString(u"Transform~2"));
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));

  const CTavrinProjectionMatrix& projection = camera->GetProjection();
  EXPECT_EQ(projection.kind, 0);
  EXPECT_EQ(projection.aspect, 4.0 / 3.0);
  EXPECT_EQ(camera->GetFieldOfView(), 45.0);
  EXPECT_FALSE(projection.flag);
  EXPECT_TRUE(projection.matrix.IsIdentity());
  RecordingArchive archive;
  ASSERT_TRUE(projection.Save(archive));
  // The projection record is the four window values, then aspect, field of view and kind as an
  // int. The flag and the matrix are not written.
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{ArchiveValue::Double(-1), ArchiveValue::Double(1),
                                                         ArchiveValue::Double(1), ArchiveValue::Double(-1),
                                                         ArchiveValue::Double(1.3333333333333333),
                                                         ArchiveValue::Double(45.0), ArchiveValue::Int(0)}));
}

// Width and height are divided as doubles, so 4000000000u gives 4e9 exactly. Any zero height gives
// 1.0 instead of dividing.
TEST(ProjectionMatrix, AspectRatioDividesAsDoublesAndRefusesAZeroHeight) {
  EXPECT_EQ(CTavrinProjectionMatrix::AspectRatio(1280, 720), 1280.0 / 720.0);
  EXPECT_EQ(CTavrinProjectionMatrix::AspectRatio(720, 1280), 0.5625);
  EXPECT_EQ(CTavrinProjectionMatrix::AspectRatio(4000000000u, 1), 4000000000.0);
  EXPECT_EQ(CTavrinProjectionMatrix::AspectRatio(1280, 0), 1.0);
  EXPECT_EQ(CTavrinProjectionMatrix::AspectRatio(0, 0), 1.0);
}

// GetMatrix places the camera in the world at +1 along Z; ComputeViewMatrix is its inverse, the
// translation by -1.
TEST(ViewMatrix, DefaultViewIsTheTranslationByOneAlongZ) {
  const CTavrinViewMatrix view;
  EXPECT_EQ(view.ComputeViewMatrix().GetXform(), CTavrinMatrix::Translation(0, 0, -1).GetXform());
  EXPECT_EQ(view.GetMatrix().GetXform(), CTavrinMatrix::Translation(0, 0, 1).GetXform());
}

// Holds one vector passed to SetUp and SetDirection, and the value each setter is expected to
// store.
struct SetUpCase {
  const char* name;
  Vector3d given;
  Vector3d stored;
};

// A vector of length 2 becomes unit. sqrt(1.0000000005) is close enough to unit to be stored
// untouched. A zero vector cannot be normalised and is stored as the rescue value (0, 0.85, 0).
const SetUpCase kSetUpCases[] = {
    {"LongVectorIsNormalised", {0, 2, 0}, {0, 1, 0}},
    {"NearlyUnitVectorIsKeptAsGiven", {0, std::sqrt(1.0000000005), 0}, {0, std::sqrt(1.0000000005), 0}},
    {"ZeroVectorTakesTheRescueValue", {0, 0, 0}, {0, 0.85, 0}},
};

class ViewMatrixSetUp : public ::testing::TestWithParam<SetUpCase> {};

// Both setters follow the same rule, so one case checks both.
TEST_P(ViewMatrixSetUp, NormalisesOnlyVectorsThatAreNotUnitAlready) {
  const SetUpCase& c = GetParam();
  CTavrinViewMatrix view;
  view.SetUp(CTavrin3DVertex(c.given));
  EXPECT_EQ(view.GetUp().Point(), c.stored);
  view.SetDirection(CTavrin3DVertex(c.given));
  EXPECT_EQ(view.GetDirection().Point(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(, ViewMatrixSetUp, ::testing::ValuesIn(kSetUpCases),
                         Testing::CaseName{});

// Holds eye, up and target for LookAt, the flag asking for a perpendicular up, and the expected
// direction and up.
struct LookAtCase {
  const char* name;
  Vector3d eye;
  Vector3d up;
  Vector3d target;
  bool orthogonalize;
  Vector3d direction;
  Vector3d expectedUp;
  bool degenerate;  // the plain computation leaves up parallel to the direction
};

// 1/sqrt(2): normalising the direction (0, 3, -3) gives (0, kHalfRoot2, -kHalfRoot2).
constexpr double kHalfRoot2 = 0.70710678118654752;

// The view starts as a new one: looking along -Z.
const LookAtCase kLookAtCases[] = {
    {"StraightAhead", {0, 0, 10}, {0, 1, 0}, {0, 0, 0}, false, {0, 0, -1}, {0, 1, 0}, false},
    {"UpIsStoredAsGivenWithoutOrthogonalizing", {0, 0, 0}, {0, 1, 0}, {0, 3, -3}, false, {0, kHalfRoot2, -kHalfRoot2}, {0, 1, 0}, false},
    {"UpIsMadePerpendicularWhenAsked", {0, 0, 0}, {0, 1, 0}, {0, 3, -3}, true, {0, kHalfRoot2, -kHalfRoot2}, {0, kHalfRoot2, kHalfRoot2}, false},
    // Direction and up point the same way: the right vector comes from the previous direction
    // (0, 0, -1) x up = (1, 0, 0), so up becomes (1, 0, 0) x (0, 1, 0).
    {"TargetStraightAboveUsesThePreviousDirection", {0, 0, 0}, {0, 1, 0}, {0, 5, 0}, true, {0, 1, 0}, {0, 0, 1}, false},
    {"TargetStraightAboveWithoutOrthogonalizing", {0, 0, 0}, {0, 1, 0}, {0, 5, 0}, false, {0, 1, 0}, {0, 0, 1}, true},
    {"TargetStraightBelowOrthogonalized", {1, 2, 3}, {0, 1, 0}, {1, -5, 3}, true, {0, -1, 0}, {0, 0, 1}, true},
    {"LookingDownZWithZUp", {0, 0, 10}, {0, 0, 1}, {0, 0, 0}, false, {0, 0, -1}, {0, 1, 0}, true},
    // Only a unit up vector counts as pointing the same way: with (2, 0, 0) the right vector
    // direction x up is zero and takes Normalize's rescue value (0, 0.85, 0), which still gives a
    // perpendicular up.
    {"AlongALongUpVectorOrthogonalized", {0, 0, 0}, {2, 0, 0}, {4, 0, 0}, true, {1, 0, 0}, {0, 0, -1}, false},
    {"LookingAlongXWithXUp", {0, 0, 0}, {2, 0, 0}, {4, 0, 0}, false, {1, 0, 0}, {0, 1, 0}, true},
    {"ZeroUp", {0, 0, 10}, {0, 0, 0}, {0, 0, 0}, false, {0, 0, -1}, {0, 1, 0}, true},
    // The eye on the target leaves no direction: Normalize gives its rescue value (0, 0.85, 0).
    {"EyeOnTheTarget", {1, 1, 1}, {0, 1, 0}, {1, 1, 1}, false, {0, 0.85, 0}, {0, 0, 1}, true},
};

class ViewMatrixLookAt : public ::testing::TestWithParam<LookAtCase> {};

// Checks the stored direction, up and position, then checks the camera-to-world matrix built from
// them.
TEST_P(ViewMatrixLookAt, PlacesTheCameraAtTheEyeLookingAtTheTarget) {
  const LookAtCase& c = GetParam();
  CTavrinViewMatrix view;
  view.LookAt(CTavrin3DVertex(c.eye), CTavrin3DVertex(c.up), CTavrin3DVertex(c.target), c.orthogonalize);
  ExpectVectorNear(view.GetDirection().Point(), c.direction);
  ExpectVectorNear(view.GetUp().Point(), c.expectedUp);
  EXPECT_EQ(view.GetPosition().Point(), c.eye);
  // In degenerate cases the result must still have an up perpendicular to the direction, within
  // 1e-15.
  if (c.degenerate) {
    EXPECT_NEAR(Dot(view.GetUp().Point(), view.GetDirection().Point()), 0.0, 1e-15);
  }

  // Camera to world: the origin goes to the eye; for a unit direction and a perpendicular up, -Z goes
  // to the viewing direction and +Y to the up vector.
  const CTavrinMatrix toWorld = view.GetMatrix();
  ASSERT_NE(toWorld.GetXform().Determinant(), 0.0) << "singular view";
  ExpectVectorNear(Apply(toWorld, {0, 0, 0}), c.eye);
  // Both tests are exact. A case whose direction is not exactly unit in doubles, or whose up is
  // not exactly perpendicular, skips the axis check and keeps only the origin check.
  if (Dot(c.direction, c.direction) == 1.0 && Dot(c.direction, c.expectedUp) == 0.0) {
    ExpectVectorNear(Apply(toWorld, {0, 0, -1}) - c.eye, c.direction);
    ExpectVectorNear(Apply(toWorld, {0, 1, 0}) - c.eye, c.expectedUp);
  }
}

INSTANTIATE_TEST_SUITE_P(, ViewMatrixLookAt, ::testing::ValuesIn(kLookAtCases),
                         Testing::CaseName{});

// Builds the expected up with NormalizedUnlessUnit in the same order as LookAt, so exact equality
// holds. Without orthogonalising, up is stored as given.
TEST(ViewMatrix, NonDegenerateLookAtIsThePlainComputation) {
  // up = normalise(normalise(d x u) x d) for a direction d and up u that are not parallel.
  CTavrinViewMatrix view;
  const CTavrin3DVertex eye(1, 2, 3);
  const CTavrin3DVertex target(-4, 7, 0.5);
  const CTavrin3DVertex up(0.1, 0.2, 0.9);
  view.LookAt(eye, up, target, true);
  CTavrin3DVertex direction = target - eye;
  direction.Normalize();
  const CTavrin3DVertex right = NormalizedUnlessUnit(CTavrin3DVertex::CrossProduct(direction, up));
  const CTavrin3DVertex expectedUp = NormalizedUnlessUnit(CTavrin3DVertex::CrossProduct(right, direction));
  EXPECT_EQ(view.GetDirection().Point(), direction.Point());
  EXPECT_EQ(view.GetUp().Point(), expectedUp.Point());

  view.LookAt(eye, up, target, false);
  EXPECT_EQ(view.GetUp().Point(), up.Point());
}

// BasicCamera::LookAt takes the target, then the position. From (0, -10, 0) to the origin gives a
// distance of 10 and a direction of (0, 1, 0). The up (0, 0, 2) set earlier is stored normalised
// as (0, 0, 1).
TEST(BasicCamera, LookAtKeepsTheDistanceAndUsesTheCurrentUp) {
  CTavrinBasicCamera basic;
  basic.SetUp(0, 0, 2);
  basic.LookAt(CTavrin3DVertex(0, 0, 0), CTavrin3DVertex(0, -10, 0), false);
  EXPECT_EQ(basic.GetTargetDistance(), 10.0);
  EXPECT_EQ(basic.GetView().GetDirection().Point(), Vector3d(0, 1, 0));
  EXPECT_EQ(basic.GetView().GetUp().Point(), Vector3d(0, 0, 1));
  EXPECT_EQ(basic.GetPosition().Point(), Vector3d(0, -10, 0));
}

// A camera under a group that is turned a quarter about X and moved.
struct PlacedCamera {
  // The group's matrix is the translation times the quarter turn, so the turn applies first.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* group =
      Testing::Place(CTavrinTransformNode::Create(document), CTavrinMatrix::Translation(5, -2, 7) * Testing::QuarterTurnX());
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  CTavrinViewMatrix view;

  // Parents the camera under the turned group and builds a view from (3, 4, 5) toward the origin,
  // with Z up made perpendicular.
  PlacedCamera() {
    camera->SetParent(group);
    view.LookAt(CTavrin3DVertex(3, 4, 5), CTavrin3DVertex(0, 0, 1), CTavrin3DVertex(0, 0, 0), true);
  }
};

// SetViewMatrix solves for the local transform so that the world matrix, parent included, equals
// the view. It also stores the given target distance.
TEST(CameraSetViewMatrix, UnderARotatedParentTheWorldPlacementIsTheView) {
  PlacedCamera scene;
  scene.camera->SetViewMatrix(scene.view, 7.5);
  Testing::ExpectMatrixNear(scene.camera->GetWorldMatrix(true), scene.view.GetMatrix());
  EXPECT_EQ(scene.camera->GetTargetDistance(), 7.5);
  EXPECT_TRUE(Testing::DocumentIsConsistent(scene.document));
}

// With no parent, the local transform is the view itself, exactly.
TEST(CameraSetViewMatrix, WithoutParentsTheTransformTakesTheViewUnchanged) {
  PlacedCamera scene;
  scene.camera->SetParent(nullptr);
  scene.camera->SetViewMatrix(scene.view, 1.0);
  EXPECT_EQ(scene.camera->GetTransform()->GetMatrix().GetXform(), scene.view.GetMatrix().GetXform());
}

// Both a camera that lost its transform and the prototype, which never had one, get a new
// transform in their own document.
TEST(CameraSetViewMatrix, ACameraWithoutTransformGetsOneInItsDocument) {
  PlacedCamera scene;
  scene.camera->SetTransform(nullptr);
  CTavrinCamera* prototype = scene.document->GetCamera(0);
  for (CTavrinCamera* camera : {scene.camera, prototype}) {
    camera->SetViewMatrix(scene.view, 2.0);
    ASSERT_NE(camera->GetTransform(), nullptr);
    EXPECT_EQ(camera->GetTransform()->GetID().GetDocument(), scene.document);
    Testing::ExpectMatrixNear(camera->GetWorldMatrix(true), scene.view.GetMatrix());
    // Checked before the prototype is placed: a transform lists no user at position 0.
    if (camera == scene.camera) {
      EXPECT_TRUE(Testing::DocumentIsConsistent(scene.document));
    }
  }
}

// The transform is also used by neighbour, so the camera gets its own transform. The shared one
// keeps the default (0, 0, 1) and neighbour keeps pointing at it.
TEST(CameraSetViewMatrix, ASharedTransformIsCopiedSoThatOtherNodesStay) {
  PlacedCamera scene;
  CTavrinTransform* shared = scene.camera->GetTransform();
  CTavrinTransformNode* neighbour = CTavrinTransformNode::Create(scene.document);
  neighbour->SetTransform(shared);
  scene.camera->SetViewMatrix(scene.view, 1.0);
  EXPECT_EQ(neighbour->GetTransform(), shared);
  EXPECT_EQ(shared->GetMatrix().GetXform(), CTavrinMatrix::Translation(0, 0, 1).GetXform());
  ASSERT_NE(scene.camera->GetTransform(), shared);
  Testing::ExpectMatrixNear(scene.camera->GetWorldMatrix(true), scene.view.GetMatrix());
  EXPECT_TRUE(Testing::DocumentIsConsistent(scene.document));
}

// The distance is 10, from (0, -10, 2) to the target (0, 0, 2). Field of view, aspect and window
// are taken from the basic camera's projection.
TEST(Camera, SetFromBasicCameraTakesViewProjectionAndDistance) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  CTavrinBasicCamera basic;
  basic.SetPosition(0, -10, 2);
  basic.SetUp(0, 0, 1);
  basic.LookAt(CTavrin3DVertex(0, 0, 2), basic.GetPosition(), true);
  basic.GetProjection().fieldOfView = 35.0;
  basic.GetProjection().aspect = 1280.0 / 720.0;
  basic.GetProjection().window[2] = 0.25;
  camera->SetFromBasicCamera(basic);
  Testing::ExpectMatrixNear(camera->GetTransform()->GetMatrix(), basic.GetMatrix());
  EXPECT_EQ(camera->GetTargetDistance(), 10.0);
  EXPECT_EQ(camera->GetFieldOfView(), 35.0);
  EXPECT_EQ(camera->GetProjection().aspect, 1280.0 / 720.0);
  EXPECT_EQ(camera->GetProjection().window[2], 0.25);
}

// flags is a bit set of entity types to leave out of the boxes; marker tells whether a box is
// expected.
struct CameraBoxCase {
  const char* name;
  unsigned flags;
  bool hideGeometry;
  bool marker;
};

// Only the kCamera bit or hidden geometry suppresses the marker. The bits of other classes do not.
const CameraBoxCase kCameraBoxCases[] = {
    {"AllFlagsClear", 0, false, true},
    {"OtherClassesLeftOut", EntityType::k3DObject | EntityType::kLightSource, false, true},
    {"CamerasLeftOut", EntityType::kCamera, false, false},
    {"GeometryHidden", 0, true, false},
};

class CameraBoxes : public Testing::DocumentTestWithParam<CameraBoxCase> {};

// The marker is a cube 0.002 wide centred on the camera's own origin. The document's box shows it
// at (0, 0, 1), the default transform's translation.
TEST_P(CameraBoxes, AddATinyCubeAroundTheCameraUnlessLeftOut) {
  const CameraBoxCase& c = GetParam();
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  camera->SetHideGeometry(c.hideGeometry);
  std::vector<CTavrinBoundingBox> boxes;
  camera->ExpandBoundingBox(boxes, c.flags);
  ASSERT_EQ(boxes.size(), c.marker ? 1u : 0u);
  if (!c.marker) return;
  EXPECT_TRUE(boxes[0].IsValid());
  EXPECT_EQ(boxes[0].GetMinimum().Point(), Vector3d(-0.001, -0.001, -0.001));
  EXPECT_EQ(boxes[0].GetMaximum().Point(), Vector3d(0.001, 0.001, 0.001));

  // Seen from the document the cube stands where the camera's transform puts it.
  const CTavrinBoundingBox total = document->GetBoundingBox(c.flags);
  ExpectVectorNear(total.GetCenter().Point(), {0, 0, 1});
}

INSTANTIATE_TEST_SUITE_P(, CameraBoxes, ::testing::ValuesIn(kCameraBoxCases),
                         Testing::CaseName{});

// The copy becomes the default camera of the target document and keeps its name, projection and
// target distance. It gets a fresh transform at the default (0, 0, 1) and no parent.
TEST(Camera, CloneIntoAnotherDocumentTakesLensDistanceAndNameButNotThePlacement) {
  PlacedCamera scene;
  scene.camera->SetViewMatrix(scene.view, 4.0);
  scene.camera->SetName(u"Front");
  CTavrinProjectionMatrix projection;
  projection.fieldOfView = 60.0;
  projection.kind = 3;
  scene.camera->SetProjection(projection);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinCamera* copy = scene.camera->Clone(target, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetID().GetDocument(), target);
  EXPECT_EQ(target->GetDefaultCameraID(), copy->GetID());
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Front"));
  EXPECT_EQ(copy->GetFieldOfView(), 60.0);
  EXPECT_EQ(copy->GetProjection().kind, 3);
  EXPECT_EQ(copy->GetTargetDistance(), 4.0);
  EXPECT_EQ(copy->GetTransform()->GetMatrix().GetXform(), CTavrinMatrix::Translation(0, 0, 1).GetXform());
  EXPECT_EQ(copy->GetParent(false), nullptr);
  EXPECT_TRUE(Testing::DocumentIsConsistent(target));
  EXPECT_TRUE(Testing::DocumentIsConsistent(scene.document));
}

TEST(CameraRecord, RoundTripsAndStopsAtTheFirstFailure) {
  Testing::CurrentReadRevision revision;
  PlacedCamera scene;
  CTavrinProjectionMatrix projection;
  projection.fieldOfView = 30.0;
  projection.aspect = 2.0;
  projection.window[0] = -3.0;
  projection.kind = 2;
  scene.camera->SetProjection(projection);
  scene.camera->SetTargetDistance(8.0);
  RecordingArchive archive;
  ASSERT_TRUE(scene.camera->Save(archive));
  const std::vector<ArchiveValue>& values = archive.Values();
  ASSERT_GE(values.size(), 8u);
  // The target distance sits just before the last seven values, which are the projection record
  // shown in the first camera test. That record ends with kind as an int.
  EXPECT_EQ(values[values.size() - 8], ArchiveValue::Double(8.0));
  EXPECT_EQ(values.back(), ArchiveValue::Int(2));

  CTavrinCamera* loaded = CTavrinCamera::Create(CTavrinDocument::CreateDocument(true));
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded->GetTargetDistance(), 8.0);
  EXPECT_EQ(loaded->GetFieldOfView(), 30.0);
  EXPECT_EQ(loaded->GetProjection().aspect, 2.0);
  EXPECT_EQ(loaded->GetProjection().window[0], -3.0);
  EXPECT_EQ(loaded->GetProjection().kind, 2);

  CTavrinDocument* scratch = CTavrinDocument::CreateDocument(true);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return scene.camera->Save(a); }));
  // Loading is checked against the recorded values, so each prefix failure hits a real field.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return CTavrinCamera::Create(scratch)->Load(a); },
                                           archive));
}

TEST(CameraRecord, AnOldRecordIsPlacedThroughANewTransform) {
  // Revision 0: the entity record (handle, hidden flag, name), up, position, target, window, aspect,
  // field of view, kind.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  auto d = [](double v) { return ArchiveValue::Double(v); };
  // Up (0, 0, 3), position (0, -4, 0), target (0, 0, 3), window (-2, 2, 2, -2), aspect 1.5, field
  // of view 60 and kind 1.
  RecordingArchive old({ArchiveValue::Int(1), ArchiveValue::String(document->GetUuid().ToString().Wide()),
                        ArchiveValue::Int(EntityType::kCamera), ArchiveValue::Bool(false), ArchiveValue::String(u"Old"),
                        d(0), d(0), d(3), d(0), d(-4), d(0), d(0), d(0), d(3), d(-2), d(2), d(2), d(-2), d(1.5), d(60),
                        ArchiveValue::Int(1)});
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  CTavrinTransform* created = camera->GetTransform();
  ASSERT_TRUE(camera->Load(old));
  EXPECT_TRUE(old.AllRead());
  EXPECT_EQ(*camera->GetName(), CTavrinString(u"Old"));
  ASSERT_NE(camera->GetTransform(), nullptr);
  // Loading an old record creates a new transform instead of reusing the one Create made.
  EXPECT_NE(camera->GetTransform(), created);

  // Rebuilds the placement the old record describes. The position (0, -4, 0) is the origin of the
  // result, and the distance is 5, from the 3-4-5 triangle.
  CTavrinBasicCamera expected;
  expected.LookAt(CTavrin3DVertex(0, 0, 3), CTavrin3DVertex(0, -4, 0), false);
  expected.SetUp(0, 0, 3);
  EXPECT_EQ(camera->GetTransform()->GetMatrix().GetXform(), expected.GetMatrix().GetXform());
  ExpectVectorNear(Apply(camera->GetTransform()->GetMatrix(), {0, 0, 0}), {0, -4, 0});
  EXPECT_EQ(camera->GetTargetDistance(), 5.0);
  EXPECT_EQ(camera->GetProjection().window[3], -2.0);
  EXPECT_EQ(camera->GetProjection().aspect, 1.5);
  EXPECT_EQ(camera->GetFieldOfView(), 60.0);
  EXPECT_EQ(camera->GetProjection().kind, 1);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return CTavrinCamera::Create(document)->Load(a); },
                                           old));
}

TEST(BasicCameraRecord, RoundTripsAndReadsTheOldLayout) {
  {
    Testing::CurrentReadRevision revision;
    CTavrinBasicCamera basic;
    basic.SetPosition(1, 2, 3);
    // Looking from (1, 2, 3) at (1, 2, -7) gives a target distance of 10.
    basic.LookAt(CTavrin3DVertex(1, 2, -7), basic.GetPosition(), false);
    basic.GetProjection().fieldOfView = 50.0;
    RecordingArchive archive;
    ASSERT_TRUE(basic.Save(archive));
    // The current layout has 17 values; the middle 7 match the projection record.
    EXPECT_EQ(archive.Values().size(), 9u + 7u + 1u);
    CTavrinBasicCamera loaded;
    ASSERT_TRUE(loaded.Load(archive));
    EXPECT_EQ(loaded.GetPosition().Point(), Vector3d(1, 2, 3));
    EXPECT_EQ(loaded.GetTargetDistance(), 10.0);
    EXPECT_EQ(loaded.GetProjection().fieldOfView, 50.0);
    EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinBasicCamera().Load(a); }, archive));
  }
  auto d = [](double v) { return ArchiveValue::Double(v); };
  // Up (0, 0, 3), position (0, -4, 0), target (0, 0, 3), window, aspect, field of view, kind.
  RecordingArchive old(std::vector<ArchiveValue>{d(0), d(0), d(3), d(0), d(-4), d(0), d(0), d(0), d(3), d(-2), d(2),
                                                 d(2), d(-2), d(1.5), d(60), ArchiveValue::Int(1)});
  CTavrinBasicCamera basic;
  basic.GetProjection().flag = true;
  ASSERT_TRUE(basic.Load(old));
  EXPECT_TRUE(old.AllRead());
  // The old up (0, 0, 3) is normalised, and the direction (0, 4, 3)/5 gives (0, 0.8, 0.6).
  EXPECT_EQ(basic.GetView().GetUp().Point(), Vector3d(0, 0, 1));
  EXPECT_EQ(basic.GetPosition().Point(), Vector3d(0, -4, 0));
  EXPECT_EQ(basic.GetTargetDistance(), 5.0);
  ExpectVectorNear(basic.GetView().GetDirection().Point(), {0, 0.8, 0.6});
  EXPECT_EQ(basic.GetProjection().window[0], -2.0);
  EXPECT_EQ(basic.GetProjection().aspect, 1.5);
  EXPECT_EQ(basic.GetProjection().fieldOfView, 60.0);
  EXPECT_EQ(basic.GetProjection().kind, 1);
  // Loading resets the flag, which the record does not carry, to false.
  EXPECT_FALSE(basic.GetProjection().flag);
}

// A matrix and the point and direction it should give when applied to a default normal.
struct NormalCase {
  const char* name;
  CTavrinMatrix matrix;
  Vector3d point;
  Vector3d direction;
};

// A default normal sits at the origin with direction (0, 0, 1). A translation moves only the
// point. A quarter turn about X sends (0, 0, 1) to (0, -1, 0). Non-uniform scaling still leaves a
// unit direction.
const NormalCase kNormalCases[] = {
    {"TranslationMovesOnlyThePoint", CTavrinMatrix::Translation(1, 2, 3), {1, 2, 3}, {0, 0, 1}},
    {"QuarterTurnTurnsTheDirection", Testing::QuarterTurnX(), {0, 0, 0}, {0, -1, 0}},
    {"ScalingKeepsTheDirectionUnit", CTavrinMatrix::Scaling(2, 2, 5), {0, 0, 0}, {0, 0, 1}},
};

class NormalTransform : public ::testing::TestWithParam<NormalCase> {};

TEST_P(NormalTransform, AppliesTheLinearPartToTheDirection) {
  const NormalCase& c = GetParam();
  CTavrinNormal normal;
  normal.Transform(c.matrix);
  ExpectVectorNear(normal.point.Point(), c.point);
  ExpectVectorNear(normal.direction.Point(), c.direction);
}

INSTANTIATE_TEST_SUITE_P(, NormalTransform, ::testing::ValuesIn(kNormalCases),
                         Testing::CaseName{});

// The record is the point, then the direction. Loading overwrites the preset (5, 5, 5) with the
// saved default (0, 0, 1).
TEST(NormalRecord, PointThenDirection) {
  CTavrinNormal normal;
  normal.point = CTavrin3DVertex(1, 2, 3);
  RecordingArchive archive;
  ASSERT_TRUE(normal.Save(archive));
  auto d = [](double v) { return ArchiveValue::Double(v); };
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{d(1), d(2), d(3), d(0), d(0), d(1)}));
  CTavrinNormal loaded;
  loaded.direction = CTavrin3DVertex(5, 5, 5);
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_EQ(loaded.point.Point(), Vector3d(1, 2, 3));
  EXPECT_EQ(loaded.direction.Point(), Vector3d(0, 0, 1));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinNormal().Load(a); }, archive));
}

}  // namespace
}  // namespace Tavrin
