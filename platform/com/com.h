#pragma once
// The COM layer shared by the converter and the SketchUp reader component: status codes, GUIDs,
// BSTR strings, IUnknown and the component's interfaces. Header only, so the component needs nothing
// else of ours.
//
// Interfaces are structs of virtual functions with no virtual destructor, declared in slot order:
// IUnknown's QueryInterface, AddRef and Release are slots 0 to 2 of every interface. Slots the
// converter never calls are placeholders answering E_NOTIMPL, so every operation keeps its slot
// number. Every operation answers an HRESULT and hands its result back through its last argument;
// collection and page items count from 0, mesh points and polygons from 1; flags are 32-bit integers
// (0 = false). A failed operation leaves its out pointer null (or its out value 0).

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Tavrin::Platform::Com {

using HRESULT = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// A status fails when it is negative.
constexpr bool Failed(HRESULT status) { return status < 0; }

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
      if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
  }
};

namespace Detail {
constexpr std::uint32_t HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint32_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint32_t>(c - 'A' + 10);
  throw "not a hexadecimal digit";  // only reached at compile time: a malformed literal
}
constexpr std::uint32_t Hex(const char* text, int first, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value * 16 + HexDigit(text[first + i]);
  return value;
}
}  // namespace Detail

// The GUID written as 8-4-4-4-12 hexadecimal digits, evaluated at compile time.
consteval GUID MakeGuid(const char (&text)[37]) {
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') throw "not a GUID";
  GUID guid{Detail::Hex(text, 0, 8), static_cast<std::uint16_t>(Detail::Hex(text, 9, 4)),
            static_cast<std::uint16_t>(Detail::Hex(text, 14, 4)), {}};
  const int starts[8] = {19, 21, 24, 26, 28, 30, 32, 34};
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<std::uint8_t>(Detail::Hex(text, starts[i], 2));
  return guid;
}

// ---------------------------------------------------------------------------------------------
// BSTR: UTF-16 text preceded by its length in bytes (4 bytes) and followed by a zero. A null BSTR
// reads as the empty text. The memory comes from malloc, so either side of the boundary may free it.

using BSTR = char16_t*;

// A new BSTR holding `length` code units of `text` (zeros when `text` is null); null when out of memory.
inline BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
  if (length > (UINT32_MAX - sizeof(std::uint32_t) - sizeof(char16_t)) / sizeof(char16_t)) return nullptr;
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(char16_t));
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(char16_t)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &bytes, sizeof bytes);
  auto* chars = reinterpret_cast<char16_t*>(block + sizeof(std::uint32_t));
  if (text != nullptr) {
    std::memcpy(chars, text, bytes);
  } else {
    std::memset(chars, 0, bytes);
  }
  chars[length] = u'\0';
  return chars;
}

// A new BSTR copying the zero-terminated `text`; null for a null text or when out of memory.
inline BSTR SysAllocString(const char16_t* text) {
  if (text == nullptr) return nullptr;
  std::uint32_t length = 0;
  while (text[length] != u'\0') ++length;
  return SysAllocStringLen(text, length);
}

// The number of code units (0 for null); zeros inside the text count.
inline std::uint32_t SysStringLen(const char16_t* text) {
  if (text == nullptr) return 0;
  std::uint32_t bytes = 0;
  std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(text) - sizeof(std::uint32_t), sizeof bytes);
  return bytes / static_cast<std::uint32_t>(sizeof(char16_t));
}

// Frees a BSTR made by SysAllocString or SysAllocStringLen; null is ignored.
inline void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

// Owns one BSTR; frees it when it goes.
class BstrHolder {
 public:
  BstrHolder() = default;
  explicit BstrHolder(BSTR text) : text_(text) {}
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;
  ~BstrHolder() { SysFreeString(text_); }

  // The address to hand to an operation as its out argument; frees the text held before.
  BSTR* Receive() {
    SysFreeString(text_);
    text_ = nullptr;
    return &text_;
  }
  BSTR Get() const { return text_; }
  std::uint32_t Length() const { return SysStringLen(text_); }

 private:
  BSTR text_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// IUnknown

struct IUnknown {
  static constexpr GUID kIid = MakeGuid("00000000-0000-0000-c000-000000000046");
  static constexpr const char* kName = "IUnknown";

  // Answers S_OK and one new reference in `object`, or E_NOINTERFACE and null. Asked for IUnknown,
  // every interface of one object answers the same pointer.
  virtual HRESULT QueryInterface(const GUID& iid, void** object) = 0;
  virtual std::uint32_t AddRef() = 0;
  virtual std::uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;  // objects are freed by Release, never through an interface
};

// Owns one reference to a COM object; releases it when it goes.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Adopts the reference that `object` carries (no AddRef).
  explicit ComPtr(Interface* object) : object_(object) {}
  ComPtr(const ComPtr& other) : object_(other.object_) {
    if (object_ != nullptr) object_->AddRef();
  }
  ComPtr(ComPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  void Reset() {
    if (object_ != nullptr) std::exchange(object_, nullptr)->Release();
  }
  // The address to hand to an operation as its out argument; releases the object held before.
  Interface** Receive() {
    Reset();
    return &object_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
  Interface* Get() const { return object_; }
  Interface* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Gives the reference up to the caller.
  Interface* Detach() { return std::exchange(object_, nullptr); }

 private:
  Interface* object_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The SketchUp reader component's interfaces. Out arguments come last; objects handed out carry one
// reference owned by the caller; BSTRs handed out belong to the caller.

struct SketchUpDocument;
struct SketchUpEntities;
struct SketchUpCollection;
struct SketchUpMaterial;
struct SketchUpMesh;
struct SketchUpPoint;
struct SketchUpVector;
struct SketchUpTransform;
struct SketchUpCamera;
struct SketchUpPages;
struct SketchUpPage;
struct SketchUpFace;
struct SketchUpGroup;
struct SketchUpComponentInstance;
struct SketchUpTextureWriterArg;

#define TAVRIN_COM_UNUSED_SLOT(n) \
  virtual HRESULT UnusedSlot##n() { return E_NOTIMPL; }

// The application object as GetSketchUpSkpApplication hands it out.
struct SketchUpDocumentCore : IUnknown {
  static constexpr GUID kIid = MakeGuid("06e0c968-19b6-4973-98cf-e056e6d157aa");
  static constexpr const char* kName = "SketchUpDocumentCore";
  TAVRIN_COM_UNUSED_SLOT(3)
  TAVRIN_COM_UNUSED_SLOT(4)
  TAVRIN_COM_UNUSED_SLOT(5)
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  TAVRIN_COM_UNUSED_SLOT(8)
  // A new texture writer (answers SketchUpTextureWriterEx and SketchUpTextureWriterArg).
  virtual HRESULT GetTextureWriter(IUnknown** writer) = 0;  // 9
};

// Queried from the application object.
struct SketchUpApplication : IUnknown {
  static constexpr GUID kIid = MakeGuid("d9b338bf-6b14-4813-ab17-da7e7c64cab5");
  static constexpr const char* kName = "SketchUpApplication";
  virtual HRESULT OpenDocument(BSTR path, SketchUpDocument** document) = 0;  // 3
};

// An opened model; answers QueryInterface for SketchUpEntities: the top-level entities.
struct SketchUpDocument : IUnknown {
  static constexpr GUID kIid = MakeGuid("e6e72823-a815-4760-91a1-76ced4f4aa60");
  static constexpr const char* kName = "SketchUpDocument";
  TAVRIN_COM_UNUSED_SLOT(3)
  TAVRIN_COM_UNUSED_SLOT(4)
  TAVRIN_COM_UNUSED_SLOT(5)
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  TAVRIN_COM_UNUSED_SLOT(8)
  TAVRIN_COM_UNUSED_SLOT(9)
  virtual HRESULT GetCamera(SketchUpCamera** camera) = 0;  // 10: the current view
  virtual HRESULT GetPages(SketchUpPages** pages) = 0;     // 11
};

// One entity container: the top level, a group's contents or a component definition's contents.
struct SketchUpEntities : IUnknown {
  static constexpr GUID kIid = MakeGuid("16bb046b-9742-4670-81c0-77c0804e2931");
  static constexpr const char* kName = "SketchUpEntities";
  TAVRIN_COM_UNUSED_SLOT(3)
  TAVRIN_COM_UNUSED_SLOT(4)
  virtual HRESULT GetFaces(SketchUpCollection** faces) = 0;  // 5
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  TAVRIN_COM_UNUSED_SLOT(8)
  TAVRIN_COM_UNUSED_SLOT(9)
  TAVRIN_COM_UNUSED_SLOT(10)
  virtual HRESULT GetComponentInstances(SketchUpCollection** instances) = 0;  // 11
  TAVRIN_COM_UNUSED_SLOT(12)
  TAVRIN_COM_UNUSED_SLOT(13)
  TAVRIN_COM_UNUSED_SLOT(14)
  virtual HRESULT GetGroups(SketchUpCollection** groups) = 0;  // 15
};

// Faces, groups or component instances of one container. The component queries no IID for it.
// GetItem answers the item as the collection's typed interface (SketchUpFace, SketchUpGroup or
// SketchUpComponentInstance) seen as IUnknown, so the caller may static_cast it to that interface.
struct SketchUpCollection : IUnknown {
  static constexpr const char* kName = "SketchUpCollection";
  virtual HRESULT GetCount(std::int32_t* count) = 0;                // 3
  virtual HRESULT GetItem(std::int32_t index, IUnknown** item) = 0;  // 4: index from 0
};

// Queried from faces, groups and component instances.
struct SketchUpElement : IUnknown {
  static constexpr GUID kIid = MakeGuid("85195406-7341-443c-afcd-395ef30954f6");
  static constexpr const char* kName = "SketchUpElement";
  virtual HRESULT IsVisible(std::int32_t* visible) = 0;  // 3
  TAVRIN_COM_UNUSED_SLOT(4)
  virtual HRESULT HasMaterial(std::int32_t* hasMaterial) = 0;      // 5
  virtual HRESULT GetMaterial(SketchUpMaterial** material) = 0;  // 6: null when it has none
};

struct SketchUpFace : IUnknown {
  static constexpr GUID kIid = MakeGuid("02228ddc-5252-499a-b8da-ec7f1bba1ed8");
  static constexpr const char* kName = "SketchUpFace";
  TAVRIN_COM_UNUSED_SLOT(3)
  TAVRIN_COM_UNUSED_SLOT(4)
  TAVRIN_COM_UNUSED_SLOT(5)
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  TAVRIN_COM_UNUSED_SLOT(8)
  TAVRIN_COM_UNUSED_SLOT(9)
  TAVRIN_COM_UNUSED_SLOT(10)
  virtual HRESULT GetMesh(std::int32_t flags, SketchUpTextureWriterArg* writerArg, SketchUpMesh** mesh) = 0;  // 11
  virtual HRESULT GetBackMaterial(SketchUpMaterial** material) = 0;   // 12: null when it has none
  virtual HRESULT GetFrontMaterial(SketchUpMaterial** material) = 0;  // 13: null when it has none
  TAVRIN_COM_UNUSED_SLOT(14)
  TAVRIN_COM_UNUSED_SLOT(15)
  virtual HRESULT GetUVHelper(std::int32_t front, std::int32_t back, SketchUpTextureWriterArg* writerArg,
                              std::int32_t textureIndex, IUnknown** uvHelper) = 0;  // 16
  virtual HRESULT GetMeshWithUVHelper(std::int32_t flags, IUnknown* uvHelper, SketchUpMesh** mesh) = 0;  // 17
};

struct SketchUpMesh : IUnknown {
  static constexpr GUID kIid = MakeGuid("54860340-05e1-4837-aefc-bd265f7d9375");
  static constexpr const char* kName = "SketchUpMesh";
  virtual HRESULT GetPolygonCount(std::int32_t* count) = 0;  // 3
  virtual HRESULT GetPointCount(std::int32_t* count) = 0;    // 4
  TAVRIN_COM_UNUSED_SLOT(5)
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  TAVRIN_COM_UNUSED_SLOT(8)
  TAVRIN_COM_UNUSED_SLOT(9)
  virtual HRESULT GetPoint(std::int32_t point, SketchUpPoint** position) = 0;               // 10: from 1
  virtual HRESULT GetPolygonPointCount(std::int32_t polygon, std::int32_t* count) = 0;      // 11: from 1
  // The corner's point number; a negative number means the point of its absolute value.
  virtual HRESULT GetPolygonPointIndex(std::int32_t polygon, std::int32_t corner, std::int32_t* point) = 0;  // 12
  TAVRIN_COM_UNUSED_SLOT(13)
  virtual HRESULT GetFrontUVQ(std::int32_t point, SketchUpPoint** uvq) = 0;    // 14: X = u, Y = v, Z = q
  virtual HRESULT GetBackUVQ(std::int32_t point, SketchUpPoint** uvq) = 0;     // 15
  virtual HRESULT GetNormal(std::int32_t point, SketchUpVector** normal) = 0;  // 16
  // From slot 17 on, the stand-in component's own bulk reads: all of a mesh's values of one kind in
  // one call, in place of one object per value. `capacity` is the room of the caller's buffer in
  // values; a buffer too small answers E_INVALIDARG and a null one E_POINTER, with nothing written.
  // Three values per point, point after point, as GetPoint, GetNormal, GetFrontUVQ and GetBackUVQ
  // answer them one at a time.
  virtual HRESULT GetPoints(std::int32_t capacity, double* xyz) = 0;     // 17
  virtual HRESULT GetNormals(std::int32_t capacity, double* xyz) = 0;    // 18
  virtual HRESULT GetFrontUVQs(std::int32_t capacity, double* uvq) = 0;  // 19
  virtual HRESULT GetBackUVQs(std::int32_t capacity, double* uvq) = 0;   // 20
  // The corners of all polygons together.
  virtual HRESULT GetCornerCount(std::int32_t* count) = 0;  // 21
  // Every polygon's corner count into `cornerCounts` (one per polygon) and the corners of every
  // polygon, polygon after polygon, into `points`, as GetPolygonPointIndex answers them.
  virtual HRESULT GetPolygons(std::int32_t polygonCapacity, std::int32_t* cornerCounts, std::int32_t cornerCapacity,
                              std::int32_t* points) = 0;  // 22
};

struct SketchUpPoint : IUnknown {
  static constexpr GUID kIid = MakeGuid("797a86d9-8ec2-4064-be94-d4f589fc1a53");
  static constexpr const char* kName = "SketchUpPoint";
  TAVRIN_COM_UNUSED_SLOT(3)
  virtual HRESULT GetX(double* x) = 0;  // 4
  virtual HRESULT GetY(double* y) = 0;  // 5
  virtual HRESULT GetZ(double* z) = 0;  // 6
};

struct SketchUpVector : IUnknown {
  static constexpr GUID kIid = MakeGuid("1d2f07f1-6bc9-44e8-a228-489e0c6393a0");
  static constexpr const char* kName = "SketchUpVector";
  TAVRIN_COM_UNUSED_SLOT(3)
  virtual HRESULT GetX(double* x) = 0;  // 4
  virtual HRESULT GetY(double* y) = 0;  // 5
  virtual HRESULT GetZ(double* z) = 0;  // 6
};

// One material of the model: the component answers one object per material, whoever asks.
struct SketchUpMaterial : IUnknown {
  static constexpr GUID kIid = MakeGuid("e405969e-3c7c-4e74-b73c-5ea278e9eb71");
  static constexpr const char* kName = "SketchUpMaterial";
  virtual HRESULT GetName(BSTR* name) = 0;               // 3
  virtual HRESULT HasColor(std::int32_t* hasColor) = 0;      // 4
  virtual HRESULT HasTexture(std::int32_t* hasTexture) = 0;  // 5
  virtual HRESULT GetColor(std::uint32_t* color) = 0;    // 6: byte 0 red, byte 1 green, byte 2 blue
  TAVRIN_COM_UNUSED_SLOT(7)
  virtual HRESULT GetOpacity(double* opacity) = 0;          // 8
  virtual HRESULT UsesOpacity(std::int32_t* usesOpacity) = 0;  // 9
};

struct SketchUpTransform : IUnknown {
  static constexpr GUID kIid = MakeGuid("0eba7013-9266-4f35-9056-b3187000973b");
  static constexpr const char* kName = "SketchUpTransform";
  // Fills the caller's 16 doubles column by column (the translation is values 12 to 14).
  virtual HRESULT GetMatrix(double* matrix) = 0;  // 3
};

// Answers QueryInterface for SketchUpEntities: the contents of its definition.
struct SketchUpComponentInstance : IUnknown {
  static constexpr GUID kIid = MakeGuid("92868017-548a-40aa-843e-19f20114d00a");
  static constexpr const char* kName = "SketchUpComponentInstance";
  virtual HRESULT GetName(BSTR* name) = 0;  // 3
  TAVRIN_COM_UNUSED_SLOT(4)
  virtual HRESULT GetTransform(SketchUpTransform** transform) = 0;  // 5
};

struct SketchUpGroup : IUnknown {
  static constexpr GUID kIid = MakeGuid("ce351997-abf3-434f-88d9-cda079fa6873");
  static constexpr const char* kName = "SketchUpGroup";
  virtual HRESULT GetEntities(IUnknown** entities) = 0;             // 3: answers SketchUpEntities
  virtual HRESULT GetTransform(SketchUpTransform** transform) = 0;  // 4
  TAVRIN_COM_UNUSED_SLOT(5)
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  virtual HRESULT GetName(BSTR* name) = 0;  // 8
};

struct SketchUpCamera : IUnknown {
  static constexpr GUID kIid = MakeGuid("62dfe658-e514-4797-adbc-fa7a0a2a22ab");
  static constexpr const char* kName = "SketchUpCamera";
  TAVRIN_COM_UNUSED_SLOT(3)
  TAVRIN_COM_UNUSED_SLOT(4)
  TAVRIN_COM_UNUSED_SLOT(5)
  TAVRIN_COM_UNUSED_SLOT(6)
  TAVRIN_COM_UNUSED_SLOT(7)
  virtual HRESULT GetPosition(SketchUpPoint** position) = 0;  // 8
  TAVRIN_COM_UNUSED_SLOT(9)
  virtual HRESULT GetUp(SketchUpVector** up) = 0;                   // 10
  virtual HRESULT GetDistancePoint(SketchUpPoint** point) = 0;      // 11
  virtual HRESULT GetTarget(SketchUpPoint** target) = 0;            // 12
  TAVRIN_COM_UNUSED_SLOT(13)
  TAVRIN_COM_UNUSED_SLOT(14)
  TAVRIN_COM_UNUSED_SLOT(15)
  virtual HRESULT GetFieldOfView(double* degrees) = 0;  // 16
};

struct SketchUpPages : IUnknown {
  static constexpr GUID kIid = MakeGuid("6edf2146-2d2c-4045-be56-fb9999d979d5");
  static constexpr const char* kName = "SketchUpPages";
  virtual HRESULT GetCount(std::int32_t* count) = 0;                    // 3
  virtual HRESULT GetItem(std::int32_t index, SketchUpPage** page) = 0;  // 4: index from 0
};

struct SketchUpPage : IUnknown {
  static constexpr GUID kIid = MakeGuid("e4a81c66-9699-44a5-9a10-6394b253e43c");
  static constexpr const char* kName = "SketchUpPage";
  virtual HRESULT GetName(BSTR* name) = 0;               // 3
  virtual HRESULT GetCamera(SketchUpCamera** camera) = 0;  // 4
};

// Numbers the textures it loads from 1, in the order of their first load; loading a texture again
// keeps its number. The index lookups answer the number of the last load of that entity (and side),
// 0 when it was never loaded or had no texture.
struct SketchUpTextureWriter : IUnknown {
  static constexpr GUID kIid = MakeGuid("bbd2eed1-8da6-4f4d-8e92-8a18083104b7");
  static constexpr const char* kName = "SketchUpTextureWriter";
  virtual HRESULT LoadFace(SketchUpFace* face, std::int32_t front, std::int32_t* textureIndex) = 0;  // 3
  TAVRIN_COM_UNUSED_SLOT(4)
  virtual HRESULT LoadGroup(SketchUpGroup* group, std::int32_t* textureIndex) = 0;  // 5
  TAVRIN_COM_UNUSED_SLOT(6)
  virtual HRESULT GetFaceTextureIndex(SketchUpFace* face, std::int32_t front, std::int32_t* textureIndex) = 0;  // 7
  virtual HRESULT GetGroupTextureIndex(SketchUpGroup* group, std::int32_t* textureIndex) = 0;  // 8
  TAVRIN_COM_UNUSED_SLOT(9)
  virtual HRESULT GetTextureFileName(std::int32_t textureIndex, BSTR* fileName) = 0;  // 10
  // Writes every loaded texture image into `folder` (prefixed as given to each file name).
  virtual HRESULT WriteAllTextures(BSTR folder, std::int32_t flags) = 0;  // 11
};

struct SketchUpTextureWriterEx : SketchUpTextureWriter {
  static constexpr GUID kIid = MakeGuid("5470f0f3-7883-4ef2-881f-9ca1da8dd0e8");
  static constexpr const char* kName = "SketchUpTextureWriterEx";
  using BaseInterface = SketchUpTextureWriter;
  TAVRIN_COM_UNUSED_SLOT(12)
  TAVRIN_COM_UNUSED_SLOT(13)
  TAVRIN_COM_UNUSED_SLOT(14)
  TAVRIN_COM_UNUSED_SLOT(15)
  TAVRIN_COM_UNUSED_SLOT(16)
  virtual HRESULT LoadComponentInstance(SketchUpComponentInstance* instance, std::int32_t* textureIndex) = 0;  // 17
  TAVRIN_COM_UNUSED_SLOT(18)
  virtual HRESULT GetComponentInstanceTextureIndex(SketchUpComponentInstance* instance,
                                                   std::int32_t* textureIndex) = 0;  // 19
};

// Queried from the texture writer and handed to the face's mesh requests; it has no operation.
struct SketchUpTextureWriterArg : IUnknown {
  static constexpr GUID kIid = MakeGuid("b1808685-cef0-42e2-aa0f-8f9570c6f09d");
  static constexpr const char* kName = "SketchUpTextureWriterArg";
};

// Offered through QueryInterface by objects that can describe why their last call failed (our own
// interface; a component without it simply refuses the query). The text describes the last failed
// call of the component.
struct ComponentErrorInfo : IUnknown {
  static constexpr GUID kIid = MakeGuid("3f0b6c2e-8a51-4d7e-9c3a-5b1e2d4f6a70");
  static constexpr const char* kName = "ComponentErrorInfo";
  virtual HRESULT GetDescription(BSTR* text) = 0;  // 3
};

#undef TAVRIN_COM_UNUSED_SLOT

// The component's entry point: fills `application` with the application object, one reference
// owned by the caller (null when it cannot make one). Its return value is not used.
using GetSketchUpSkpApplicationFunction = HRESULT (*)(SketchUpDocumentCore** application);
inline constexpr const char* kGetSketchUpSkpApplicationName = "GetSketchUpSkpApplication";

}  // namespace Tavrin::Platform::Com
