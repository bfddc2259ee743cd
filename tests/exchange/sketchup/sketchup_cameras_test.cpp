// The cameras of a SketchUp import: one per page, or one from the current view.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/cameras_lights/camera.h"
#include "model/scene/transform.h"
#include "tests/exchange/sketchup/import_fixture.h"

namespace Tavrin::Testing {
namespace {

// Starts at 1 like EntitiesOf, so camera 0 is never listed.
std::vector<CTavrinCamera*> CamerasOf(const CTavrinDocument* document) {
  std::vector<CTavrinCamera*> cameras;
  for (unsigned i = 1; i < document->GetEntityCount(EntityType::kCamera); ++i) cameras.push_back(document->GetCamera(i));
  return cameras;
}

// dynamic_cast gives null when the default ID holds no camera, so the comparisons below fail
// cleanly instead of crashing.
CTavrinCamera* DefaultCamera(const CTavrinDocument* document) {
  return dynamic_cast<CTavrinCamera*>(document->GetDefaultCameraID().GetEntity());
}

using SketchUpCameras = SketchUpImportTest;

TEST_F(SketchUpCameras, WithoutPagesTheCurrentViewIsCameraOne) {
  CTavrinDocument* document = Import(R"({"camera": {"position": [3, -4, 12], "target": [3, 0, 12], "up": [0, 0, 1],
                                         "fov": 50}})");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinCamera*> cameras = CamerasOf(document);
  ASSERT_EQ(cameras.size(), 1u);
  EXPECT_EQ(NameOf(cameras[0]), "Camera1");
  EXPECT_EQ(DefaultCamera(document), cameras[0]);
  EXPECT_EQ(cameras[0]->GetFieldOfView(), 50.0);
  // The aspect is 1280/720 although the description gives no image size.
  EXPECT_EQ(cameras[0]->GetProjection().aspect, 1280.0 / 720.0);
  // 4 is the distance from (3, -4, 12) to the target (3, 0, 12).
  EXPECT_EQ(cameras[0]->GetTargetDistance(), 4.0);

  // Placed at the position, looking along +Y (its own -Z) with +Z up.
  ASSERT_NE(cameras[0]->GetTransform(), nullptr);
  const CTavrinMatrix& placement = cameras[0]->GetTransform()->GetMatrix();
  // The columns are the camera's x, y and z axes, then its position: local y is world +Z (up),
  // local z is world -Y, so -Z looks along +Y toward the target, and (3, -4, 12) is the position.
  const double expected[3][4] = {{1, 0, 0, 3}, {0, 0, -1, -4}, {0, 1, 0, 12}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      EXPECT_NEAR(placement(row, column), expected[row][column], 1e-12) << row << ", " << column;
    }
  }
}

TEST_F(SketchUpCameras, EveryPageGivesACameraInPageOrderAndTheFirstIsTheDefault) {
  CTavrinDocument* document = Import(R"({
    "camera": {"position": [9, 9, 9]},
    "pages": [{"name": "Front", "camera": {"position": [0, -10, 0], "fov": 30}},
              {"name": "", "camera": {"position": [10, 0, 0]}},
              {"name": "Front", "camera": {"position": [0, 0, 10], "target": [0, 0, 0], "up": [0, 1, 0]}}]})");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinCamera*> cameras = CamerasOf(document);
  // The top-level camera at (9, 9, 9) gives no camera once pages exist; the empty name and the
  // repeated name are kept as written.
  ASSERT_EQ(cameras.size(), 3u) << "the current view gives no camera";
  EXPECT_EQ(NameOf(cameras[0]), "Front");
  EXPECT_EQ(NameOf(cameras[1]), "");
  EXPECT_EQ(NameOf(cameras[2]), "Front");
  EXPECT_EQ(DefaultCamera(document), cameras[0]);
  EXPECT_EQ(cameras[0]->GetFieldOfView(), 30.0);
  for (CTavrinCamera* camera : cameras) {
    EXPECT_EQ(camera->GetProjection().aspect, 1280.0 / 720.0);
    // Every page camera here sits 10 units from the origin, and each target distance comes out as
    // 10.
    EXPECT_EQ(camera->GetTargetDistance(), 10.0);
  }
  // The translation column holds the second page's x position of 10.
  EXPECT_EQ(cameras[1]->GetTransform()->GetMatrix()(0, 3), 10.0);
}

TEST_F(SketchUpCameras, TheTargetDistanceIsTheDistanceToTheDistancePoint) {
  CTavrinDocument* document = Import(R"({"camera": {"position": [0, 0, 0], "target": [0, 5, 0],
                                         "distance_point": [0, 6, 8]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinCamera*> cameras = CamerasOf(document);
  ASSERT_EQ(cameras.size(), 1u);
  // (0, 6, 8) lies sqrt(36 + 64) = 10 from the origin, while the target lies 5 away.
  EXPECT_EQ(cameras[0]->GetTargetDistance(), 10.0) << "not 5, the distance to the target";
}

TEST_F(SketchUpCameras, AFailingPageCallEndsTheImport) {
  // The "test" block makes the second GetCamera call fail, and the import then returns null rather
  // than a partial document.
  EXPECT_EQ(Import(R"({"test": {"fail": [{"call": "SketchUpPage::GetCamera", "at": 2}]},
                      "pages": [{"name": "A", "camera": {}}, {"name": "B", "camera": {}}]})"),
            nullptr);
  // rfind with position 0 equals 0 only when the log begins with this message.
  EXPECT_EQ(ErrorLog().rfind("SketchUpPage::GetCamera failed with HRESULT 0x80004005", 0), 0u) << ErrorLog();
}

}  // namespace
}  // namespace Tavrin::Testing
