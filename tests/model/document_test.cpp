/*
 * Checks, for each entity class in a table, that a freshly created document holds exactly one
 * entity of that class, its prototype, at index 0. Each row pairs a display name, an entity type
 * code, the expected prototype name and a lambda around the matching document getter, so one
 * parameterized test covers every class. The test reads the count and fetches index 0 through the
 * row's getter. It then compares the type, name, handle index and the generic type-indexed lookup,
 * and expects index 1 to answer null.
 */
#include "model/document.h"

#include <gtest/gtest.h>

#include "model/bspline.h"
#include "model/camera.h"
#include "model/char_3d.h"
#include "model/decal.h"
#include "model/document_instance.h"
#include "model/document_registry.h"
#include "model/geometry.h"
#include "model/image.h"
#include "model/light.h"
#include "model/light_source.h"
#include "model/material.h"
#include "model/material_group.h"
#include "model/object_3d.h"
#include "model/polygons_table.h"
#include "model/string_3d.h"
#include "model/string_3d_info.h"
#include "model/texture_coordinates_table.h"
#include "model/transform.h"
#include "model/transform_node.h"
#include "model/vectors_table.h"

namespace Tavrin {
namespace {

// One row per entity class: its code, the type name of its prototype, and the document getter.
struct PrototypeCase {
  const char* name;
  int type;
  const char16_t* prototypeName;
  // A captureless lambda converts to this plain function pointer, so one row can reach getters
  // that return different derived pointer types through the common CTavrinEntity base.
  CTavrinEntity* (*get)(const CTavrinDocument&, unsigned);
};

// The lambda's explicit return type upcasts whatever the getter returns. ROW is undefined right
// after the table, so the macro does not leak past it.
#define ROW(Name, Code, Text, Getter) \
  PrototypeCase { Name, EntityType::Code, Text, [](const CTavrinDocument& d, unsigned i) -> CTavrinEntity* { return d.Getter(i); } }

// Several classes share a prototype name: Transform, TransformNode and Camera all expect
// "Transform~0", and six classes expect "UnKnown~0". Only the type check tells those rows apart.
const PrototypeCase kPrototypes[] = {
    ROW("Transform", kTransform, u"Transform~0", GetTransform),
    ROW("TransformNode", kTransformNode, u"Transform~0", GetTransformNode),
    ROW("Object3D", k3DObject, u"3DGeom~0", Get3DObject),
    ROW("Geometry", kGeometry, u"UnKnown~0", GetGeometry),
    ROW("Material", kMaterial, u"Material~0", GetMaterial),
    ROW("VerticiesTable", kVerticiesTable, u"UnKnown~0", GetVerticiesTable),
    ROW("VerticiesNormalsTable", kVerticiesNormalsTable, u"UnKnown~0", GetVerticiesNormalsTable),
    ROW("PolygonsTable", kPolygonsTable, u"UnKnown~0", GetPolygonsTable),
    ROW("TextureCoordinatesTable", kTextureCoordinatesTable, u"UnKnown~0", GetTextureCoordinatesTable),
    ROW("Camera", kCamera, u"Transform~0", GetCamera),
    ROW("Image", kImage, u"UnKnown~0", GetImage),
    ROW("DocumentInstance", kDocumentInstance, u"Assembly~0", GetDocumentInstance),
    ROW("Decal", kDecal, u"Decal~0", GetDecal),
    ROW("LightSource", kLightSource, u"Light Source~0", GetLightSource),
    ROW("Light", kLight, u"Light~0", GetLight),
    ROW("BSpline", kBSpline, u"BSPLINE~0", GetBSpline),
    ROW("Char3D", kChar3D, u"3DChar~0", GetChar3D),
    ROW("String3D", kString3D, u"3DString~0", GetString3D),
    ROW("String3DInfo", kString3DInfo, u"String3DInfo~0", GetString3DInfo),
    ROW("MaterialGroup", kMaterialGroup, u"MaterialGroup~0", GetMaterialGroup),
};
#undef ROW

class DocumentPrototypes : public ::testing::TestWithParam<PrototypeCase> {};

TEST_P(DocumentPrototypes, EachListHoldsItsPrototypeAtZero) {
  const PrototypeCase& c = GetParam();
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // ASSERT rather than EXPECT: with any other count, the index-0 and index-1 checks below would
  // test the wrong thing.
  ASSERT_EQ(document->GetEntityCount(c.type), 1u);
  CTavrinEntity* prototype = c.get(*document, 0);
  ASSERT_NE(prototype, nullptr);
  EXPECT_EQ(prototype->GetType(), c.type);
  EXPECT_EQ(*prototype->GetName(), CTavrinString(c.prototypeName));
  EXPECT_EQ(prototype->GetID().GetIndex(), 0u);  // no handle names a prototype
  // Index 1 is just past the only element, so the getter must answer null rather than another
  // entity.
  EXPECT_EQ(c.get(*document, 1), nullptr);
  // The generic lookup by type code must reach the very same object as the typed getter.
  EXPECT_EQ(document->GetEntityOfType(c.type, 0), prototype);
}

// Each instance's name suffix is the row's name, so a failure reports, for example,
// Classes/DocumentPrototypes.EachListHoldsItsPrototypeAtZero/Camera.
INSTANTIATE_TEST_SUITE_P(Classes, DocumentPrototypes, ::testing::ValuesIn(kPrototypes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Tavrin
