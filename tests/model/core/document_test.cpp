/*
 * Tests CTavrinDocument's per-type entity lists. Each list holds a prototype at index 0, so real
 * entities start at 1. The last camera or image created becomes the document's default.
 * ClearDocument destroys every entity, including ones created while it runs, and
 * RegisterPrototypes refills the lists. A placed document tracks the instances that reference it.
 */
#include "model/core/document.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "model/scene/bspline.h"
#include "model/cameras_lights/camera.h"
#include "model/scene/char_3d.h"
#include "model/materials/decal.h"
#include "model/scene/document_instance.h"
#include "model/core/document_registry.h"
#include "model/core/entity.h"
#include "model/geometry/geometry.h"
#include "model/materials/image.h"
#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "model/materials/material.h"
#include "model/materials/material_group.h"
#include "model/scene/object_3d.h"
#include "model/geometry/polygons_table.h"
#include "model/scene/string_3d.h"
#include "model/scene/string_3d_info.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "model/geometry/vectors_table.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

// One row per entity class: its code, the type name of its prototype, and the document getter.
struct PrototypeCase {
  // The row's test name, its single-bit entity type code, the prototype's expected name, and a
  // getter adapted to return the base class.
  const char* name;
  int type;
  const char16_t* prototypeName;
  CTavrinEntity* (*get)(const CTavrinDocument&, unsigned);
};

// A lambda without captures converts to the plain function pointer the row stores; it wraps each
// typed getter so every row fits one signature.
#define ROW(Name, Code, Text, Getter) \
  PrototypeCase { Name, EntityType::Code, Text, [](const CTavrinDocument& d, unsigned i) -> CTavrinEntity* { return d.Getter(i); } }

// Several classes share the prototype name "UnKnown~0", and camera, transform and transform node
// all use "Transform~0".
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

class DocumentPrototypes : public Testing::DocumentTestWithParam<PrototypeCase> {};

TEST_P(DocumentPrototypes, EachListHoldsItsPrototypeAtZero) {
  const PrototypeCase& c = GetParam();
  // A fresh document holds exactly one entity of each type: the prototype.
  ASSERT_EQ(document->GetEntityCount(c.type), 1u);
  CTavrinEntity* prototype = c.get(*document, 0);
  ASSERT_NE(prototype, nullptr);
  EXPECT_EQ(prototype->GetType(), c.type);
  EXPECT_EQ(*prototype->GetName(), CTavrinString(c.prototypeName));
  EXPECT_EQ(prototype->GetID().GetIndex(), 0u);  // no handle names a prototype
  // Nothing follows the prototype yet, so index 1 yields null.
  EXPECT_EQ(c.get(*document, 1), nullptr);
  EXPECT_EQ(document->GetEntityOfType(c.type, 0), prototype);
}

INSTANTIATE_TEST_SUITE_P(Classes, DocumentPrototypes, ::testing::ValuesIn(kPrototypes),
                         Testing::CaseName{});

TEST(Document, EntitiesAfterThePrototypesStartAtOne) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinCamera* first = CTavrinCamera::Create(document);
  CTavrinCamera* second = CTavrinCamera::Create(document);
  // With the prototypes at 0, the first two cameras take 1 and 2; 5 is past the list's end.
  EXPECT_EQ(document->GetCamera(1), first);
  EXPECT_EQ(document->GetCamera(2), second);
  EXPECT_EQ(document->GetCamera(5), nullptr);
  // A null entity is not entered, and AddEntity returns index 0.
  EXPECT_EQ(document->AddEntity(nullptr), 0u);
  // 0x3 combines two type bits, so it matches no single list.
  EXPECT_EQ(document->GetEntityCount(0x3), 0u);
  EXPECT_EQ(document->GetEntityOfType(0x3, 0), nullptr);
}

TEST(Document, LastCreatedCameraAndImageAreTheDefaults) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // Before anything is created, both defaults point at index 0, the prototypes.
  EXPECT_EQ(document->GetDefaultCameraID().GetIndex(), 0u);  // the prototypes'
  EXPECT_EQ(document->GetDefaultImageID().GetIndex(), 0u);
  CTavrinCamera::Create(document);
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  CTavrinImage* image = CTavrinImage::Create(document);
  EXPECT_EQ(document->GetDefaultCameraID().GetEntity(), camera);
  EXPECT_EQ(document->GetDefaultImageID().GetEntity(), image);
  // A new image is 1280 by 720.
  EXPECT_EQ(image->GetWidth(), 1280);
  EXPECT_EQ(image->GetHeight(), 720);

  // A camera or image entered elsewhere does not change this document's defaults.
  CTavrinCamera::Create(CTavrinDocument::CreateDocument(true));
  EXPECT_EQ(document->GetDefaultCameraID().GetEntity(), camera);
}

TEST(Document, ClearEmptiesEveryListAndPrototypesRefillThem) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  CTavrinMaterial::Create(document);
  CTavrin3DObject::Create(document);
  const CTavrinID cameraHandle = camera->GetID();
  // Setting the flag shows that clearing keeps it while RegisterPrototypes resets it.
  document->SetNormalised(true);

  document->ClearDocument();
  for (const PrototypeCase& c : kPrototypes) EXPECT_EQ(document->GetEntityCount(c.type), 0u) << c.name;
  EXPECT_EQ(document->GetDefaultCameraID().GetIndex(), 0u);
  // The stale handle now resolves to null instead of to a destroyed camera.
  EXPECT_EQ(cameraHandle.GetEntity(), nullptr);
  EXPECT_TRUE(document->IsNormalised());  // kept
  // Clearing leaves the document registered under its uuid.
  EXPECT_EQ(CTavrinDocumentRegistry::GetRegistry()->FindDocument(document->GetUuid()), document);

  document->RegisterPrototypes();
  for (const PrototypeCase& c : kPrototypes) EXPECT_EQ(document->GetEntityCount(c.type), 1u) << c.name;
  EXPECT_FALSE(document->IsNormalised());
  // Once the prototypes are back, new entities start at index 1 again.
  EXPECT_EQ(CTavrinMaterial::Create(document)->GetID().GetIndex(), 1u);
}

// An entity whose destructor enters a new one into the same list while `budget` lasts: enough of them
// make the list reallocate while the document clears it.
class Spawner : public CTavrinEntity {
 public:
  Spawner(int* alive, int* budget) : alive_(alive), budget_(budget) { ++*alive_; }
  // Each destroyed Spawner registers a new one while the budget lasts. The clear must keep
  // destroying until the list stays empty: 3 initial plus 100 spawned.
  ~Spawner() override {
    --*alive_;
    if (*budget_ == 0) return;
    --*budget_;
    RegisterInDocument(new Spawner(alive_, budget_), GetID().GetDocument());
  }
  int GetType() const override { return EntityType::kMaterial; }

 private:
  int* alive_;
  int* budget_;
};

TEST(Document, ClearDestroysWhatDestructorsCreateMeanwhile) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(false);
  int alive = 0;
  int budget = 100;
  for (int i = 0; i < 3; ++i) CTavrinEntity::RegisterInDocument(new Spawner(&alive, &budget), document);
  document->ClearDocument();
  // A budget of 0 with no live Spawners means that every spawned entity was destroyed too.
  EXPECT_EQ(budget, 0);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(document->GetEntityCount(EntityType::kMaterial), 0u);
}

// Only a non-public destructor makes these false; plain delete does not compile.
static_assert(!std::is_destructible_v<CTavrinEntity> && !std::is_destructible_v<CTavrinDocument>,
              "entities and documents are destroyed only by their owners");

TEST(Document, InstancersFollowTheInstancesDocument) {
  CTavrinDocument* host = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* placedA = CTavrinDocument::CreateDocument(true);
  CTavrinDocument* placedB = CTavrinDocument::CreateDocument(true);
  CTavrinDocumentInstance* first = CTavrinDocumentInstance::Create(host);
  CTavrinDocumentInstance* second = CTavrinDocumentInstance::Create(host);
  CTavrinDocumentInstance::SetDocument(first, placedA);
  CTavrinDocumentInstance::SetDocument(second, placedA);
  // Assigning a document records its uuid on the instance.
  EXPECT_TRUE(first->GetDocumentUuid() == placedA->GetUuid());

  // The null entry shows that CollectInstancers empties its output before filling it.
  std::vector<CTavrinDocumentInstance*> instancers = {nullptr};  // emptied first
  placedA->CollectInstancers(instancers);
  EXPECT_EQ(instancers, (std::vector<CTavrinDocumentInstance*>{first, second}));

  // Moving first to placedB takes it off placedA's list and adds it to placedB's.
  CTavrinDocumentInstance::SetDocument(first, placedB);
  placedA->CollectInstancers(instancers);
  EXPECT_EQ(instancers, std::vector<CTavrinDocumentInstance*>{second});
  placedB->CollectInstancers(instancers);
  EXPECT_EQ(instancers, std::vector<CTavrinDocumentInstance*>{first});

  // A null document unsets the uuid and removes the instance from placedA's list.
  CTavrinDocumentInstance::SetDocument(second, nullptr);
  EXPECT_FALSE(second->GetDocumentUuid().IsSet());
  placedA->CollectInstancers(instancers);
  EXPECT_TRUE(instancers.empty());
  // A null instancer is never collected.
  placedA->AddInstancer(nullptr);
  placedA->CollectInstancers(instancers);
  EXPECT_TRUE(instancers.empty());

  // An instancer that dies with its document's entities is no longer collected.
  host->ClearDocument();
  // Clearing the host destroys both instances, and placedB stops reporting first.
  placedB->CollectInstancers(instancers);
  EXPECT_TRUE(instancers.empty());
}

}  // namespace
}  // namespace Tavrin
