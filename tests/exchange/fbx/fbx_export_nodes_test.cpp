// The scene nodes of the FBX export: which kind each becomes, names, hierarchy, local transforms,
// visibility, hidden nodes and document instances.

#include <assimp/Importer.hpp>
#include <gtest/gtest.h>

#include <cmath>

#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/scene/document_instance.h"
#include "model/scene/transform_node.h"
#include "tests/exchange/fbx/fbx_export_fixtures.h"

namespace Tavrin::Testing {
namespace {

namespace FbxTesting = Platform::Fbx::Testing;

// The attribute class a Model record names ("Mesh", "Marker", "Camera", "Light").
std::string KindOf(const WrittenFile& file, const std::string& name) {
  // FindObject gives null when no Model record has this name, and the text returned then names the
  // missing model so the EXPECT_EQ failure message shows it; otherwise the third property, at
  // index 2, holds the class.
  const Record* model = FindObject(file, "Model", name);
  return model ? model->properties.at(2).AsText() : "(no model " + name + ")";
}

// Transform nodes and 3D objects share the same requested names here, so the expected list shows
// whether duplicates are counted within each kind or across the whole scene.
TEST(ExportNodes, EachKindHasItsOwnNameTable) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  MakeObject(document, u"Wall", UnitSquare());
  MakeObject(document, u"Wall", UnitSquare());
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
  group->SetName(u"Wall");
  CTavrinTransformNode* unnamed = CTavrinTransformNode::Create(document);
  // An empty name, which the exporter replaces with its default name for that kind.
  unnamed->SetName(u"");
  MakeObject(document, u"", UnitSquare());
  TempFolder folder;
  WrittenFile file;
  // The group keeps "Wall" and so does the first object, because each kind has its own name table;
  // the second object becomes "Wall_2", the unnamed transform becomes "Group" and the unnamed
  // object becomes "Object".
  WriteAndParse(document, folder.File("names.fbx"), file);
  // Transform nodes are collected before 3D objects.
  EXPECT_EQ(ObjectNames(file, "Model"), (std::vector<std::string>{"Wall", "Group", "Wall", "Wall_2", "Object"}));
  // Geometry records take the names their objects were given, "Wall_2" included.
  EXPECT_EQ(ObjectNames(file, "Geometry"), (std::vector<std::string>{"Wall", "Wall_2", "Object"}));
}

TEST(ExportNodes, ObjectsWithoutPolygonsAndOtherNodesBecomeMarkers) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  MakeObject(document, u"Mesh", UnitSquare());
  // One vertex and no polygons: the object has geometry but nothing to mesh.
  MakeObject(document, u"NoPolygons", MeshData{{{0, 0, 0}}, {}, {}, {}});
  CTavrin3DObject* noGeometry = CTavrin3DObject::Create(document);
  noGeometry->SetName(u"NoGeometry");
  CTavrinTransformNode::Create(document)->SetName(u"Transform");
  CTavrinDocument* library = CTavrinDocument::CreateDocument(true);
  MakeObject(library, u"LibraryMesh", UnitSquare());
  // The instance refers to a separate library document, and only the instance itself belongs to
  // this scene.
  CTavrinDocumentInstance* instance = CTavrinDocumentInstance::Create(document);
  instance->SetName(u"Instance");
  CTavrinDocumentInstance::SetDocument(instance, library);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("kinds.fbx"), file);
  EXPECT_EQ(KindOf(file, "Mesh"), "Mesh");
  EXPECT_EQ(KindOf(file, "NoPolygons"), "Marker");
  EXPECT_EQ(KindOf(file, "NoGeometry"), "Marker");
  EXPECT_EQ(KindOf(file, "Transform"), "Marker");
  EXPECT_EQ(KindOf(file, "Instance"), "Marker");
  // The instanced document's nodes are not written.
  EXPECT_EQ(FindObject(file, "Model", "LibraryMesh"), nullptr);
  EXPECT_EQ(ObjectNames(file, "Geometry"), std::vector<std::string>{"Mesh"});

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  // Only the object with polygons yields a mesh.
  EXPECT_EQ(scene->mNumMeshes, 1u);
  // Five top-level markers and meshes, Mesh, NoPolygons, NoGeometry, Transform and Instance, and
  // none of the library's nodes.
  EXPECT_EQ(scene->mRootNode->mNumChildren, 5u);
}

// A hidden node is left out and its visible children hang under the scene root with their own
// local matrices; a suppressed object is written, invisible.
TEST(ExportNodes, HiddenNodesAreLeftOutAndSuppressedOnesWrittenInvisible) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* hidden = CTavrinTransformNode::Create(document);
  hidden->SetName(u"Hidden");
  Place(hidden, CTavrinMatrix::Translation(100, 0, 0));
  CTavrin3DObject* orphan = MakeObject(document, u"Orphan", UnitSquare(), CTavrinMatrix::Translation(1, 0, 0));
  orphan->SetParent(hidden);
  hidden->SetHidden(true);
  // The child is made visible after its parent is hidden, so it is the visible child of a hidden
  // node.
  orphan->SetHidden(false);
  CTavrin3DObject* suppressed = MakeObject(document, u"Suppressed", UnitSquare());
  suppressed->SetSuppressed(true);
  // A hidden object without a visible parent is simply dropped, which is why it is missing from
  // the Model list below.
  MakeObject(document, u"HiddenMesh", UnitSquare())->SetHidden(true);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("hidden.fbx"), file);
  EXPECT_EQ(ObjectNames(file, "Model"), (std::vector<std::string>{"Orphan", "Suppressed"}));
  // Visibility 0 is what distinguishes a suppressed object, which is kept, from a hidden one,
  // which is dropped.
  EXPECT_EQ(NumberProperty(FindObject(file, "Model", "Suppressed"), "Visibility"), 0.0);
  EXPECT_EQ(NumberProperty(FindObject(file, "Model", "Orphan"), "Visibility"), 1.0);

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  const aiNode* node = FbxTesting::FindNode(scene->mRootNode, "Orphan");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->mParent, scene->mRootNode);
  // The world origin is (1, 0, 0) and not (101, 0, 0), because the hidden parent's translation by
  // 100 is not carried into the orphan's matrix.
  ExpectNear(FbxTesting::WorldMatrix(node) * aiVector3D(0, 0, 0), 1, 0, 0, "orphan origin");
}

// Children keep their matrices relative to their parents; the world positions come out as the
// model has them (converted to Y-up). Translation, rotation and scaling are read from the matrix.
TEST(ExportNodes, HierarchyAndLocalTransforms) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
  group->SetName(u"Group");
  Place(group, CTavrinMatrix::Translation(10, 0, 0));
  // Maps (1, 0, 0) to (0, 1, 0), a quarter turn about Z.
  const CTavrinMatrix quarterTurnZ(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
  CTavrin3DObject* wall =
      MakeObject(document, u"Wall", UnitSquare(),
                 CTavrinMatrix::Translation(0, 5, 0) * quarterTurnZ * CTavrinMatrix::Scaling(2, 2, 2));
  wall->SetParent(group);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("hierarchy.fbx"), file);
  const Record* model = FindObject(file, "Model", "Wall");
  // These are the wall's local values relative to Group, so the group's X offset of 10 does not
  // appear.
  const Point3 t = VectorProperty(model, "Lcl Translation");
  const Point3 r = VectorProperty(model, "Lcl Rotation");
  const Point3 s = VectorProperty(model, "Lcl Scaling");
  EXPECT_NEAR(t.x, 0, 1e-9);
  EXPECT_NEAR(t.y, 5, 1e-9);
  EXPECT_NEAR(t.z, 0, 1e-9);
  EXPECT_NEAR(r.x, 0, 1e-9);
  EXPECT_NEAR(r.y, 0, 1e-9);
  // Rotation is written in degrees: the quarter turn comes out as 90 about Z.
  EXPECT_NEAR(r.z, 90, 1e-9);
  EXPECT_NEAR(s.x, 2, 1e-9);
  EXPECT_NEAR(s.y, 2, 1e-9);
  EXPECT_NEAR(s.z, 2, 1e-9);

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  const aiNode* groupNode = FbxTesting::FindNode(scene->mRootNode, "Group");
  const aiNode* wallNode = FbxTesting::FindNode(scene->mRootNode, "Wall");
  ASSERT_NE(wallNode, nullptr);
  // The wall keeps its parent after reading, so its world matrix is the group's matrix times its
  // own.
  EXPECT_EQ(wallNode->mParent, groupNode);
  EXPECT_EQ(groupNode->mParent, scene->mRootNode);
  // Z-up: (1, 0, 0) scaled to (2, 0, 0), turned to (0, 2, 0), moved to (0, 7, 0) and (10, 7, 0).
  ExpectNear(FbxTesting::WorldMatrix(wallNode) * aiVector3D(1, 0, 0), 10, 0, -7, "corner");
}

}  // namespace
}  // namespace Tavrin::Testing
