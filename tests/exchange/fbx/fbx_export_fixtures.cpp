/*
 * Builds small test documents and reads back what the FBX writer made of them. MakeObject puts
 * vertex and polygon tables, plus optional normal and texture-coordinate tables, into a geometry
 * and an object, and calls Place for a non-identity matrix. WriteAndParse then writes the document
 * and parses the file into the records of a WrittenFile. Every finder starts from the top-level
 * Objects record: FindObject and ObjectNames match objects by the name part of their second
 * property, and FindGeometry follows the C connections from a Model's id to its Geometry. The
 * property readers return NaN or empty results when a record is missing, so the test's comparisons
 * fail instead of dereferencing null.
 */
#include "tests/exchange/fbx/fbx_export_fixtures.h"

#include <cmath>
#include <limits>

#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/transform.h"

namespace Tavrin::Testing {

namespace FbxTesting = Platform::Fbx::Testing;

MeshData UnitSquare() {
  // Triangles 0,1,2 and 0,2,3 share the diagonal from (0,0,0) to (1,1,0); each of the four
  // vertices has its own normal and coordinate, so all tables are indexed per vertex.
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
          {{0, 1, 2}, {0, 2, 3}},
          {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
          {{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
}

CTavrin3DObject* MakeObject(CTavrinDocument* document, const char16_t* name, const MeshData& data,
                            const CTavrinMatrix& placement) {
  auto* vertices = CTavrinVerticiesTable::Create(document);
  // Vertices are added in the order of data.vertices, so polygon indices are positions in that
  // vector.
  for (const Point3& p : data.vertices) vertices->AddVertex(p.x, p.y, p.z);
  auto* polygons = CTavrinPolygonsTable::Create(document);
  for (const std::vector<int>& polygon : data.polygons) {
    // Indices go in as stored and are not checked against the vertex count, so a test can build a
    // polygon that points past the vertices.
    polygons->AddPolygon(polygon.data(), static_cast<int>(polygon.size()), false, 0, 0);
  }
  auto* geometry = CTavrinGeometry::Create(document);
  geometry->SetVerticesTable(vertices);
  geometry->SetPolygonsTable(polygons);
  // An empty normals vector gives no normals table at all rather than an empty one. The
  // coordinates below follow the same rule but are attached to the object, not to the geometry.
  if (!data.normals.empty()) {
    auto* normals = CTavrinVerticiesNormalsTable::Create(document);
    for (const Point3& n : data.normals) normals->AddVertex(n.x, n.y, n.z);
    geometry->SetNormalsTable(normals);
  }
  CTavrin3DObject* object = CTavrin3DObject::Create(document);
  object->SetName(name);
  object->SetGeometry(geometry);
  if (!data.coordinates.empty()) {
    auto* coordinates = CTavrinTextureCoordinatesTable::Create(document);
    for (const Uv& uv : data.coordinates) coordinates->AddTextureCoordinate(uv.u, uv.v);
    object->SetTextureCoordinatesTable(coordinates);
  }
  // An identity placement creates no transform, so such an object carries no transform of its own.
  if (!placement.IsIdentity()) Place(object, placement);
  return object;
}

CTavrinMaterial* MakeMaterial(CTavrinDocument* document, const char16_t* name) {
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  material->SetName(name);
  return material;
}

// Casts the material's basic material to the general kind; EXPECT_NE records a non-fatal failure
// when the cast gives null.
CTavrinBasicGeneralMaterial& General(CTavrinMaterial* material) {
  auto* general = dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
  EXPECT_NE(general, nullptr);
  return *general;
}

void Place(CTavrinSceneNode* node, const CTavrinMatrix& matrix) {
  // The transform is created in the document that the node's id belongs to, so callers need not
  // pass the document.
  CTavrinTransform* transform = CTavrinTransform::Create(node->GetID().GetDocument());
  transform->SetMatrix(matrix);
  node->SetTransform(transform);
}

void WriteAndParse(CTavrinDocument* document, const std::string& path, WrittenFile& file,
                   CTavrinTransform* root) {
  CTavrinFBXWriter writer;
  // ASSERT_TRUE returns only from this helper on failure, leaving file empty; the writer's last
  // error is printed with the failure and must also be empty after a successful write.
  ASSERT_TRUE(writer.Write(document, CTavrinString(path.c_str()), root, 0)) << writer.GetLastError();
  EXPECT_EQ(writer.GetLastError(), "");
  file.path = path;
  std::string error;
  // The path is stored before parsing so that a test can still open the file with Assimp;
  // ReadBinaryRecords fills file.records and reports problems through error.
  ASSERT_TRUE(FbxTesting::ReadBinaryRecords(FbxTesting::ReadBytes(path), file.records, error)) << error;
}

namespace {

std::string ObjectNameOf(const Record& object) {
  const std::string& full = object.properties.at(1).AsText();
  // Only the part before the first "\0\x01" pair is the name; when there is no pair, find returns
  // npos and substr keeps the whole text. at(1) throws if the record has fewer than two
  // properties.
  return full.substr(0, full.find(std::string("\0\x01", 2)));
}

}  // namespace

// Returns the first object of kind whose name matches, in file order, so objects with the same
// name cannot be told apart; a file without Objects gives null.
const Record* FindObject(const WrittenFile& file, const char* kind, const std::string& name) {
  const Record* objects = FbxTesting::Find(file.records, "Objects");
  if (!objects) return nullptr;
  for (const Record* object : FbxTesting::FindAll(*objects, kind)) {
    if (ObjectNameOf(*object) == name) return object;
  }
  return nullptr;
}

std::vector<std::string> ObjectNames(const WrittenFile& file, const char* kind) {
  std::vector<std::string> names;
  const Record* objects = FbxTesting::Find(file.records, "Objects");
  if (!objects) return names;
  for (const Record* object : FbxTesting::FindAll(*objects, kind)) names.push_back(ObjectNameOf(*object));
  return names;
}

// Each C record is read as (x, child, parent). For every connection whose parent is the model's
// id, the Geometry objects are searched for the child id; children that are not geometries are
// passed over. Example: model id 100 and C(x, 200, 100) give the Geometry whose first property is
// 200.
const Record* FindGeometry(const WrittenFile& file, const std::string& name) {
  const Record* model = FindObject(file, "Model", name);
  const Record* connections = FbxTesting::Find(file.records, "Connections");
  const Record* objects = FbxTesting::Find(file.records, "Objects");
  if (!model || !connections || !objects) return nullptr;
  const std::int64_t modelId = model->properties.at(0).AsInteger();
  for (const Record* c : FbxTesting::FindAll(*connections, "C")) {
    if (c->properties.at(2).AsInteger() != modelId) continue;
    const std::int64_t child = c->properties.at(1).AsInteger();
    for (const Record* geometry : FbxTesting::FindAll(*objects, "Geometry")) {
      if (geometry->properties.at(0).AsInteger() == child) return geometry;
    }
  }
  return nullptr;
}

// Walks record, then element, then array, and returns an empty vector if any level is missing, so
// tests compare with {} instead of checking for null.
std::vector<int> IntArray(const Record* record, const char* element, const char* array) {
  if (!record) return {};
  const Record* e = FbxTesting::Find(*record, element);
  const Record* a = e ? FbxTesting::Find(*e, array) : nullptr;
  return a ? FbxTesting::Ints(a->properties.at(0)) : std::vector<int>{};
}

// The components are properties 4, 5 and 6. A null object, a missing property or a P record with
// fewer than seven properties gives NaN in all three, which fails any comparison.
Point3 VectorProperty(const Record* object, const char* property) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Record* p = object ? FbxTesting::FindP(*object, property) : nullptr;
  if (!p || p->properties.size() < 7) return {nan, nan, nan};
  return {p->properties[4].AsDouble(), p->properties[5].AsDouble(), p->properties[6].AsDouble()};
}

// Values coded 'D' or 'F' are read as doubles, and any other code is read as an integer and
// converted, so an integer 3 returns 3.0.
double NumberProperty(const Record* object, const char* property) {
  const Record* p = object ? FbxTesting::FindP(*object, property) : nullptr;
  if (!p || p->properties.size() < 5) return std::numeric_limits<double>::quiet_NaN();
  const auto& value = p->properties[4];
  return value.Code() == 'D' || value.Code() == 'F' ? value.AsDouble() : double(value.AsInteger());
}

// Checks each component within 1e-5 and tags each failure with what.
void ExpectNear(const aiVector3D& actual, double x, double y, double z, const std::string& what) {
  EXPECT_NEAR(actual.x, x, 1e-5) << what;
  EXPECT_NEAR(actual.y, y, 1e-5) << what;
  EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

}  // namespace Tavrin::Testing
