#pragma once
// Builders and readers shared by the FBX export tests: small documents, writing them through
// CTavrinFBXWriter, and looking at the result as records and through Assimp's importer.

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/fbx/fbx_writer.h"
#include "model/core/document.h"
#include "model/geometry/matrix.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "tests/platform/fbx/fbx_test_support.h"

namespace Tavrin::Testing {

using Platform::Fbx::Record;
using Platform::Fbx::Testing::TempFolder;

struct Point3 {
  double x, y, z;
};
struct Uv {
  double u, v;
};

// The tables of a mesh; empty normals or coordinates make no table.
struct MeshData {
  std::vector<Point3> vertices;
  std::vector<std::vector<int>> polygons;
  std::vector<Point3> normals;
  std::vector<Uv> coordinates;
};

// The unit square as two counter-clockwise triangles about +Z, normals +Z and (u, v) = (x, y).
MeshData UnitSquare();

// A 3D object named `name` in `document` with a geometry of `data`'s tables, placed by `placement`
// when it is not the identity.
CTavrin3DObject* MakeObject(CTavrinDocument* document, const char16_t* name, const MeshData& data,
                            const CTavrinMatrix& placement = CTavrinMatrix());
// A material named `name` in `document`.
CTavrinMaterial* MakeMaterial(CTavrinDocument* document, const char16_t* name);
CTavrinBasicGeneralMaterial& General(CTavrinMaterial* material);
// Gives `node` a new transform holding `matrix`.
void Place(CTavrinSceneNode* node, const CTavrinMatrix& matrix);

// A file written by the FBX writer: its bytes parsed strictly into records.
struct WrittenFile {
  std::string path;
  std::vector<Record> records;
};

// Writes `document` to `path` (asserting success) and parses the file; a parse failure fails the
// test.
void WriteAndParse(CTavrinDocument* document, const std::string& path, WrittenFile& file,
                   CTavrinTransform* root = nullptr);

// The object record of kind `kind` ("Model", "Geometry", "Material", "NodeAttribute", "Texture")
// named `name` in the file's Objects, or null.
const Record* FindObject(const WrittenFile& file, const char* kind, const std::string& name);
// The names of the objects of kind `kind`, in file order.
std::vector<std::string> ObjectNames(const WrittenFile& file, const char* kind);
// The Geometry record of the mesh node named `name`.
const Record* FindGeometry(const WrittenFile& file, const std::string& name);
// An int array child of `record` (for example "Materials" below "LayerElementMaterial").
std::vector<int> IntArray(const Record* record, const char* element, const char* array);
// The three values of a Properties70 vector property; NaN when absent.
Point3 VectorProperty(const Record* object, const char* property);
double NumberProperty(const Record* object, const char* property);

void ExpectNear(const aiVector3D& actual, double x, double y, double z, const std::string& what);

}  // namespace Tavrin::Testing
