// The objects of an opened model: collections, faces and their meshes, materials, groups,
// instances of shared definitions, transforms and cameras.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/address_sanitizer.h"
#include "tests/components/component_fixture.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

// The materials are Brick with a colour, an empty-named one that has only an opacity, and Glass
// with colour, opacity and use_opacity false. Face 0 carries its own normals and UVQs, with some
// UVQs having only u and v, a negative corner and an empty-named back material. Face 1 is hidden
// and has none of these. The instances share the Window definition, and only the first has a
// transform.
constexpr std::string_view kModel = R"({
  "materials": [
    {"name": "Brick", "color": [255, 128, 0]},
    {"name": "", "opacity": 0.25},
    {"name": "Glass", "color": [10, 20, 30], "opacity": 0.5, "use_opacity": false}
  ],
  "definitions": [
    {"name": "Window", "entities": {"faces": [
      {"points": [[0,0,0],[1,0,0],[1,1,0]], "polygons": [[1,2,3]], "front": "Glass"}
    ]}}
  ],
  "entities": {
    "faces": [
      {"points": [[0,0,0],[2,0,0],[2,2,0],[0,2,0],[1,3,0]],
       "normals": [[0,0,1],[0,0,1],[0,0,1],[0,0,1],[0,0,1]],
       "front_uvq": [[0,0],[1,0,2],[1,1],[0,1],[0.5,1.5]],
       "back_uvq": [[9,8,7],[9,8,7],[9,8,7],[9,8,7],[9,8,7]],
       "polygons": [[1,-2,3,4], [4,3,5], [1,2,3,5,4]],
       "front": "Brick", "back": ""},
      {"points": [[0,0,5],[0,3,5],[3,0,5]], "polygons": [[1,2,3]], "front": "Brick", "hidden": true}
    ],
    "groups": [
      {"name": "Roof", "material": "Brick", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1],
       "entities": {"groups": [{"name": "Chimney", "hidden": true}]}}
    ],
    "instances": [
      {"name": "Left", "definition": "Window", "material": "Glass",
       "transform": {"scale": 2, "rotation": {"axis": [0,0,1], "angle": 90}, "translation": [1,2,3]}},
      {"definition": "Window"}
    ]
  }
})";

// Polygon p's corners read one at a time (GetPolygonPointCount, then GetPolygonPointIndex).
std::vector<std::int32_t> CornersOf(SketchUpMesh* mesh, std::int32_t p) {
  // Polygon and corner indices are both 1-based. emplace_back gives the slot that each
  // GetPolygonPointIndex call writes into.
  std::int32_t corners = 0;
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygonPointCount, p, &corners);
  std::vector<std::int32_t> indices;
  for (std::int32_t c = 1; c <= corners; ++c) {
    TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygonPointIndex, p, c, &indices.emplace_back());
  }
  return indices;
}

// Each test opens kModel afresh in its own scratch folder. top_ is the model's top-level entities.
class ModelObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    document_ = MustOpen(folder_, kModel);
    ASSERT_TRUE(document_);
    top_ = EntitiesOf(document_.Get());
  }

  ScratchFolder folder_;
  ComPtr<SketchUpDocument> document_;
  ComPtr<SketchUpEntities> top_;
};

TEST_F(ModelObjects, CollectionsCountAndHandOutTheirTypedItems) {
  EXPECT_EQ(CountOf(top_.Get(), ItemKind::kFaces), 2);
  EXPECT_EQ(CountOf(top_.Get(), ItemKind::kGroups), 1);
  EXPECT_EQ(CountOf(top_.Get(), ItemKind::kInstances), 2);

  ComPtr<SketchUpGroup> roof = GroupOf(top_.Get(), 0);
  BstrHolder name;
  TAVRIN_COM_RAISING(roof.Get(), SketchUpGroup, GetName, name.Receive());
  EXPECT_EQ(TextOf(name.Get()), u"Roof");
  ComPtr<SketchUpComponentInstance> left = InstanceOf(top_.Get(), 0);
  TAVRIN_COM_RAISING(left.Get(), SketchUpComponentInstance, GetName, name.Receive());
  EXPECT_EQ(TextOf(name.Get()), u"Left");
  ComPtr<SketchUpComponentInstance> unnamed = InstanceOf(top_.Get(), 1);
  // An instance with no name answers an empty string that is still a non-null BSTR.
  TAVRIN_COM_RAISING(unnamed.Get(), SketchUpComponentInstance, GetName, name.Receive());
  ASSERT_NE(name.Get(), nullptr);
  EXPECT_EQ(TextOf(name.Get()), u"");

  ComPtr<SketchUpCollection> faces;
  TAVRIN_COM_RAISING(top_.Get(), SketchUpEntities, GetFaces, faces.Receive());
  for (std::int32_t outside : {-1, 2}) {
    // The pointer starts at a junk non-null address, so the check below proves that GetItem writes
    // null on failure. Collection items are 0-based, so -1 and 2 are both outside two faces.
    IUnknown* item = reinterpret_cast<IUnknown*>(&faces);  // overwritten with null
    EXPECT_EQ(faces->GetItem(outside, &item), E_INVALIDARG) << outside;
    EXPECT_EQ(item, nullptr);
  }
}

TEST_F(ModelObjects, VisibilityAndContentsOfGroups) {
  ComPtr<SketchUpFace> hiddenFace = FaceOf(top_.Get(), 1);
  std::int32_t visible = -1;
  // Visibility is read through the SketchUpElement interface of the face, not through the face
  // interface itself.
  TAVRIN_COM_RAISING(QueryRaw<SketchUpElement>(hiddenFace.Get()).Get(), SketchUpElement, IsVisible, &visible);
  EXPECT_EQ(visible, 0);

  ComPtr<SketchUpGroup> roof = GroupOf(top_.Get(), 0);
  TAVRIN_COM_RAISING(QueryRaw<SketchUpElement>(roof.Get()).Get(), SketchUpElement, IsVisible, &visible);
  // A group with no "hidden" member answers visible.
  EXPECT_EQ(visible, 1);
  ComPtr<IUnknown> contents;
  // GetEntities hands out an IUnknown, and EntitiesOf turns it into the entities interface.
  TAVRIN_COM_RAISING(roof.Get(), SketchUpGroup, GetEntities, contents.Receive());
  ComPtr<SketchUpEntities> roofEntities = EntitiesOf(contents.Get());
  EXPECT_EQ(CountOf(roofEntities.Get(), ItemKind::kFaces), 0);
  ASSERT_EQ(CountOf(roofEntities.Get(), ItemKind::kGroups), 1);
  ComPtr<SketchUpGroup> chimney = GroupOf(roofEntities.Get(), 0);
  TAVRIN_COM_RAISING(QueryRaw<SketchUpElement>(chimney.Get()).Get(), SketchUpElement, IsVisible, &visible);
  EXPECT_EQ(visible, 0);
}

TEST_F(ModelObjects, TheMeshGivesPointsNormalsCoordinatesAndPolygonsAsDescribed) {
  ComPtr<SketchUpFace> face = FaceOf(top_.Get(), 0);
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
  std::int32_t points = 0, polygons = 0;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &points);
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygonCount, &polygons);
  EXPECT_EQ(points, 5);
  ASSERT_EQ(polygons, 3);

  // Corner -2 comes back negative, exactly as written in the description.
  const std::vector<std::vector<std::int32_t>> expected = {{1, -2, 3, 4}, {4, 3, 5}, {1, 2, 3, 5, 4}};
  for (std::int32_t p = 1; p <= polygons; ++p) {
    EXPECT_EQ(CornersOf(mesh.Get(), p), expected[static_cast<std::size_t>(p - 1)]) << "polygon " << p;
  }

  ComPtr<SketchUpPoint> point;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, 5, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{1, 3, 0}));
  ComPtr<SketchUpVector> normal;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetNormal, 2, normal.Receive());
  EXPECT_EQ(ValuesOf(normal.Get()), (Xyz{0, 0, 1}));
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQ, 2, point.Receive());
  // Point 2's front UVQ is given as three values, so q is the 2 written.
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{1, 0, 2}));
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQ, 5, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{0.5, 1.5, 1})) << "q is 1 when only u and v are given";
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetBackUVQ, 1, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{9, 8, 7}));

  // Indices outside the mesh answer E_INVALIDARG and a null point.
  for (std::int32_t outside : {0, 6, -1}) {
    // A junk non-null start shows that a failed GetPoint writes null into the out pointer.
    SketchUpPoint* none = reinterpret_cast<SketchUpPoint*>(&mesh);
    EXPECT_EQ(mesh->GetPoint(outside, &none), E_INVALIDARG) << outside;
    EXPECT_EQ(none, nullptr);
  }
  std::int32_t index = 0;
  // Polygon 2 has three corners, so corner 4 is outside it. There are only three polygons, so
  // polygon 4 is outside the mesh.
  EXPECT_EQ(mesh->GetPolygonPointIndex(2, 4, &index), E_INVALIDARG);
  EXPECT_EQ(mesh->GetPolygonPointCount(4, &index), E_INVALIDARG);
}

// The bulk reads answer, for a face with its own normals and coordinates and for one without, what
// the one-value reads answer value by value.
TEST_F(ModelObjects, BulkReadsAnswerWhatTheSingleReadsAnswer) {
  // Face 0 carries its own normals and UVQs, while face 1 gets the computed ones, so both paths of
  // the bulk reads are checked.
  for (std::int32_t f : {0, 1}) {
    SCOPED_TRACE("face " + std::to_string(f));
    ComPtr<SketchUpMesh> mesh;
    TAVRIN_COM_RAISING(FaceOf(top_.Get(), f).Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
    std::int32_t points = 0, polygons = 0, corners = 0;
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &points);
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygonCount, &polygons);
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetCornerCount, &corners);

    // Each bulk double read fills three values per point. For example, five points need 15.
    std::vector<double> xyz(3 * static_cast<std::size_t>(points)), normals(xyz.size()), front(xyz.size()),
        back(xyz.size());
    // The room passed is a count of doubles, not of points.
    const auto room = static_cast<std::int32_t>(xyz.size());
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoints, room, xyz.data());
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetNormals, room, normals.data());
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQs, room, front.data());
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetBackUVQs, room, back.data());
    // Turns a 1-based point into its offset in the flat buffer. For example, point 5 reads indices
    // 12 to 14.
    const auto at = [](const std::vector<double>& values, std::int32_t point) {
      const std::size_t i = 3 * static_cast<std::size_t>(point - 1);
      return Xyz{values[i], values[i + 1], values[i + 2]};
    };
    for (std::int32_t i = 1; i <= points; ++i) {
      ComPtr<SketchUpPoint> point;
      ComPtr<SketchUpVector> normal;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, i, point.Receive());
      EXPECT_EQ(at(xyz, i), ValuesOf(point.Get())) << "point " << i;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetNormal, i, normal.Receive());
      EXPECT_EQ(at(normals, i), ValuesOf(normal.Get())) << "normal " << i;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQ, i, point.Receive());
      EXPECT_EQ(at(front, i), ValuesOf(point.Get())) << "front " << i;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetBackUVQ, i, point.Receive());
      EXPECT_EQ(at(back, i), ValuesOf(point.Get())) << "back " << i;
    }

    std::vector<std::int32_t> counts(static_cast<std::size_t>(polygons)), all(static_cast<std::size_t>(corners));
    // GetPolygons takes the room for the per-polygon counts, then the room for the flat corner
    // list, and fills both.
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygons, polygons, counts.data(), corners, all.data());
    std::vector<std::int32_t> expected;
    std::int32_t total = 0;
    for (std::int32_t p = 1; p <= polygons; ++p) {
      const std::vector<std::int32_t> one = CornersOf(mesh.Get(), p);
      EXPECT_EQ(counts[static_cast<std::size_t>(p - 1)], static_cast<std::int32_t>(one.size())) << "polygon " << p;
      total += static_cast<std::int32_t>(one.size());
      expected.insert(expected.end(), one.begin(), one.end());
    }
    // The corner count is the sum of the polygon sizes. For face 0 that is 4 + 3 + 5 = 12.
    EXPECT_EQ(corners, total);
    EXPECT_EQ(all, expected);
  }
}

// A bulk read checks its buffers as the one-value reads check their arguments: a null buffer is
// E_POINTER, one too small E_INVALIDARG, each with the component's description, and nothing is
// written.
TEST_F(ModelObjects, BulkReadsRefuseBuffersTheyDoNotFit) {
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(FaceOf(top_.Get(), 0).Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
  using Read = HRESULT (SketchUpMesh::*)(std::int32_t, double*);
  // All four double reads share one signature, so one loop tests them through member pointers.
  const std::pair<Read, const char*> reads[] = {{&SketchUpMesh::GetPoints, "SketchUpMesh::GetPoints"},
                                                {&SketchUpMesh::GetNormals, "SketchUpMesh::GetNormals"},
                                                {&SketchUpMesh::GetFrontUVQs, "SketchUpMesh::GetFrontUVQs"},
                                                {&SketchUpMesh::GetBackUVQs, "SketchUpMesh::GetBackUVQs"}};
  for (const auto& [read, name] : reads) {
    SCOPED_TRACE(name);
    std::vector<double> buffer(15, -7.0);  // five points: exactly enough
    // A null buffer is refused before the room is looked at, even though 15 would be enough.
    EXPECT_EQ((mesh.Get()->*read)(15, nullptr), E_POINTER);
    EXPECT_EQ(DescribeFailure(mesh.Get()), std::string(name) + ": null buffer");
    // One short (14), zero and negative rooms are all refused, and the message repeats the room
    // that was given.
    for (std::int32_t room : {14, 0, -1}) {
      EXPECT_EQ((mesh.Get()->*read)(room, buffer.data()), E_INVALIDARG) << room;
      EXPECT_EQ(DescribeFailure(mesh.Get()), std::string(name) + ": room for " + std::to_string(room) +
                                                  " values, 15 needed");
      EXPECT_EQ(buffer, std::vector<double>(15, -7.0));
    }
    // The exact room of 15 succeeds, so the refusals above came from size alone.
    EXPECT_EQ((mesh.Get()->*read)(15, buffer.data()), S_OK);
  }

  // Three polygons of 4 + 3 + 5 corners.
  std::vector<std::int32_t> counts(3, -7), corners(12, -7);
  // A null buffer for either array is refused; the description is checked after the second.
  EXPECT_EQ(mesh->GetPolygons(3, nullptr, 12, corners.data()), E_POINTER);
  EXPECT_EQ(mesh->GetPolygons(3, counts.data(), 12, nullptr), E_POINTER);
  EXPECT_EQ(DescribeFailure(mesh.Get()), "SketchUpMesh::GetPolygons: null buffer");
  // The polygon room is checked against the 3 polygons, and the corner room against the 12
  // corners.
  EXPECT_EQ(mesh->GetPolygons(2, counts.data(), 12, corners.data()), E_INVALIDARG);
  EXPECT_EQ(DescribeFailure(mesh.Get()), "SketchUpMesh::GetPolygons: room for 2 values, 3 needed");
  EXPECT_EQ(mesh->GetPolygons(3, counts.data(), 11, corners.data()), E_INVALIDARG);
  EXPECT_EQ(DescribeFailure(mesh.Get()), "SketchUpMesh::GetPolygons: room for 11 values, 12 needed");
  // No failed call wrote into either array.
  EXPECT_EQ(counts, std::vector<std::int32_t>(3, -7));
  EXPECT_EQ(corners, std::vector<std::int32_t>(12, -7));
  EXPECT_EQ(mesh->GetCornerCount(nullptr), E_POINTER);
}

TEST_F(ModelObjects, AFaceWithoutNormalsOrCoordinatesGetsItsPlaneNormalAndZeroCoordinates) {
  // The edges from the first point are (0,3,0) and (3,0,0). Their cross product is (0,0,-9), which
  // normalises to (0,0,-1).
  ComPtr<SketchUpFace> face = FaceOf(top_.Get(), 1);  // (0,0,5) (0,3,5) (3,0,5): clockwise seen from above
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
  ComPtr<SketchUpVector> normal;
  // Every point of the face answers the one plane normal, so point 3 answers the same as point 1.
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetNormal, 3, normal.Receive());
  EXPECT_EQ(ValuesOf(normal.Get()), (Xyz{0, 0, -1}));
  ComPtr<SketchUpPoint> uvq;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQ, 1, uvq.Receive());
  // Without UVQs, u and v are 0 and q is 1.
  EXPECT_EQ(ValuesOf(uvq.Get()), (Xyz{0, 0, 1}));
}

TEST_F(ModelObjects, AMaterialIsOneObjectWhereverItIsReached) {
  ComPtr<SketchUpFace> first = FaceOf(top_.Get(), 0);
  ComPtr<SketchUpFace> second = FaceOf(top_.Get(), 1);
  ComPtr<SketchUpMaterial> a, b, c, back;
  TAVRIN_COM_RAISING(first.Get(), SketchUpFace, GetFrontMaterial, a.Receive());
  TAVRIN_COM_RAISING(second.Get(), SketchUpFace, GetFrontMaterial, b.Receive());
  TAVRIN_COM_RAISING(QueryRaw<SketchUpElement>(GroupOf(top_.Get(), 0).Get()).Get(), SketchUpElement, GetMaterial,
                     c.Receive());
  ASSERT_TRUE(a);
  // Both faces and the group reach Brick as one object, so the pointers are equal.
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_EQ(a.Get(), c.Get());
  // The material's IUnknown is its own pointer.
  EXPECT_EQ(QueryRaw<IUnknown>(a.Get()).Get(), static_cast<IUnknown*>(a.Get()));
  TAVRIN_COM_RAISING(first.Get(), SketchUpFace, GetBackMaterial, back.Receive());
  // The empty-named back material is a separate object from Brick.
  EXPECT_NE(a.Get(), back.Get());
  EXPECT_EQ(MaterialName(back.Get()), u"");

  // A face without a back material answers null, not a failure.
  ComPtr<SketchUpMaterial> none;
  // Face 1 gives no "back", so the call succeeds and writes null.
  TAVRIN_COM_RAISING(second.Get(), SketchUpFace, GetBackMaterial, none.Receive());
  EXPECT_FALSE(none);
}

TEST_F(ModelObjects, EveryInterfaceOfAnObjectAnswersOneIdentity) {
  ComPtr<SketchUpFace> face = FaceOf(top_.Get(), 0);
  ComPtr<SketchUpElement> element = QueryRaw<SketchUpElement>(face.Get());
  ASSERT_TRUE(element);
  // The element interface sits at a different address from the face interface, yet both answer the
  // same IUnknown.
  EXPECT_NE(static_cast<void*>(element.Get()), static_cast<void*>(face.Get()));
  EXPECT_EQ(QueryRaw<IUnknown>(face.Get()).Get(), QueryRaw<IUnknown>(element.Get()).Get());
  EXPECT_EQ(QueryRaw<IUnknown>(face.Get()).Get(), static_cast<IUnknown*>(face.Get())) << "the typed item is canonical";

  ComPtr<SketchUpComponentInstance> instance = InstanceOf(top_.Get(), 0);
  // An instance answers SketchUpEntities, the contents of its definition, as part of the same
  // object.
  ComPtr<SketchUpEntities> contents = QueryRaw<SketchUpEntities>(instance.Get());
  ASSERT_TRUE(contents);
  EXPECT_EQ(QueryRaw<IUnknown>(contents.Get()).Get(), QueryRaw<IUnknown>(instance.Get()).Get());
  // An instance does not answer the mesh interface.
  EXPECT_FALSE(QueryRaw<SketchUpMesh>(instance.Get()));
}

TEST_F(ModelObjects, MaterialsAnswerTheirColourOpacityAndTexture) {
  struct Expected {
    std::int32_t hasColor;
    std::uint32_t color;
    double opacity;
    std::int32_t usesOpacity;
  };
  // Colours are packed with red in the low byte. For example, [255,128,0] gives 0x0080FF and
  // [10,20,30] gives 0x1E140A. The empty-named material has no colour and answers 0xFFFFFF.
  // Opacity defaults to 1.0.
  const Expected expected[] = {{1, 0x0080FFu, 1.0, 0}, {0, 0xFFFFFFu, 0.25, 1}, {1, 0x1E140Au, 0.5, 0}};
  ComPtr<SketchUpFace> first = FaceOf(top_.Get(), 0);
  ComPtr<SketchUpMaterial> materials[3];
  TAVRIN_COM_RAISING(first.Get(), SketchUpFace, GetFrontMaterial, materials[0].Receive());
  TAVRIN_COM_RAISING(first.Get(), SketchUpFace, GetBackMaterial, materials[1].Receive());
  // The Left instance's material is Glass.
  TAVRIN_COM_RAISING(QueryRaw<SketchUpElement>(InstanceOf(top_.Get(), 0).Get()).Get(), SketchUpElement, GetMaterial,
                     materials[2].Receive());
  for (int i = 0; i < 3; ++i) {
    std::int32_t hasColor = -1, hasTexture = -1, usesOpacity = -1;
    std::uint32_t color = 0;
    double opacity = -1;
    SketchUpMaterial* m = materials[i].Get();
    TAVRIN_COM_RAISING(m, SketchUpMaterial, HasColor, &hasColor);
    TAVRIN_COM_RAISING(m, SketchUpMaterial, HasTexture, &hasTexture);
    TAVRIN_COM_RAISING(m, SketchUpMaterial, GetColor, &color);
    TAVRIN_COM_RAISING(m, SketchUpMaterial, GetOpacity, &opacity);
    TAVRIN_COM_RAISING(m, SketchUpMaterial, UsesOpacity, &usesOpacity);
    EXPECT_EQ(hasColor, expected[i].hasColor) << i;
    EXPECT_EQ(hasTexture, 0) << i;
    EXPECT_EQ(color, expected[i].color) << i;
    EXPECT_EQ(opacity, expected[i].opacity) << i;
    EXPECT_EQ(usesOpacity, expected[i].usesOpacity) << i;
  }
}

TEST_F(ModelObjects, InstancesShareTheirDefinitionsContents) {
  ComPtr<SketchUpFace> left = FaceOf(EntitiesOf(InstanceOf(top_.Get(), 0).Get()).Get(), 0);
  ComPtr<SketchUpFace> right = FaceOf(EntitiesOf(InstanceOf(top_.Get(), 1).Get()).Get(), 0);
  ComPtr<SketchUpMaterial> a, b;
  TAVRIN_COM_RAISING(left.Get(), SketchUpFace, GetFrontMaterial, a.Receive());
  TAVRIN_COM_RAISING(right.Get(), SketchUpFace, GetFrontMaterial, b.Receive());
  EXPECT_EQ(MaterialName(a.Get()), u"Glass");
  // Both instances hand out the same material object, because their faces are the definition's
  // single face.
  EXPECT_EQ(a.Get(), b.Get());

  // The texture writer treats both as the one face of the definition.
  ComPtr<IUnknown> object;
  TAVRIN_COM_RAISING(ComponentApplication(), SketchUpDocumentCore, GetTextureWriter, object.Receive());
  ComPtr<SketchUpTextureWriterEx> writer = QueryRaw<SketchUpTextureWriterEx>(object.Get());
  std::int32_t index = -1;
  TAVRIN_COM_RAISING(writer.Get(), SketchUpTextureWriter, LoadFace, left.Get(), 1, &index);
  EXPECT_EQ(index, 0) << "Glass has no texture";
}

TEST_F(ModelObjects, TransformsComeColumnByColumn) {
  double matrix[16] = {};
  ComPtr<SketchUpTransform> transform;
  TAVRIN_COM_RAISING(GroupOf(top_.Get(), 0).Get(), SketchUpGroup, GetTransform, transform.Receive());
  TAVRIN_COM_RAISING(transform.Get(), SketchUpTransform, GetMatrix, matrix);
  // Matrices are column by column, so the translation (7,8,9) sits in elements 12 to 14.
  EXPECT_EQ(matrix[12], 7);
  EXPECT_EQ(matrix[13], 8);
  EXPECT_EQ(matrix[14], 9);

  // Scale 2, then 90 degrees about z, then (1, 2, 3): (1, 0, 0) goes to (1, 4, 3).
  TAVRIN_COM_RAISING(InstanceOf(top_.Get(), 0).Get(), SketchUpComponentInstance, GetTransform, transform.Receive());
  TAVRIN_COM_RAISING(transform.Get(), SketchUpTransform, GetMatrix, matrix);
  // In column order: x goes to (0,2,0), y to (-2,0,0), z to (0,0,2), with translation (1,2,3).
  const double expected[16] = {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  // A near comparison is used because a rotation of 90 degrees through cosine and sine leaves tiny
  // non-zero values where zeros belong.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(matrix[i], expected[i], 1e-12) << i;

  // The second instance has no transform, so it answers the identity.
  TAVRIN_COM_RAISING(InstanceOf(top_.Get(), 1).Get(), SketchUpComponentInstance, GetTransform, transform.Receive());
  TAVRIN_COM_RAISING(transform.Get(), SketchUpTransform, GetMatrix, matrix);
  const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(matrix[i], identity[i]) << i;
}

TEST(ModelCameras, TheCurrentViewAndThePagesAnswerTheirCameras) {
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document = MustOpen(folder, R"({
    "camera": {"position": [1,2,3], "target": [4,5,6], "up": [0,1,0], "distance_point": [7,8,9], "fov": 50},
    "pages": [{"name": "Front", "camera": {"position": [0,-9,1]}}, {"name": "", "camera": {"fov": 20}}]
  })");
  ASSERT_TRUE(document);
  ComPtr<SketchUpCamera> camera;
  TAVRIN_COM_RAISING(document.Get(), SketchUpDocument, GetCamera, camera.Receive());
  ComPtr<SketchUpPoint> point;
  ComPtr<SketchUpVector> up;
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetPosition, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{1, 2, 3}));
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetTarget, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{4, 5, 6}));
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetDistancePoint, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{7, 8, 9}));
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetUp, up.Receive());
  EXPECT_EQ(ValuesOf(up.Get()), (Xyz{0, 1, 0}));
  double fov = 0;
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetFieldOfView, &fov);
  // Each camera field comes back exactly as the description gives it.
  EXPECT_EQ(fov, 50);

  ComPtr<SketchUpPages> pages;
  TAVRIN_COM_RAISING(document.Get(), SketchUpDocument, GetPages, pages.Receive());
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(pages.Get(), SketchUpPages, GetCount, &count);
  ASSERT_EQ(count, 2);
  // The second page's empty name comes back as an empty string, not as a failure.
  const std::u16string names[] = {u"Front", u""};
  for (std::int32_t i = 0; i < count; ++i) {
    ComPtr<SketchUpPage> page;
    TAVRIN_COM_RAISING(pages.Get(), SketchUpPages, GetItem, i, page.Receive());
    BstrHolder name;
    TAVRIN_COM_RAISING(page.Get(), SketchUpPage, GetName, name.Receive());
    EXPECT_EQ(TextOf(name.Get()), names[i]);
  }
  ComPtr<SketchUpPage> second;
  TAVRIN_COM_RAISING(pages.Get(), SketchUpPages, GetItem, 1, second.Receive());
  TAVRIN_COM_RAISING(second.Get(), SketchUpPage, GetCamera, camera.Receive());
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetFieldOfView, &fov);
  EXPECT_EQ(fov, 20);
  TAVRIN_COM_RAISING(camera.Get(), SketchUpCamera, GetDistancePoint, point.Receive());
  EXPECT_EQ(ValuesOf(point.Get()), (Xyz{0, 0, 0})) << "the distance point defaults to the target";
  ComPtr<SketchUpPage> none;
  // Pages are 0-based, so 2 is past the two pages and the call is refused.
  EXPECT_EQ(pages->GetItem(2, none.Receive()), E_INVALIDARG);
}

// Each container hands out its own instances, also when the groups before them hold instances too.
TEST(ModelInstances, EveryContainerAnswersItsOwnInstances) {
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document = MustOpen(folder, R"({
    "definitions": [
      {"name": "Leaf"},
      {"name": "Branch", "entities": {
        "groups": [{"name": "G", "entities": {"instances": [{"name": "in branch group", "definition": "Leaf"}]}}],
        "instances": [{"name": "in branch", "definition": "Leaf"}]}}],
    "entities": {
      "groups": [{"name": "G", "entities": {
        "groups": [{"name": "H", "entities": {"instances": [{"name": "in inner group", "definition": "Leaf"}]}}],
        "instances": [{"name": "in group", "definition": "Leaf"}]}}],
      "instances": [{"name": "top", "definition": "Branch"}, {"name": "top 2", "definition": "Leaf"}]}})");
  ASSERT_TRUE(document);
  // Lists the names of the instances held directly in one container.
  const auto names = [](SketchUpEntities* entities) {
    std::vector<std::u16string> result;
    for (std::int32_t i = 0; i < CountOf(entities, ItemKind::kInstances); ++i) {
      BstrHolder name;
      TAVRIN_COM_RAISING(InstanceOf(entities, i).Get(), SketchUpComponentInstance, GetName, name.Receive());
      result.push_back(TextOf(name.Get()));
    }
    return result;
  };
  // Gives the contents of a container's first group.
  const auto contents = [](SketchUpEntities* entities) {
    ComPtr<IUnknown> object;
    TAVRIN_COM_RAISING(GroupOf(entities, 0).Get(), SketchUpGroup, GetEntities, object.Receive());
    return EntitiesOf(object.Get());
  };
  ComPtr<SketchUpEntities> top = EntitiesOf(document.Get());
  // The top level answers only its own two instances, not those inside its groups.
  EXPECT_EQ(names(top.Get()), (std::vector<std::u16string>{u"top", u"top 2"}));
  ComPtr<SketchUpEntities> group = contents(top.Get());
  EXPECT_EQ(names(group.Get()), std::vector<std::u16string>{u"in group"});
  EXPECT_EQ(names(contents(group.Get()).Get()), std::vector<std::u16string>{u"in inner group"});
  // The Branch instance answers its definition's contents, which have their own instances and
  // group.
  ComPtr<SketchUpEntities> branch = EntitiesOf(InstanceOf(top.Get(), 0).Get());
  EXPECT_EQ(names(branch.Get()), std::vector<std::u16string>{u"in branch"});
  EXPECT_EQ(names(contents(branch.Get()).Get()), std::vector<std::u16string>{u"in branch group"});
}

// The first face's values land in empty pools and the second's after them: both must read back
// alike, whole-number corners written as decimals included, with q added where only u and v are
// given, on any point.
TEST(ModelMeshes, TheFirstAndALaterFaceReadBackAlike) {
  // Corners written as -2.0 and 3e0 must come back as the integers -2 and 3. Back UVQs with only u
  // and v must get q = 1.
  const std::string face = R"({"points": [[0,0,0],[2,0,0],[2,2,0],[0,2,0],[1,3,0]],
       "normals": [[0,0,1],[0,1,0],[1,0,0],[0,0,-1],[0,-1,0]],
       "front_uvq": [[0,0],[1,0,2],[1,1],[0,1,3],[0.5,1.5]],
       "back_uvq": [[9,8],[7,6],[5,4],[3,2],[1,0]],
       "polygons": [[1,-2.0,3,4], [4,3e0,5], [1,2,3,5,4]]})";
  ScratchFolder folder;
  // The same face twice: the first fills empty pools and the second is stored after it.
  ComPtr<SketchUpDocument> document = MustOpen(folder, R"({"entities": {"faces": [)" + face + "," + face + "]}}");
  ASSERT_TRUE(document);
  const std::vector<Xyz> points = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 3, 0}};
  const std::vector<Xyz> normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}};
  const std::vector<Xyz> front = {{0, 0, 1}, {1, 0, 2}, {1, 1, 1}, {0, 1, 3}, {0.5, 1.5, 1}};
  const std::vector<Xyz> back = {{9, 8, 1}, {7, 6, 1}, {5, 4, 1}, {3, 2, 1}, {1, 0, 1}};
  const std::vector<std::vector<std::int32_t>> polygons = {{1, -2, 3, 4}, {4, 3, 5}, {1, 2, 3, 5, 4}};
  ComPtr<SketchUpEntities> top = EntitiesOf(document.Get());
  for (std::int32_t f = 0; f < 2; ++f) {
    SCOPED_TRACE("face " + std::to_string(f));
    ComPtr<SketchUpMesh> mesh;
    TAVRIN_COM_RAISING(FaceOf(top.Get(), f).Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
    for (std::int32_t i = 1; i <= 5; ++i) {
      const auto at = static_cast<std::size_t>(i - 1);
      ComPtr<SketchUpPoint> point;
      ComPtr<SketchUpVector> normal;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, i, point.Receive());
      EXPECT_EQ(ValuesOf(point.Get()), points[at]) << "point " << i;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetNormal, i, normal.Receive());
      EXPECT_EQ(ValuesOf(normal.Get()), normals[at]) << "normal " << i;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQ, i, point.Receive());
      EXPECT_EQ(ValuesOf(point.Get()), front[at]) << "front " << i;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetBackUVQ, i, point.Receive());
      EXPECT_EQ(ValuesOf(point.Get()), back[at]) << "back " << i;
    }
    std::int32_t count = 0;
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygonCount, &count);
    ASSERT_EQ(count, 3);
    for (std::int32_t p = 1; p <= count; ++p) {
      EXPECT_EQ(CornersOf(mesh.Get(), p), polygons[static_cast<std::size_t>(p - 1)]) << "polygon " << p;
    }
  }
}

TEST(ModelObjectsLifetime, ObjectsOutliveTheDocumentThatHandedThemOut) {
  ScratchFolder folder;
  ComPtr<SketchUpMaterial> material;
  ComPtr<SketchUpMesh> mesh;
  {
    ComPtr<SketchUpDocument> document =
        MustOpen(folder, R"({"materials": [{"name": "Kept"}], "entities": {"faces": [
          {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]], "front": "Kept"}]}})");
    ASSERT_TRUE(document);
    ComPtr<SketchUpFace> face = FaceOf(EntitiesOf(document.Get()).Get(), 0);
    TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetFrontMaterial, material.Receive());
    TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
  }
  // The material still answers its name once the document is gone.
  EXPECT_EQ(MaterialName(material.Get()), u"Kept");
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &count);
  EXPECT_EQ(count, 3);
}

TEST(ModelObjectsLifetime, HeldObjectsKeepTheirOwnValuesAndReleasedOnesMakeRoomForNewOnes) {
  // A face of 3000 points: a point object held for each at once takes several chunks of the
  // objects' memory.
  constexpr int kPoints = 3000;
  std::string points, polygons;
  for (int i = 0; i < kPoints; ++i) {
    // Point i is (i, i % 2, 0). For example, point 3 (i = 2) is (2,0,0) and point 4 is (3,1,0).
    points.append(i > 0 ? ",[" : "[").append(std::to_string(i)).append(i % 2 == 0 ? ",0,0]" : ",1,0]");
    // Every third point starts a triangle, so the face has 1000 triangles: [1,2,3], [4,5,6] and so
    // on.
    if (i % 3 == 0) {
      polygons.append(i > 0 ? ",[" : "[").append(std::to_string(i + 1)).append(",");
      polygons.append(std::to_string(i + 2)).append(",").append(std::to_string(i + 3)).append("]");
    }
  }
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document =
      MustOpen(folder, R"({"entities": {"faces": [{"points": [)" + points + R"(], "polygons": [)" + polygons + "]}]}}");
  ASSERT_TRUE(document);
  ComPtr<SketchUpFace> face = FaceOf(EntitiesOf(document.Get()).Get(), 0);
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());

  std::vector<ComPtr<SketchUpPoint>> held(kPoints);
  std::set<const void*> addresses;
  for (int i = 0; i < kPoints; ++i) {
    // Holding all 3000 point objects at once keeps each one alive.
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, i + 1, held[static_cast<std::size_t>(i)].Receive());
    addresses.insert(held[static_cast<std::size_t>(i)].Get());
  }
  // Each GetPoint call hands out an object of its own, so all 3000 addresses differ.
  EXPECT_EQ(addresses.size(), static_cast<std::size_t>(kPoints));
  for (int i = 0; i < kPoints; ++i) {
    ASSERT_EQ(ValuesOf(held[static_cast<std::size_t>(i)].Get()), (Xyz{static_cast<double>(i), static_cast<double>(i % 2), 0}))
        << "point " << i + 1;
  }

  // Releasing every held point frees their places for the new objects below.
  held.clear();
  for (int i = 0; i < 10; ++i) {
    ComPtr<SketchUpPoint> again;
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, i + 1, again.Receive());
    // Under the address sanitizer every object is the global new's, which keeps released memory
    // away from new objects for a while.
    if (!Platform::kAddressSanitizer) {
      EXPECT_EQ(addresses.count(again.Get()), 1u) << "a new point object takes a released one's place";
    }
    // A new object in a reused place still answers its own point's values.
    EXPECT_EQ(ValuesOf(again.Get()), (Xyz{static_cast<double>(i), static_cast<double>(i % 2), 0}));
  }
}

}  // namespace
}  // namespace Tavrin::Testing
