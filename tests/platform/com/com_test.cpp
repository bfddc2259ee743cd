/*
 * Tests the COM-style layer: how BSTR strings are laid out, the interface IIDs, the virtual-table
 * slot of each interface operation, and the call helpers that turn a failing HRESULT into a
 * ComponentCallError. FakeMesh plays a component object that implements both SketchUpMesh and
 * ComponentErrorInfo. It counts references, so each test can check that every query, error lookup
 * and ComPtr gave back what it took. The slot tests decode member-function pointers in the Itanium
 * C++ ABI form and the placeholder test calls through the raw table, so both depend on that ABI.
 */
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/com/component_call.h"

namespace Tavrin::Platform::Com {
namespace {

// The 4-byte prefix counts bytes, not characters: "Ziegel" is 6 UTF-16 units, so the prefix holds
// 12 while SysStringLen reports 6, and the unit after the text, text[6], is a terminator.
TEST(Bstr, HoldsItsLengthInBytesBeforeTheTextAndAZeroAfterIt) {
  BSTR text = SysAllocString(u"Ziegel");
  ASSERT_NE(text, nullptr);
  std::uint32_t bytes = 0;
  // The prefix sits just before the pointer that SysAllocString returns, so it is read from 4
  // bytes below it.
  std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - 4, 4);
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(SysStringLen(text), 6u);
  EXPECT_EQ(std::u16string(text), u"Ziegel");
  EXPECT_EQ(text[6], u'\0');
  SysFreeString(text);
}

// The length comes from the stored prefix, not from scanning for a terminator, so an embedded zero
// still counts and all 3 units survive.
TEST(Bstr, CountsZerosInsideTheTextAndReadsNullAsEmpty) {
  const char16_t withZero[] = {u'a', u'\0', u'b'};
  BstrHolder text(SysAllocStringLen(withZero, 3));
  EXPECT_EQ(text.Length(), 3u);
  EXPECT_EQ(std::u16string(text.Get(), 3), std::u16string(withZero, 3));

  // A null BSTR reads as length 0, allocating from null yields null, and freeing null must simply
  // return; an empty string, by contrast, allocates a real non-null BSTR of length 0.
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  SysFreeString(nullptr);
  BstrHolder empty(SysAllocString(u""));
  ASSERT_NE(empty.Get(), nullptr);
  EXPECT_EQ(empty.Length(), 0u);
}

TEST(Guid, ParsesTheTextFormIntoItsFields) {
  constexpr GUID expected{0x06e0c968, 0x19b6, 0x4973, {0x98, 0xcf, 0xe0, 0x56, 0xe6, 0xd1, 0x57, 0xaa}};
  // The static_asserts run at compile time, so GUID equality and the kIid constants must be
  // constexpr.
  static_assert(SketchUpDocumentCore::kIid == expected);
  static_assert(IUnknown::kIid == GUID{0, 0, 0, {0xc0, 0, 0, 0, 0, 0, 0, 0x46}});
  // The extended texture writer needs its own IID, or a query for it could be answered with the
  // plain writer.
  EXPECT_FALSE(SketchUpTextureWriter::kIid == SketchUpTextureWriterEx::kIid);
}

TEST(Guid, EveryInterfaceHasItsOwnIid) {
  const std::vector<GUID> iids = {
      IUnknown::kIid, SketchUpDocumentCore::kIid, SketchUpApplication::kIid, SketchUpDocument::kIid,
      SketchUpEntities::kIid, SketchUpElement::kIid, SketchUpFace::kIid, SketchUpMesh::kIid, SketchUpPoint::kIid,
      SketchUpVector::kIid, SketchUpMaterial::kIid, SketchUpTransform::kIid, SketchUpComponentInstance::kIid,
      SketchUpGroup::kIid, SketchUpCamera::kIid, SketchUpPages::kIid, SketchUpPage::kIid, SketchUpTextureWriter::kIid,
      SketchUpTextureWriterEx::kIid, SketchUpTextureWriterArg::kIid, ComponentErrorInfo::kIid};
  // Each pair is compared once, k starting after i; with 21 IIDs that is 210 checks, and the two
  // indices in the message name the colliding pair.
  for (std::size_t i = 0; i < iids.size(); ++i) {
    for (std::size_t k = i + 1; k < iids.size(); ++k) EXPECT_FALSE(iids[i] == iids[k]) << i << " and " << k;
  }
}

// The slot of a virtual operation, read from its member-function pointer (Itanium C++ ABI: the
// pointer field holds 1 + the byte offset in the virtual table).
template <class Function>
std::ptrdiff_t SlotOf(Function function) {
  static_assert(sizeof(Function) == 2 * sizeof(std::ptrdiff_t));
  std::ptrdiff_t fields[2];
  std::memcpy(fields, &function, sizeof fields);
  // Example on a 64-bit target: slot 9 sits at byte offset 72, the pointer field holds 73, and (73
  // - 1) / 8 gives 9 again.
  return (fields[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// One row per operation; name labels a failing row, since the check loop cannot tell rows apart
// otherwise.
struct SlotCase {
  const char* name;
  std::ptrdiff_t actual;
  std::ptrdiff_t expected;
};

// Slot numbers must match the component's real table. Numbers skipped here, such as 13 in
// SketchUpMesh, are placeholder slots that the next tests reach. Collection, element, material and
// page operations start at 3, right after IUnknown's three.
TEST(InterfaceSlots, EveryOperationSitsInItsSlot) {
  const SlotCase cases[] = {
      {"IUnknown::QueryInterface", SlotOf(&IUnknown::QueryInterface), 0},
      {"IUnknown::AddRef", SlotOf(&IUnknown::AddRef), 1},
      {"IUnknown::Release", SlotOf(&IUnknown::Release), 2},
      {"SketchUpDocumentCore::GetTextureWriter", SlotOf(&SketchUpDocumentCore::GetTextureWriter), 9},
      {"SketchUpApplication::OpenDocument", SlotOf(&SketchUpApplication::OpenDocument), 3},
      {"SketchUpDocument::GetCamera", SlotOf(&SketchUpDocument::GetCamera), 10},
      {"SketchUpDocument::GetPages", SlotOf(&SketchUpDocument::GetPages), 11},
      {"SketchUpEntities::GetFaces", SlotOf(&SketchUpEntities::GetFaces), 5},
      {"SketchUpEntities::GetComponentInstances", SlotOf(&SketchUpEntities::GetComponentInstances), 11},
      {"SketchUpEntities::GetGroups", SlotOf(&SketchUpEntities::GetGroups), 15},
      {"SketchUpCollection::GetCount", SlotOf(&SketchUpCollection::GetCount), 3},
      {"SketchUpCollection::GetItem", SlotOf(&SketchUpCollection::GetItem), 4},
      {"SketchUpElement::IsVisible", SlotOf(&SketchUpElement::IsVisible), 3},
      {"SketchUpElement::HasMaterial", SlotOf(&SketchUpElement::HasMaterial), 5},
      {"SketchUpElement::GetMaterial", SlotOf(&SketchUpElement::GetMaterial), 6},
      {"SketchUpFace::GetMesh", SlotOf(&SketchUpFace::GetMesh), 11},
      {"SketchUpFace::GetBackMaterial", SlotOf(&SketchUpFace::GetBackMaterial), 12},
      {"SketchUpFace::GetFrontMaterial", SlotOf(&SketchUpFace::GetFrontMaterial), 13},
      {"SketchUpFace::GetUVHelper", SlotOf(&SketchUpFace::GetUVHelper), 16},
      {"SketchUpFace::GetMeshWithUVHelper", SlotOf(&SketchUpFace::GetMeshWithUVHelper), 17},
      {"SketchUpMesh::GetPolygonCount", SlotOf(&SketchUpMesh::GetPolygonCount), 3},
      {"SketchUpMesh::GetPointCount", SlotOf(&SketchUpMesh::GetPointCount), 4},
      {"SketchUpMesh::GetPoint", SlotOf(&SketchUpMesh::GetPoint), 10},
      {"SketchUpMesh::GetPolygonPointCount", SlotOf(&SketchUpMesh::GetPolygonPointCount), 11},
      {"SketchUpMesh::GetPolygonPointIndex", SlotOf(&SketchUpMesh::GetPolygonPointIndex), 12},
      {"SketchUpMesh::GetFrontUVQ", SlotOf(&SketchUpMesh::GetFrontUVQ), 14},
      {"SketchUpMesh::GetBackUVQ", SlotOf(&SketchUpMesh::GetBackUVQ), 15},
      {"SketchUpMesh::GetNormal", SlotOf(&SketchUpMesh::GetNormal), 16},
      {"SketchUpMesh::GetPoints", SlotOf(&SketchUpMesh::GetPoints), 17},
      {"SketchUpMesh::GetNormals", SlotOf(&SketchUpMesh::GetNormals), 18},
      {"SketchUpMesh::GetFrontUVQs", SlotOf(&SketchUpMesh::GetFrontUVQs), 19},
      {"SketchUpMesh::GetBackUVQs", SlotOf(&SketchUpMesh::GetBackUVQs), 20},
      {"SketchUpMesh::GetCornerCount", SlotOf(&SketchUpMesh::GetCornerCount), 21},
      {"SketchUpMesh::GetPolygons", SlotOf(&SketchUpMesh::GetPolygons), 22},
      {"SketchUpPoint::GetX", SlotOf(&SketchUpPoint::GetX), 4},
      {"SketchUpPoint::GetY", SlotOf(&SketchUpPoint::GetY), 5},
      {"SketchUpPoint::GetZ", SlotOf(&SketchUpPoint::GetZ), 6},
      {"SketchUpVector::GetX", SlotOf(&SketchUpVector::GetX), 4},
      {"SketchUpVector::GetY", SlotOf(&SketchUpVector::GetY), 5},
      {"SketchUpVector::GetZ", SlotOf(&SketchUpVector::GetZ), 6},
      {"SketchUpMaterial::GetName", SlotOf(&SketchUpMaterial::GetName), 3},
      {"SketchUpMaterial::HasColor", SlotOf(&SketchUpMaterial::HasColor), 4},
      {"SketchUpMaterial::HasTexture", SlotOf(&SketchUpMaterial::HasTexture), 5},
      {"SketchUpMaterial::GetColor", SlotOf(&SketchUpMaterial::GetColor), 6},
      {"SketchUpMaterial::GetOpacity", SlotOf(&SketchUpMaterial::GetOpacity), 8},
      {"SketchUpMaterial::UsesOpacity", SlotOf(&SketchUpMaterial::UsesOpacity), 9},
      {"SketchUpTransform::GetMatrix", SlotOf(&SketchUpTransform::GetMatrix), 3},
      {"SketchUpComponentInstance::GetName", SlotOf(&SketchUpComponentInstance::GetName), 3},
      {"SketchUpComponentInstance::GetTransform", SlotOf(&SketchUpComponentInstance::GetTransform), 5},
      {"SketchUpGroup::GetEntities", SlotOf(&SketchUpGroup::GetEntities), 3},
      {"SketchUpGroup::GetTransform", SlotOf(&SketchUpGroup::GetTransform), 4},
      {"SketchUpGroup::GetName", SlotOf(&SketchUpGroup::GetName), 8},
      {"SketchUpCamera::GetPosition", SlotOf(&SketchUpCamera::GetPosition), 8},
      {"SketchUpCamera::GetUp", SlotOf(&SketchUpCamera::GetUp), 10},
      {"SketchUpCamera::GetDistancePoint", SlotOf(&SketchUpCamera::GetDistancePoint), 11},
      {"SketchUpCamera::GetTarget", SlotOf(&SketchUpCamera::GetTarget), 12},
      {"SketchUpCamera::GetFieldOfView", SlotOf(&SketchUpCamera::GetFieldOfView), 16},
      {"SketchUpPages::GetCount", SlotOf(&SketchUpPages::GetCount), 3},
      {"SketchUpPages::GetItem", SlotOf(&SketchUpPages::GetItem), 4},
      {"SketchUpPage::GetName", SlotOf(&SketchUpPage::GetName), 3},
      {"SketchUpPage::GetCamera", SlotOf(&SketchUpPage::GetCamera), 4},
      {"SketchUpTextureWriter::LoadFace", SlotOf(&SketchUpTextureWriter::LoadFace), 3},
      {"SketchUpTextureWriter::LoadGroup", SlotOf(&SketchUpTextureWriter::LoadGroup), 5},
      {"SketchUpTextureWriter::GetFaceTextureIndex", SlotOf(&SketchUpTextureWriter::GetFaceTextureIndex), 7},
      {"SketchUpTextureWriter::GetGroupTextureIndex", SlotOf(&SketchUpTextureWriter::GetGroupTextureIndex), 8},
      {"SketchUpTextureWriter::GetTextureFileName", SlotOf(&SketchUpTextureWriter::GetTextureFileName), 10},
      {"SketchUpTextureWriter::WriteAllTextures", SlotOf(&SketchUpTextureWriter::WriteAllTextures), 11},
      {"SketchUpTextureWriterEx::LoadComponentInstance", SlotOf(&SketchUpTextureWriterEx::LoadComponentInstance), 17},
      {"SketchUpTextureWriterEx::GetComponentInstanceTextureIndex",
       SlotOf(&SketchUpTextureWriterEx::GetComponentInstanceTextureIndex), 19},
      {"ComponentErrorInfo::GetDescription", SlotOf(&ComponentErrorInfo::GetDescription), 3},
  };
  // EXPECT rather than ASSERT, so one run reports every misplaced operation.
  for (const SlotCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// A minimal object of one interface, counting its references and describing its failures.
class FakeMesh final : public SketchUpMesh, public ComponentErrorInfo {
 public:
  // Returned by every mesh operation, so a test can make any call fail.
  HRESULT status = S_OK;
  // A non-empty description is what makes the ComponentErrorInfo query succeed; GetDescription
  // returns this text.
  std::u16string description;
  // Starts at 1 for the test's own reference; tests expect 1 again at the end, which shows every
  // AddRef from a query was matched by a Release.
  int references = 1;
  // Makes the IUnknown query fail, to drive IsSameObject into its error path.
  bool refuseIdentity = false;

  // *object is cleared first, so a refused query leaves null behind. IUnknown and SketchUpMesh
  // both map to the SketchUpMesh base, so the identity pointer is the same whichever base was
  // asked. Only a successful query adds a reference, which the caller must release.
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    *object = nullptr;
    // Checked before the identity mapping below, which would otherwise answer the IUnknown query.
    if (iid == IUnknown::kIid && refuseIdentity) return E_NOINTERFACE;
    if (iid == IUnknown::kIid || iid == SketchUpMesh::kIid) *object = static_cast<SketchUpMesh*>(this);
    if (iid == ComponentErrorInfo::kIid && !description.empty()) *object = static_cast<ComponentErrorInfo*>(this);
    if (*object == nullptr) return E_NOINTERFACE;
    ++references;
    return S_OK;
  }
  std::uint32_t AddRef() override { return static_cast<std::uint32_t>(++references); }
  // Never deletes: the fakes live on the test's stack, and only the count is observed.
  std::uint32_t Release() override { return static_cast<std::uint32_t>(--references); }
  // The count is written even when status is a failure, so the raw-call test can see output
  // despite the error.
  HRESULT GetPolygonCount(std::int32_t* count) override {
    *count = 7;
    return status;
  }
  HRESULT GetPointCount(std::int32_t*) override { return status; }
  HRESULT GetPoint(std::int32_t, SketchUpPoint**) override { return status; }
  HRESULT GetPolygonPointCount(std::int32_t, std::int32_t*) override { return status; }
  HRESULT GetPolygonPointIndex(std::int32_t, std::int32_t, std::int32_t*) override { return status; }
  HRESULT GetFrontUVQ(std::int32_t, SketchUpPoint**) override { return status; }
  HRESULT GetBackUVQ(std::int32_t, SketchUpPoint**) override { return status; }
  HRESULT GetNormal(std::int32_t, SketchUpVector**) override { return status; }
  HRESULT GetPoints(std::int32_t, double*) override { return status; }
  HRESULT GetNormals(std::int32_t, double*) override { return status; }
  HRESULT GetFrontUVQs(std::int32_t, double*) override { return status; }
  HRESULT GetBackUVQs(std::int32_t, double*) override { return status; }
  HRESULT GetCornerCount(std::int32_t*) override { return status; }
  HRESULT GetPolygons(std::int32_t, std::int32_t*, std::int32_t, std::int32_t*) override { return status; }
  // Allocates a fresh BSTR on each call, which the caller must free; it always reports success.
  HRESULT GetDescription(BSTR* text) override {
    *text = SysAllocString(description.c_str());
    return S_OK;
  }
};

TEST(InterfaceSlots, PlaceholdersAnswerNotImplemented) {
  FakeMesh mesh;
  SketchUpMesh* object = &mesh;
  // The placeholder is also reachable by name.
  EXPECT_EQ(object->UnusedSlot5(), E_NOTIMPL);
  // Called by slot number, as a caller that knows only the table would.
  using Slot = HRESULT (*)(SketchUpMesh*);
  // The object's first word is its virtual-table pointer, and the object is passed as the first
  // argument, as the ABI does for this. Index 13 is a placeholder, as the slot table above shows.
  Slot* table = *reinterpret_cast<Slot**>(object);
  EXPECT_EQ(table[13](object), E_NOTIMPL);
}

// On failure the raising call asks the object for ComponentErrorInfo, reads its description,
// releases it, and builds what() as Interface::Operation, the status in 8 hex digits, then the
// text.
TEST(ComponentCall, AFailingStatusRaisesWithTheObjectsDescription) {
  FakeMesh mesh;
  mesh.status = E_INVALIDARG;
  mesh.description = u"polygon 9 is outside 1 to 4";
  std::int32_t count = 0;
  try {
    TAVRIN_COM_RAISING(static_cast<SketchUpMesh*>(&mesh), SketchUpMesh, GetPolygonCount, &count);
    FAIL() << "no error raised";
  } catch (const ComponentCallError& error) {
    EXPECT_EQ(error.Status(), E_INVALIDARG);
    EXPECT_EQ(error.InterfaceName(), "SketchUpMesh");
    EXPECT_EQ(error.Operation(), "GetPolygonCount");
    EXPECT_EQ(error.Text(), "polygon 9 is outside 1 to 4");
    EXPECT_STREQ(error.what(), "SketchUpMesh::GetPolygonCount failed with HRESULT 0x80070057: polygon 9 is outside 1 to 4");
  }
  // The error-info query raised the count to 2; seeing 1 again shows the helper released it before
  // throwing.
  EXPECT_EQ(mesh.references, 1) << "the error information is released";
}

// With a null object, both helpers raise E_POINTER before any call, even the raw one, which
// otherwise only returns the status. The loop runs the raising form first (raw 0), then the raw
// form.
TEST(ComponentCall, ANullObjectRaisesPointerErrorsForRaisingAndRawCalls) {
  SketchUpMesh* none = nullptr;
  std::int32_t count = 0;
  for (int raw = 0; raw < 2; ++raw) {
    try {
      if (raw != 0) {
        TAVRIN_COM_RAW(none, SketchUpMesh, GetPointCount, &count);
      } else {
        TAVRIN_COM_RAISING(none, SketchUpMesh, GetPointCount, &count);
      }
      FAIL() << "no error raised";
    } catch (const ComponentCallError& error) {
      EXPECT_EQ(error.Status(), E_POINTER);
      EXPECT_STREQ(error.what(),
                   "SketchUpMesh::GetPointCount failed with HRESULT 0x80004003: called through a null interface pointer");
    }
  }
  // QueryRaw also raises on null, although an unsupported interface only gives it an empty result.
  EXPECT_THROW(QueryRaw<SketchUpMesh>(nullptr), ComponentCallError);
}

TEST(ComponentCall, RawCallsAndQueriesIgnoreTheStatus) {
  FakeMesh mesh;
  mesh.status = E_FAIL;
  std::int32_t count = 0;
  // The raw call hands back the failing status unchanged, and the output is still written.
  EXPECT_EQ(TAVRIN_COM_RAW(static_cast<SketchUpMesh*>(&mesh), SketchUpMesh, GetPolygonCount, &count), E_FAIL);
  EXPECT_EQ(count, 7);
  EXPECT_FALSE(QueryRaw<SketchUpFace>(static_cast<SketchUpMesh*>(&mesh)));
  {
    // The ComPtr keeps the query's reference, so the count is 2 inside the block and 1 after it
    // ends.
    ComPtr<SketchUpMesh> same = QueryRaw<SketchUpMesh>(static_cast<SketchUpMesh*>(&mesh));
    EXPECT_EQ(same.Get(), &mesh);
    EXPECT_EQ(mesh.references, 2);
  }
  EXPECT_EQ(mesh.references, 1);
}

TEST(ComponentCall, SameObjectComparesIdentitiesAndRaisesOnARefusedQuery) {
  FakeMesh mesh, other;
  IUnknown* meshAsError = static_cast<ComponentErrorInfo*>(&mesh);
  // The error-info base has a different address, but both sides answer IUnknown with the
  // SketchUpMesh base, so they compare equal; two nulls are equal, and null against an object is
  // not.
  EXPECT_TRUE(IsSameObject(static_cast<SketchUpMesh*>(&mesh), meshAsError));
  EXPECT_FALSE(IsSameObject(static_cast<SketchUpMesh*>(&mesh), static_cast<SketchUpMesh*>(&other)));
  EXPECT_FALSE(IsSameObject(static_cast<SketchUpMesh*>(&mesh), nullptr));
  EXPECT_TRUE(IsSameObject(nullptr, nullptr));
  other.refuseIdentity = true;
  // A refused identity query raises with E_NOINTERFACE, naming QueryInterface as the operation.
  try {
    IsSameObject(static_cast<SketchUpMesh*>(&mesh), static_cast<SketchUpMesh*>(&other));
    FAIL() << "no error raised";
  } catch (const ComponentCallError& error) {
    EXPECT_EQ(error.Status(), E_NOINTERFACE);
    EXPECT_EQ(error.Operation(), "QueryInterface");
  }
  // Even though the call threw, the identity reference already taken from mesh was released.
  EXPECT_EQ(mesh.references, 1);
  EXPECT_EQ(other.references, 1);
}

}  // namespace
}  // namespace Tavrin::Platform::Com
