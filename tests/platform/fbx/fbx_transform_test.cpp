// Matrix decomposition, axis conversion and the contracts of nodes and user properties.

#include <gtest/gtest.h>

#include "platform/fbx/fbx.h"
#include "tests/support/case_name.h"

namespace Tavrin::Platform::Fbx {
namespace {

// Tags each component's failure with `what`, so the report names the quantity that drifted.
void ExpectNear(const Double3& actual, const Double3& expected, double tolerance,
                const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Compares entry by entry at 1e-9, reporting the row and column of each mismatch.
void ExpectSameMatrix(const XMatrix& a, const XMatrix& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(a.m[i][j], b.m[i][j], 1e-9) << i << "," << j;
  }
}

// One case: the translation, rotation in degrees and scaling fed to FromTRS.
struct DecomposeCase {
  const char* name;
  Double3 t, r, s;
  bool anglesKept;  // the Euler angles come back as given (away from the poles)
};

// At Y = 90 the X and Z angles are not unique, so that case checks only recomposition; a negative
// X scale must come back in x with its angles intact.
const DecomposeCase kDecomposeCases[] = {
    {"Identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, true},
    {"AllThree", {1, -2, 3.5}, {30, -40, 170}, {2, 0.5, 3}, true},
    {"QuarterTurns", {0, 0, 0}, {90, 0, -90}, {1, 1, 1}, true},
    {"PoleIsRecomposedExactly", {4, 5, 6}, {30, 90, 20}, {1, 2, 1}, false},
    {"MirrorGoesIntoXScale", {0, 0, 0}, {10, 20, 30}, {-2, 1, 1}, true},
};

class Decompose : public ::testing::TestWithParam<DecomposeCase> {};

TEST_P(Decompose, RecomposesTheMatrix) {
  const DecomposeCase& c = GetParam();
  const XMatrix m = XMatrix::FromTRS(c.t, c.r, c.s);
  ExpectNear(m.GetT(), c.t, 1e-12, "translation");
  ExpectNear(m.GetS(), c.s, 1e-9, "scaling");
  if (c.anglesKept) ExpectNear(m.GetR(), c.r, 1e-9, "rotation");
  // Rebuilding from the decomposed parts must give the same matrix, even where the angles differ
  // from the given ones.
  ExpectSameMatrix(XMatrix::FromTRS(m.GetT(), m.GetR(), m.GetS()), m);
}

INSTANTIATE_TEST_SUITE_P(Cases, Decompose, ::testing::ValuesIn(kDecomposeCases),
                         Testing::CaseName{});

TEST(Decompose, MatrixRowsAreTheAxesAndShearIsDropped) {
  XMatrix m;  // x axis (2, 0, 0), y axis (1, 3, 0): a shear of y along x
  m.m[0][0] = 2;
  m.m[1][0] = 1;
  m.m[1][1] = 3;
  // Row 3 holds the translation.
  m.m[3][0] = 7;
  ExpectNear(m.GetT(), {7, 0, 0}, 0, "translation");
  // Scale y is 3, not the row length sqrt(10): removing row 1's part along the x axis leaves (0,
  // 3, 0), and the rotation stays zero.
  ExpectNear(m.GetS(), {2, 3, 1}, 1e-12, "scaling");
  ExpectNear(m.GetR(), {0, 0, 0}, 1e-12, "rotation");
  // A rotation about Z by 90 degrees carries the x axis to +Y: row 0 is (0, 1, 0).
  const XMatrix turned = XMatrix::FromTRS({}, {0, 0, 90}, {1, 1, 1});
  EXPECT_NEAR(turned.m[0][1], 1.0, 1e-15);
  // The y axis is carried to -X.
  EXPECT_NEAR(turned.m[1][0], -1.0, 1e-15);
}

TEST(AxisConversion, TurnsTheTopLevelNodesOnlyAndKeepsTheDeclaredUpAxis) {
  Manager manager;
  Scene* scene = manager.CreateScene("");
  Node* top = manager.Create<Node>("Top");
  Node* child = manager.Create<Node>("Child");
  scene->GetRootNode()->AddChild(top);
  top->AddChild(child);
  top->SetLclTranslation({1, 2, 3});
  top->SetLclRotation({30, 40, 50});
  top->SetLclScaling({1, 2, 3});
  child->SetLclTranslation({4, 5, 6});
  child->SetLclRotation({10, 0, 0});
  // Built before conversion as the basis of the expected result for top.
  const XMatrix before = XMatrix::FromTRS({1, 2, 3}, {30, 40, 50}, {1, 2, 3});

  scene->GetGlobalSettings().SetAxisSystem(AxisSystem::ZUpRightHanded());
  AxisSystem::YUpRightHanded().ConvertScene(*scene);

  // New local matrix = Rx(-90) * old: in rows-are-axes form each row (x, y, z) becomes
  // (x, z, -y).
  XMatrix expected = before;
  // Every row is swapped, translation included: (1, 2, 3) becomes (1, 3, -2).
  for (auto& row : expected.m) {
    const double y = row[1];
    row[1] = row[2];
    row[2] = -y;
  }
  ExpectSameMatrix(
      XMatrix::FromTRS(top->GetLclTranslation(), top->GetLclRotation(), top->GetLclScaling()),
      expected);
  // Children keep their local values exactly, since only the top-level transform is turned.
  ExpectNear(child->GetLclTranslation(), {4, 5, 6}, 0, "child translation");
  ExpectNear(child->GetLclRotation(), {10, 0, 0}, 0, "child rotation");
  const GlobalSettings& settings = scene->GetGlobalSettings();
  EXPECT_EQ(settings.GetAxisSystem(), AxisSystem::YUpRightHanded());
  // The up axis before conversion is recorded as index 2 (Z) with a positive sign.
  EXPECT_EQ(settings.GetOriginalUpAxis(), 2);
  EXPECT_EQ(settings.GetOriginalUpAxisSign(), 1);

  // Converting into the system the scene is in changes nothing.
  const Double3 rotation = top->GetLclRotation();
  AxisSystem::YUpRightHanded().ConvertScene(*scene);
  ExpectNear(top->GetLclRotation(), rotation, 0, "second conversion");
}

TEST(NodeContracts, RefuseWhatWouldBreakTheTree) {
  Manager manager;
  Node* a = manager.Create<Node>("A");
  Node* b = manager.Create<Node>("B");
  Node* c = manager.Create<Node>("C");
  // AddChild refuses a null child, the node itself and any ancestor of the parent.
  EXPECT_FALSE(a->AddChild(nullptr));
  EXPECT_FALSE(a->AddChild(a));
  ASSERT_TRUE(a->AddChild(b));
  ASSERT_TRUE(b->AddChild(c));
  EXPECT_FALSE(c->AddChild(a));  // a cycle
  ASSERT_TRUE(a->AddChild(c));   // moves c from b to a
  EXPECT_EQ(b->GetChildCount(), 0);
  EXPECT_EQ(c->GetParent(), a);

  Marker* marker = manager.Create<Marker>("M");
  ASSERT_TRUE(a->SetNodeAttribute(marker));
  // An attribute held by one node is refused by another until the first releases it by setting
  // null.
  EXPECT_FALSE(b->SetNodeAttribute(marker));
  EXPECT_EQ(b->GetNodeAttribute(), nullptr);
  ASSERT_TRUE(a->SetNodeAttribute(nullptr));
  EXPECT_TRUE(b->SetNodeAttribute(marker));

  PhongMaterial* material = manager.Create<PhongMaterial>("P");
  // AddMaterial answers the new index, or -1 for a material already attached or null, and the
  // count stays 1.
  EXPECT_EQ(a->AddMaterial(material), 0);
  EXPECT_EQ(a->AddMaterial(material), -1);
  EXPECT_EQ(a->AddMaterial(nullptr), -1);
  EXPECT_EQ(a->GetMaterialCount(), 1);
}

TEST(UserProperties, AreInvalidForAnEmptyOrTakenName) {
  Manager manager;
  PhongMaterial* material = manager.Create<PhongMaterial>("P");
  // Empty names and names the object already has, like DiffuseColor on a Phong material, give
  // null.
  EXPECT_EQ(material->CreateUserProperty("", "label"), nullptr);
  EXPECT_EQ(material->CreateUserProperty("DiffuseColor", "label"), nullptr);
  UserProperty* opacity = material->CreateUserProperty("TavrinOpacity", "TavrinOpacity");
  ASSERT_NE(opacity, nullptr);
  // Created properties come back animatable but without the User flag.
  EXPECT_TRUE(opacity->GetFlag(PropertyFlag::Animatable));
  EXPECT_FALSE(opacity->GetFlag(PropertyFlag::User));
  EXPECT_EQ(material->CreateUserProperty("TavrinOpacity", "again"), nullptr);
  // The same name is free on a node, which has no DiffuseColor property.
  EXPECT_NE(manager.Create<Node>("N")->CreateUserProperty("DiffuseColor", ""), nullptr);
}

TEST(TextureNames, UseForwardSlashes) {
  Manager manager;
  Texture* texture = manager.Create<Texture>("Diffuse Texture");
  texture->SetFileName("C:\\maps\\brick.png");
  EXPECT_EQ(texture->GetFileName(), "C:/maps/brick.png");
  // Backslashes become forward slashes, and the relative name follows the file name until it is
  // set itself.
  EXPECT_EQ(texture->GetRelativeFileName(), "C:/maps/brick.png");
  texture->SetRelativeFileName("maps\\brick.png");
  EXPECT_EQ(texture->GetRelativeFileName(), "maps/brick.png");
}

}  // namespace
}  // namespace Tavrin::Platform::Fbx
