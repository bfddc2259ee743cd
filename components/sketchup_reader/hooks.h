#pragma once
// Failures on demand for tests, as a description's "test" section asks, and the text of the last
// failure that ComponentErrorInfo reports.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/com.h"

namespace Tavrin::SketchUpReader {

using namespace Tavrin::Platform::Com;

// Every operation the component answers, as "Interface::Operation".
#define TAVRIN_SKETCHUP_READER_OPERATIONS(X)                                                                \
  X(SketchUpDocumentCore, GetTextureWriter)                                                                \
  X(SketchUpApplication, OpenDocument)                                                                     \
  X(SketchUpDocument, GetCamera) X(SketchUpDocument, GetPages)                                             \
  X(SketchUpEntities, GetFaces) X(SketchUpEntities, GetComponentInstances) X(SketchUpEntities, GetGroups)  \
  X(SketchUpCollection, GetCount) X(SketchUpCollection, GetItem)                                           \
  X(SketchUpElement, IsVisible) X(SketchUpElement, HasMaterial) X(SketchUpElement, GetMaterial)            \
  X(SketchUpFace, GetMesh) X(SketchUpFace, GetBackMaterial) X(SketchUpFace, GetFrontMaterial)              \
  X(SketchUpFace, GetUVHelper) X(SketchUpFace, GetMeshWithUVHelper)                                        \
  X(SketchUpMesh, GetPolygonCount) X(SketchUpMesh, GetPointCount) X(SketchUpMesh, GetPoint)                \
  X(SketchUpMesh, GetPolygonPointCount) X(SketchUpMesh, GetPolygonPointIndex) X(SketchUpMesh, GetFrontUVQ) \
  X(SketchUpMesh, GetBackUVQ) X(SketchUpMesh, GetNormal)                                                   \
  X(SketchUpMesh, GetPoints) X(SketchUpMesh, GetNormals) X(SketchUpMesh, GetFrontUVQs)                      \
  X(SketchUpMesh, GetBackUVQs) X(SketchUpMesh, GetCornerCount) X(SketchUpMesh, GetPolygons)                \
  X(SketchUpPoint, GetX) X(SketchUpPoint, GetY) X(SketchUpPoint, GetZ)                                     \
  X(SketchUpVector, GetX) X(SketchUpVector, GetY) X(SketchUpVector, GetZ)                                  \
  X(SketchUpMaterial, GetName) X(SketchUpMaterial, HasColor) X(SketchUpMaterial, HasTexture)               \
  X(SketchUpMaterial, GetColor) X(SketchUpMaterial, GetOpacity) X(SketchUpMaterial, UsesOpacity)           \
  X(SketchUpTransform, GetMatrix)                                                                          \
  X(SketchUpComponentInstance, GetName) X(SketchUpComponentInstance, GetTransform)                         \
  X(SketchUpGroup, GetEntities) X(SketchUpGroup, GetTransform) X(SketchUpGroup, GetName)                   \
  X(SketchUpCamera, GetPosition) X(SketchUpCamera, GetUp) X(SketchUpCamera, GetDistancePoint)              \
  X(SketchUpCamera, GetTarget) X(SketchUpCamera, GetFieldOfView)                                           \
  X(SketchUpPages, GetCount) X(SketchUpPages, GetItem)                                                     \
  X(SketchUpPage, GetName) X(SketchUpPage, GetCamera)                                                      \
  X(SketchUpTextureWriter, LoadFace) X(SketchUpTextureWriter, LoadGroup)                                   \
  X(SketchUpTextureWriter, GetFaceTextureIndex) X(SketchUpTextureWriter, GetGroupTextureIndex)             \
  X(SketchUpTextureWriter, GetTextureFileName) X(SketchUpTextureWriter, WriteAllTextures)                  \
  X(SketchUpTextureWriterEx, LoadComponentInstance)                                                        \
  X(SketchUpTextureWriterEx, GetComponentInstanceTextureIndex)

enum class Operation : std::uint16_t {
#define TAVRIN_OPERATION_ENUM(Interface, Name) Interface##_##Name,
  TAVRIN_SKETCHUP_READER_OPERATIONS(TAVRIN_OPERATION_ENUM)
#undef TAVRIN_OPERATION_ENUM
      kCount
};

inline constexpr std::size_t kOperationCount = static_cast<std::size_t>(Operation::kCount);

// "SketchUpMesh::GetPoint".
const char* OperationName(Operation operation);
// The operation of that name; false when there is none.
bool FindOperation(std::string_view name, Operation* operation);
// The IID of the interface of that name (IUnknown and ComponentErrorInfo included); false when none.
bool FindInterfaceIid(std::string_view name, GUID* iid);

// One failure on demand: the call (or QueryInterface for the IID) answers `status`, at its `at`-th
// call counted from the opening of the description, or at every call when `at` is 0.
struct FailRule {
  Operation operation = Operation::kCount;
  GUID iid{};  // refusals only
  std::string interfaceName;
  HRESULT status = E_FAIL;
  std::int64_t at = 0;
};

struct TestHooks {
  std::vector<FailRule> failures;  // operations
  std::vector<FailRule> refusals;  // QueryInterface by IID
};

// Puts `hooks` in force for every object of the component, replacing the ones before, and starts
// counting calls afresh.
void InstallHooks(TestHooks hooks);

// S_OK, or the status a hook asks `operation` to fail with (its description then becomes the last
// failure). Cheap when no hook is in force.
HRESULT CheckHook(Operation operation);
// S_OK, or the status a refusal asks QueryInterface for `iid` to answer.
HRESULT CheckRefusal(const GUID& iid);

// The description of the component's last failure (UTF-8).
void SetLastFailure(std::string text);
const std::string& LastFailure();

// Records `text` as the last failure and answers `status`: return Fail(E_INVALIDARG, "...").
HRESULT Fail(HRESULT status, std::string text);

}  // namespace Tavrin::SketchUpReader
