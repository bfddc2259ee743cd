// A document written by the OBJ writer and read back by the OBJ reader shows the same faces,
// normals, texture coordinates and materials, to the six significant digits the file carries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/obj/obj_reader.h"
#include "exchange/obj/obj_writer.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "tests/exchange/obj/obj_read_support.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

// DescribeObjects without the group, which the read-back names after the material.
std::vector<std::string> WithoutGroups(std::vector<std::string> lines) {
  // Each line loses everything before its first '|', so a line "x|y" becomes "|y"; a line without
  // '|' is cleared, because find returns npos and erase(0, npos) removes all of it.
  for (std::string& line : lines) line.erase(0, line.find('|'));
  return lines;
}

// Builds a named material with the given diffuse colour at opacity 1.0 and alpha 0.75; a texture
// file is set on channel 0 only when texture is not null.
CTavrinMaterial* MakeMaterial(CTavrinDocument* document, const char* name, double r, double g, double b,
                              const char* texture) {
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  material->SetName(CTavrinString(name));
  auto* appearance = dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
  appearance->SetDiffuseColor(r, g, b, 1.0);
  appearance->SetAlpha(0.75);
  if (texture) appearance->SetTextureFileName(0, CTavrinString(texture));
  return material;
}

using ObjRoundTrip = Testing::ObjFolder;

TEST_F(ObjRoundTrip, WrittenDocumentReadsBackTheSame) {
  CTavrinDocument* source = CTavrinDocument::CreateDocument(true);
  // A textured quadrilateral split into two triangles, facing +z like its normals.
  CTavrinVerticiesTable* vertices = CTavrinVerticiesTable::Create(source);
  CTavrinVerticiesNormalsTable* normals = CTavrinVerticiesNormalsTable::Create(source);
  CTavrinTextureCoordinatesTable* coordinates = CTavrinTextureCoordinatesTable::Create(source);
  // The corners carry more than six significant digits, as does the depth 1234.5678, so the
  // comparisons below meet the rounding the file applies.
  const double corners[4][2] = {{0.123456789, -1.5}, {2.75, -1.5}, {2.75, 3.14159265}, {0.123456789, 3.14159265}};
  for (const auto& c : corners) {
    vertices->AddVertex(c[0], c[1], 1234.5678);
    normals->AddVertex(0, 0, 1);
    // Each texture coordinate is derived from its corner, so they all differ; for example (2.75,
    // -1.5) gives (0.916667, -0.3).
    coordinates->AddTextureCoordinate(c[0] / 3, c[1] / 5);
  }
  CTavrinPolygonsTable* polygons = CTavrinPolygonsTable::Create(source);
  // The two triangles share the diagonal from corner 0 to corner 2 and together cover the
  // quadrilateral.
  polygons->AddTriangle(0, 1, 2, false, 0, 0);
  polygons->AddTriangle(0, 2, 3, false, 0, 0);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(source);
  geometry->SetVerticesTable(vertices);
  geometry->SetNormalsTable(normals);
  geometry->SetPolygonsTable(polygons);
  CTavrin3DObject* textured = CTavrin3DObject::Create(source);
  textured->SetGeometry(geometry);
  textured->SetTextureCoordinatesTable(coordinates);
  textured->SetMaterial(MakeMaterial(source, "Red Brick", 0.8, 0.1, 0.05, "maps/brick.png"));

  // A second object of another material without texture coordinates, over the same tables.
  CTavrinPolygonsTable* more = CTavrinPolygonsTable::Create(source);
  // The triangle reuses corners 1, 2 and 3 of the shared vertex and normal tables, so the writer
  // must number the positions of both objects consistently.
  more->AddTriangle(1, 2, 3, false, 0, 0);
  CTavrinGeometry* moreGeometry = CTavrinGeometry::Create(source);
  moreGeometry->SetVerticesTable(vertices);
  moreGeometry->SetNormalsTable(normals);
  moreGeometry->SetPolygonsTable(more);
  CTavrin3DObject* plain = CTavrin3DObject::Create(source);
  plain->SetGeometry(moreGeometry);
  plain->SetMaterial(MakeMaterial(source, "Glass", 0.2, 0.3, 0.9, nullptr));

  const std::string path = (folder_ / "round.obj").string();
  ASSERT_TRUE(CTavrinObjWriter().Write(source, CTavrinString(path.c_str()), nullptr, 0));
  // The read runs only after the write has succeeded, because the assertion above stops the test
  // otherwise.
  CTavrinDocument* read = CTavrinObjReader().Read(CTavrinString(path.c_str()));
  EXPECT_TRUE(Testing::DocumentIsConsistent(read));

  // The descriptions are compared without their group part, since the reader names groups after
  // materials.
  EXPECT_EQ(WithoutGroups(Testing::DescribeObjects(read, true)), WithoutGroups(Testing::DescribeObjects(source, true)));
  const std::vector<CTavrin3DObject*> objects = Testing::Objects(read);
  ASSERT_EQ(objects.size(), 2u);
  // Index i pairs the source and read objects, which relies on the reader keeping the order in
  // which the objects were written.
  for (std::size_t i = 0; i < 2; ++i) {
    const auto* expected = dynamic_cast<CTavrinBasicGeneralMaterial*>(Testing::Objects(source)[i]->GetMaterial()->GetBasicMaterial());
    const auto* got = dynamic_cast<CTavrinBasicGeneralMaterial*>(objects[i]->GetMaterial()->GetBasicMaterial());
    // Red must match exactly once the source value is rounded through float: 0.8 becomes
    // 0.800000011920929. Green and blue only need to lie within 1e-6.
    EXPECT_EQ(got->GetDiffuseColor().r, static_cast<double>(static_cast<float>(expected->GetDiffuseColor().r)));
    EXPECT_NEAR(got->GetDiffuseColor().g, expected->GetDiffuseColor().g, 1e-6);
    EXPECT_NEAR(got->GetDiffuseColor().b, expected->GetDiffuseColor().b, 1e-6);
    EXPECT_NEAR(got->GetAlpha(), 0.75, 1e-6);
  }
  const std::string texture = dynamic_cast<CTavrinBasicGeneralMaterial*>(objects[0]->GetMaterial()->GetBasicMaterial())
                                  ->GetDiffuseTexture().GetFileName().ToUtf8();
  // Only the last 14 characters are compared, so a folder placed before the relative texture path
  // on reading still passes.
  EXPECT_EQ(texture.substr(texture.size() - std::string("maps/brick.png").size()), "maps/brick.png");
  // Glass was made without a texture, so its diffuse texture name reads back empty.
  EXPECT_TRUE(dynamic_cast<CTavrinBasicGeneralMaterial*>(objects[1]->GetMaterial()->GetBasicMaterial())
                  ->GetDiffuseTexture().GetFileName().IsEmpty());
}

}  // namespace
}  // namespace Tavrin
