// The description's test section: calls that fail on demand and refused queries.

#include <gtest/gtest.h>

#include <vector>

#include "tests/components/component_fixture.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

// Builds a description of one triangular face whose front material is "M", and puts the given JSON
// text in as the value of its "test" member, so each test states only the hooks it needs.
std::string Model(const std::string& test) {
  return R"({"materials": [{"name": "M"}], "entities": {"faces": [
    {"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]], "front": "M"}]}, "test": )" + test + "}";
}

TEST(TestHooks, ACallFailsAtItsNthCallOnlyWithTheStatusAsked) {
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document =
      MustOpen(folder, Model(R"({"fail": [{"call": "SketchUpMesh::GetPoint", "hresult": "0x8000FFFF", "at": 2}]})"));
  ASSERT_TRUE(document);
  ComPtr<SketchUpMesh> mesh;
  // The mesh comes through a GetMesh call, which is not GetPoint, so it does not count toward
  // GetPoint's numbered calls.
  TAVRIN_COM_RAISING(FaceOf(EntitiesOf(document.Get()).Get(), 0).Get(), SketchUpFace, GetMesh, 7, nullptr,
                     mesh.Receive());
  ComPtr<SketchUpPoint> point;
  // GetPoint's first call is not the one asked for, so it succeeds.
  EXPECT_EQ(mesh->GetPoint(1, point.Receive()), S_OK);
  // The second call to GetPoint is the one named by "at": 2, and it answers exactly the status the
  // hook gives.
  EXPECT_EQ(mesh->GetPoint(1, point.Receive()), static_cast<HRESULT>(0x8000FFFFu));
  EXPECT_FALSE(point) << "a failed call hands out nothing";
  // The third call succeeds again, which shows that the hook fires only at the numbered call and
  // not from that call onward.
  EXPECT_EQ(mesh->GetPoint(3, point.Receive()), S_OK);
  try {
    // Calls four and five go through the raising macro, which would throw ComponentCallError on a
    // failure. The catch turns any such throw into a test failure.
    for (int i = 0; i < 2; ++i) TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, 1, point.Receive());
  } catch (const ComponentCallError& error) {
    ADD_FAILURE() << error.what();
  }
}

TEST(TestHooks, ABulkReadFailsOnDemandAndLeavesTheBufferAlone) {
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document = MustOpen(
      folder, Model(R"({"fail": [{"call": "SketchUpMesh::GetNormals", "hresult": "0x8000FFFF", "at": 1},
                                 {"call": "SketchUpMesh::GetPolygons", "hresult": "0x80070057"}]})"));
  ASSERT_TRUE(document);
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(FaceOf(EntitiesOf(document.Get()).Get(), 0).Get(), SketchUpFace, GetMesh, 7, nullptr,
                     mesh.Receive());
  // Every slot holds -7 beforehand, so any write by the failing read would show up in the
  // comparison on the next line.
  std::vector<double> normals(9, -7.0);
  EXPECT_EQ(mesh->GetNormals(9, normals.data()), static_cast<HRESULT>(0x8000FFFFu));
  EXPECT_EQ(normals, std::vector<double>(9, -7.0));
  EXPECT_EQ(DescribeFailure(mesh.Get()),
            "SketchUpMesh::GetNormals fails with 0x8000FFFF at call 1, as the description's test section asks");
  // "at": 1 was GetNormals' only failing call, so its second call succeeds.
  EXPECT_EQ(mesh->GetNormals(9, normals.data()), S_OK);
  std::int32_t count = 0, corners[3] = {};
  // GetPolygons' hook has no "at", so its very first call fails with the hook's status, which the
  // test expects to equal E_INVALIDARG.
  EXPECT_EQ(mesh->GetPolygons(1, &count, 3, corners), E_INVALIDARG);
  EXPECT_EQ(count, 0);
}

// Without "hresult" the hook answers E_FAIL. Without "at" it fails every call, and the call number
// in the message keeps counting from 1 to 2.
TEST(TestHooks, ACallWithoutANumberFailsEveryTimeAndSaysWhy) {
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document = MustOpen(folder, Model(R"({"fail": [{"call": "SketchUpMaterial::GetName"}]})"));
  ASSERT_TRUE(document);
  ComPtr<SketchUpMaterial> material;
  TAVRIN_COM_RAISING(FaceOf(EntitiesOf(document.Get()).Get(), 0).Get(), SketchUpFace, GetFrontMaterial,
                     material.Receive());
  for (int call = 1; call <= 2; ++call) {
    try {
      MaterialName(material.Get());
      // This line is reached only if MaterialName returned without throwing.
      ADD_FAILURE() << "no error raised";
    } catch (const ComponentCallError& error) {
      EXPECT_EQ(error.Status(), E_FAIL);
      EXPECT_EQ(error.InterfaceName(), "SketchUpMaterial");
      EXPECT_EQ(error.Operation(), "GetName");
      EXPECT_EQ(error.Text(), "SketchUpMaterial::GetName fails with 0x80004005 at call " + std::to_string(call) +
                                  ", as the description's test section asks");
    }
  }
}

TEST(TestHooks, TheOpeningItselfCanFail) {
  ScratchFolder folder;
  // OpenDescription is used here instead of MustOpen because it hands back the status together
  // with a possibly null document.
  const OpenResult opened =
      OpenDescription(folder, Model(R"({"fail": [{"call": "SketchUpApplication::OpenDocument", "hresult": -2147024809}]})"));
  // The hresult is given as a signed decimal here rather than as a hex string. It is expected to
  // arrive as the same status as E_INVALIDARG.
  EXPECT_EQ(opened.status, E_INVALIDARG);
  EXPECT_FALSE(opened.document);
}

TEST(TestHooks, AQueryIsRefusedWithTheStatusAsked) {
  ScratchFolder folder;
  ComPtr<SketchUpDocument> document = MustOpen(folder, Model(R"({"refuse": [
      {"interface": "SketchUpElement", "at": 2},
      {"interface": "SketchUpTextureWriterArg", "hresult": "0x80004005"}]})"));
  ASSERT_TRUE(document);
  ComPtr<SketchUpFace> face = FaceOf(EntitiesOf(document.Get()).Get(), 0);
  void* element = nullptr;
  // The first query of SketchUpElement is not the refused one. The raw reference it hands out is
  // released at once, because no ComPtr owns it.
  ASSERT_EQ(face->QueryInterface(SketchUpElement::kIid, &element), S_OK);
  static_cast<SketchUpElement*>(element)->Release();
  // A refusal with no "hresult" answers E_NOINTERFACE, and it nulls the out pointer.
  EXPECT_EQ(face->QueryInterface(SketchUpElement::kIid, &element), E_NOINTERFACE);
  EXPECT_EQ(element, nullptr);

  ComPtr<IUnknown> writer;
  TAVRIN_COM_RAISING(ComponentApplication(), SketchUpDocumentCore, GetTextureWriter, writer.Receive());
  void* arg = nullptr;
  // SketchUpTextureWriterArg has no "at", so it is refused on its first query with the status
  // given, which the test expects to be E_FAIL.
  EXPECT_EQ(writer->QueryInterface(SketchUpTextureWriterArg::kIid, &arg), E_FAIL);
  EXPECT_EQ(arg, nullptr);
  // Only the named interface is refused; the same object still answers SketchUpTextureWriterEx.
  EXPECT_TRUE(QueryRaw<SketchUpTextureWriterEx>(writer.Get()));
}

TEST(TestHooks, OpeningAnotherDescriptionEndsTheHooks) {
  ScratchFolder folder;
  // The first document is not kept. What matters is that its GetPages hook does not survive the
  // second opening.
  MustOpen(folder, Model(R"({"fail": [{"call": "SketchUpDocument::GetPages"}]})"));
  ComPtr<SketchUpDocument> document = MustOpen(folder, Model("{}"));
  ASSERT_TRUE(document);
  ComPtr<SketchUpPages> pages;
  EXPECT_EQ(document->GetPages(pages.Receive()), S_OK);
}

}  // namespace
}  // namespace Tavrin::Testing
