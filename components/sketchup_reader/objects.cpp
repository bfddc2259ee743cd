/*
 * Serves a read Model to the caller as COM objects. A DocumentState owns the model, counts its own
 * references, and makes one MaterialObject per material up front. Every other object is made on
 * demand through MakeObject and handed out through Hand: the document, its camera and pages;
 * collections of one container's faces, groups or instances; the entity objects, which hold only
 * an index into the model; and meshes, points, vectors and transforms, which are built from copies
 * or references of the model's values. Faces, groups, instances and UV helpers also answer
 * EntityIdentity, which lets GetMeshWithUVHelper check that a helper came from the same face.
 * Failures go through Fail, and one static error-info object reports the last failure's text.
 */
#include "components/sketchup_reader/objects.h"

#include <algorithm>
#include <cstdlib>

#include "components/sketchup_reader/text.h"

namespace Tavrin::SketchUpReader {

// --- document state ---------------------------------------------------------------------------

DocumentState::DocumentState(std::unique_ptr<Model> model) : model_(std::move(model)) {
  // Reserved to the material count, so the loop below fills the list without reallocating.
  materials_.reserve(model_->materials.size());
  for (std::size_t i = 0; i < model_->materials.size(); ++i) {
    // Material i's object is made once, with its state and index, so HandMaterial hands out the
    // same object for an index every time rather than making a new one.
    materials_.push_back(new MaterialObject(this, static_cast<std::int32_t>(i)));
  }
}

// The state owns its material objects and deletes them when it goes.
DocumentState::~DocumentState() {
  for (MaterialObject* material : materials_) delete material;
}

// The count is kept in a local because `delete this` ends the object, so no member may be read
// after it; the caller gets 0 when the state is gone.
std::uint32_t DocumentState::Release() {
  const std::uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

// kNoMaterial (-1), or any other negative index, gives null, meaning "no material". A non-negative
// index must be below the material count, because it is used unchecked.
MaterialObject* DocumentState::Material(std::int32_t index) const {
  return index < 0 ? nullptr : materials_[static_cast<std::size_t>(index)];
}

// Asks `object` for EntityIdentity and returns a borrowed pointer. It is null when the object is
// null or does not answer the interface. The reference that QueryInterface added is dropped again,
// so the caller must keep its own reference for as long as it uses the result.
EntityIdentity* FindIdentity(IUnknown* object) {
  if (object == nullptr) return nullptr;
  void* answer = nullptr;
  if (Failed(object->QueryInterface(EntityIdentity::kIid, &answer)) || answer == nullptr) return nullptr;
  auto* identity = static_cast<EntityIdentity*>(answer);
  identity->Release();  // the caller's own reference keeps the object alive
  return identity;
}

namespace {

// A single static instance that is never deleted. Its reference counts are fixed numbers, so
// handing it out needs no AddRef or Release.
class ErrorInfoObject final : public ComponentErrorInfo {
 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = iid == IUnknown::kIid || iid == ComponentErrorInfo::kIid ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return 2; }  // lives as long as the component
  std::uint32_t Release() override { return 1; }
  HRESULT GetDescription(BSTR* text) override {
    if (text == nullptr) return E_POINTER;
    // LastFailure is read when this is called, so the text describes the most recent Fail at that
    // moment, converted from UTF-8 to a BSTR.
    return MakeBstr(Utf8ToUtf16(LastFailure()), text);
  }
};

}  // namespace

// The local static is made on the first call, and every caller gets the same object.
ComponentErrorInfo* TheErrorInfo() {
  static ErrorInfoObject info;
  return &info;
}

// --- materials --------------------------------------------------------------------------------

HRESULT MaterialObject::QueryInterface(const GUID& iid, void** object) {
  // A null out argument is reported through Fail, so its message becomes the last failure.
  if (object == nullptr) return Fail(E_POINTER, "QueryInterface: null out argument");
  *object = nullptr;
  // An interface that CheckRefusal turns down fails with its answer, before any interface of this
  // object is considered.
  if (const HRESULT refused = CheckRefusal(iid); Failed(refused)) return refused;
  // Error info asked of a material is the shared error-info object, not this material, and no
  // reference is added to the material.
  if (iid == ComponentErrorInfo::kIid) {
    *object = TheErrorInfo();
    return S_OK;
  }
  if (!(iid == IUnknown::kIid) && !(iid == SketchUpMaterial::kIid)) return E_NOINTERFACE;
  // A reference is added only on success, for the pointer written out below.
  AddRef();
  *object = static_cast<SketchUpMaterial*>(this);
  return S_OK;
}

HRESULT MaterialObject::GetName(BSTR* name) {
  TAVRIN_OPERATION(SketchUpMaterial, GetName, name);
  return MakeBstr(Data().name, name);
}

HRESULT MaterialObject::HasColor(std::int32_t* hasColor) {
  TAVRIN_OPERATION(SketchUpMaterial, HasColor, hasColor);
  *hasColor = Data().hasColor ? 1 : 0;
  return S_OK;
}

HRESULT MaterialObject::HasTexture(std::int32_t* hasTexture) {
  TAVRIN_OPERATION(SketchUpMaterial, HasTexture, hasTexture);
  *hasTexture = Data().hasTexture ? 1 : 0;
  return S_OK;
}

HRESULT MaterialObject::GetColor(std::uint32_t* color) {
  TAVRIN_OPERATION(SketchUpMaterial, GetColor, color);
  const Material& data = Data();
  *color = std::uint32_t{data.red} | (std::uint32_t{data.green} << 8) | (std::uint32_t{data.blue} << 16);
  return S_OK;
}

HRESULT MaterialObject::GetOpacity(double* opacity) {
  TAVRIN_OPERATION(SketchUpMaterial, GetOpacity, opacity);
  *opacity = Data().opacity;
  return S_OK;
}

HRESULT MaterialObject::UsesOpacity(std::int32_t* usesOpacity) {
  TAVRIN_OPERATION(SketchUpMaterial, UsesOpacity, usesOpacity);
  *usesOpacity = Data().usesOpacity ? 1 : 0;
  return S_OK;
}

// A negative index succeeds with a null material. Otherwise the caller gets the state's shared
// material object with one reference added for it.
HRESULT HandMaterial(DocumentState* state, std::int32_t index, SketchUpMaterial** material) {
  MaterialObject* object = state->Material(index);
  if (object != nullptr) object->AddRef();
  *material = object;
  return S_OK;
}

namespace {

// The message names both ends of the accepted range, e.g. "SketchUpPages::GetItem: 5 is outside 0
// to 2".
HRESULT OutOfRange(const char* operation, std::int32_t value, std::size_t first, std::size_t last) {
  return Fail(E_INVALIDARG, std::string(operation) + ": " + std::to_string(value) + " is outside " +
                                std::to_string(first) + " to " + std::to_string(last));
}

// --- values -----------------------------------------------------------------------------------

class PointObject final : public ComObject<SketchUpPoint> {
 public:
  // Holds plain copies of the three values, so the point does not depend on the document.
  PointObject(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  HRESULT GetX(double* x) override {
    TAVRIN_OPERATION(SketchUpPoint, GetX, x);
    *x = x_;
    return S_OK;
  }
  HRESULT GetY(double* y) override {
    TAVRIN_OPERATION(SketchUpPoint, GetY, y);
    *y = y_;
    return S_OK;
  }
  HRESULT GetZ(double* z) override {
    TAVRIN_OPERATION(SketchUpPoint, GetZ, z);
    *z = z_;
    return S_OK;
  }

 private:
  double x_, y_, z_;
};

class VectorObject final : public ComObject<SketchUpVector> {
 public:
  VectorObject(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  HRESULT GetX(double* x) override {
    TAVRIN_OPERATION(SketchUpVector, GetX, x);
    *x = x_;
    return S_OK;
  }
  HRESULT GetY(double* y) override {
    TAVRIN_OPERATION(SketchUpVector, GetY, y);
    *y = y_;
    return S_OK;
  }
  HRESULT GetZ(double* z) override {
    TAVRIN_OPERATION(SketchUpVector, GetZ, z);
    *z = z_;
    return S_OK;
  }

 private:
  double x_, y_, z_;
};

// Makes a fresh point object on every call. Hand writes it to `out` for the caller.
HRESULT HandPoint(const std::array<double, 3>& p, SketchUpPoint** out) {
  return Hand<SketchUpPoint>(MakeObject<PointObject>(p[0], p[1], p[2]), out);
}

HRESULT HandVector(const std::array<double, 3>& v, SketchUpVector** out) {
  return Hand<SketchUpVector>(MakeObject<VectorObject>(v[0], v[1], v[2]), out);
}

class TransformObject final : public ComObject<SketchUpTransform> {
 public:
  explicit TransformObject(const Matrix& matrix) : matrix_(matrix) {}
  HRESULT GetMatrix(double* matrix) override {
    TAVRIN_OPERATION(SketchUpTransform, GetMatrix, matrix);
    // Copies all 16 doubles, column by column, so the caller's buffer must hold 16.
    for (std::size_t i = 0; i < 16; ++i) matrix[i] = matrix_[i];
    return S_OK;
  }

 private:
  Matrix matrix_;
};

class CameraObject final : public ComObject<SketchUpCamera> {
 public:
  explicit CameraObject(const Camera& camera) : camera_(camera) {}
  HRESULT GetPosition(SketchUpPoint** position) override {
    TAVRIN_OPERATION(SketchUpCamera, GetPosition, position);
    // Each getter hands out a new point or vector built from this object's copy of the camera.
    return HandPoint(camera_.position, position);
  }
  HRESULT GetUp(SketchUpVector** up) override {
    TAVRIN_OPERATION(SketchUpCamera, GetUp, up);
    return HandVector(camera_.up, up);
  }
  HRESULT GetDistancePoint(SketchUpPoint** point) override {
    TAVRIN_OPERATION(SketchUpCamera, GetDistancePoint, point);
    return HandPoint(camera_.distancePoint, point);
  }
  HRESULT GetTarget(SketchUpPoint** target) override {
    TAVRIN_OPERATION(SketchUpCamera, GetTarget, target);
    return HandPoint(camera_.target, target);
  }
  HRESULT GetFieldOfView(double* degrees) override {
    TAVRIN_OPERATION(SketchUpCamera, GetFieldOfView, degrees);
    *degrees = camera_.fieldOfView;
    return S_OK;
  }

 private:
  // A copy of the camera, so the object stays valid on its own.
  Camera camera_;
};

HRESULT HandCamera(const Camera& camera, SketchUpCamera** out) {
  return Hand<SketchUpCamera>(MakeObject<CameraObject>(camera), out);
}

// --- pages ------------------------------------------------------------------------------------

class PageObject final : public ComObject<SketchUpPage> {
 public:
  // The index is not checked here; PagesObject::GetItem checks it before making a page.
  PageObject(DocumentState* state, std::size_t index) : state_(state), index_(index) {}
  HRESULT GetName(BSTR* name) override {
    TAVRIN_OPERATION(SketchUpPage, GetName, name);
    return MakeBstr(state_->model().pages[index_].name, name);
  }
  HRESULT GetCamera(SketchUpCamera** camera) override {
    TAVRIN_OPERATION(SketchUpPage, GetCamera, camera);
    return HandCamera(state_->model().pages[index_].camera, camera);
  }

 private:
  StateRef state_;
  std::size_t index_;
};

class PagesObject final : public ComObject<SketchUpPages> {
 public:
  explicit PagesObject(DocumentState* state) : state_(state) {}
  HRESULT GetCount(std::int32_t* count) override {
    TAVRIN_OPERATION(SketchUpPages, GetCount, count);
    *count = static_cast<std::int32_t>(state_->model().pages.size());
    return S_OK;
  }
  HRESULT GetItem(std::int32_t index, SketchUpPage** page) override {
    TAVRIN_OPERATION(SketchUpPages, GetItem, page);
    const std::size_t count = state_->model().pages.size();
    // Pages are numbered from 0. With 3 pages, 0 to 2 are accepted. An empty list gets its own
    // message, because count - 1 would wrap around.
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
      return count == 0 ? Fail(E_INVALIDARG, "SketchUpPages::GetItem: the model has no pages")
                        : OutOfRange("SketchUpPages::GetItem", index, 0, count - 1);
    }
    return Hand<SketchUpPage>(MakeObject<PageObject>(state_.get(), static_cast<std::size_t>(index)), page);
  }

 private:
  StateRef state_;
};

// --- meshes -----------------------------------------------------------------------------------

class MeshObject final : public ComObject<SketchUpMesh> {
 public:
  // `face_` refers into the model's face list. The model is not changed after reading, so the
  // reference holds while the document it belongs to lives.
  MeshObject(DocumentState* state, std::size_t face) : state_(state), face_(state->model().faces[face]) {}

  HRESULT GetPolygonCount(std::int32_t* count) override {
    TAVRIN_OPERATION(SketchUpMesh, GetPolygonCount, count);
    *count = static_cast<std::int32_t>(face_.polygonCount);
    return S_OK;
  }
  HRESULT GetPointCount(std::int32_t* count) override {
    TAVRIN_OPERATION(SketchUpMesh, GetPointCount, count);
    *count = static_cast<std::int32_t>(face_.pointCount);
    return S_OK;
  }
  HRESULT GetPoint(std::int32_t point, SketchUpPoint** position) override {
    TAVRIN_OPERATION(SketchUpMesh, GetPoint, position);
    // Points are numbered from 1. With 4 points, 1 to 4 are accepted and 0 fails.
    if (!ValidPoint(point)) return OutOfRange("SketchUpMesh::GetPoint", point, 1, face_.pointCount);
    // Positions are three doubles per point from 3 * firstPoint. This offset is computed rather
    // than stored, so it does not stand for an absent pool.
    return HandPoint(Triple(Model().positions, 3 * face_.firstPoint, point, kNoValue), position);
  }
  HRESULT GetPolygonPointCount(std::int32_t polygon, std::int32_t* count) override {
    TAVRIN_OPERATION(SketchUpMesh, GetPolygonPointCount, count);
    if (!ValidPolygon(polygon)) return OutOfRange("SketchUpMesh::GetPolygonPointCount", polygon, 1, face_.polygonCount);
    // The 1-based polygon becomes an index into polygonStarts. With firstPolygon 10 and polygon 2,
    // p is 11, and the polygon's corners run from starts[11] up to starts[12].
    const std::size_t p = face_.firstPolygon + static_cast<std::size_t>(polygon) - 1;
    *count = static_cast<std::int32_t>(Model().polygonStarts[p + 1] - Model().polygonStarts[p]);
    return S_OK;
  }
  HRESULT GetPolygonPointIndex(std::int32_t polygon, std::int32_t corner, std::int32_t* point) override {
    TAVRIN_OPERATION(SketchUpMesh, GetPolygonPointIndex, point);
    if (!ValidPolygon(polygon)) return OutOfRange("SketchUpMesh::GetPolygonPointIndex", polygon, 1, face_.polygonCount);
    const std::size_t p = face_.firstPolygon + static_cast<std::size_t>(polygon) - 1;
    const auto& starts = Model().polygonStarts;
    // The corner count comes from the next polygon's start. Corners are numbered from 1, up to
    // this count.
    const std::size_t corners = starts[p + 1] - starts[p];
    if (corner < 1 || static_cast<std::size_t>(corner) > corners) {
      return OutOfRange("SketchUpMesh::GetPolygonPointIndex", corner, 1, corners);
    }
    *point = Model().corners[starts[p] + static_cast<std::size_t>(corner) - 1];
    return S_OK;
  }
  HRESULT GetFrontUVQ(std::int32_t point, SketchUpPoint** uvq) override {
    TAVRIN_OPERATION(SketchUpMesh, GetFrontUVQ, uvq);
    if (!ValidPoint(point)) return OutOfRange("SketchUpMesh::GetFrontUVQ", point, 1, face_.pointCount);
    // A face whose description gives no front UVQs answers (0, 0, 1) for every point.
    return HandPoint(Triple(Model().frontUvq, face_.frontUvqAt, point, kDefaultUvq), uvq);
  }
  HRESULT GetBackUVQ(std::int32_t point, SketchUpPoint** uvq) override {
    TAVRIN_OPERATION(SketchUpMesh, GetBackUVQ, uvq);
    if (!ValidPoint(point)) return OutOfRange("SketchUpMesh::GetBackUVQ", point, 1, face_.pointCount);
    return HandPoint(Triple(Model().backUvq, face_.backUvqAt, point, kDefaultUvq), uvq);
  }
  HRESULT GetNormal(std::int32_t point, SketchUpVector** normal) override {
    TAVRIN_OPERATION(SketchUpMesh, GetNormal, normal);
    if (!ValidPoint(point)) return OutOfRange("SketchUpMesh::GetNormal", point, 1, face_.pointCount);
    // A face with no normals of its own answers its face normal for every point.
    return HandVector(Triple(Model().normals, face_.normalsAt, point, face_.faceNormal), normal);
  }

  // The bulk getters count `capacity` in doubles, three per point. So a face of 4 points needs
  // room for 12.
  HRESULT GetPoints(std::int32_t capacity, double* xyz) override {
    TAVRIN_BULK_OPERATION(SketchUpMesh, GetPoints, xyz);
    return CopyTriples("SketchUpMesh::GetPoints", Model().positions, 3 * face_.firstPoint, kNoValue, capacity, xyz);
  }
  HRESULT GetNormals(std::int32_t capacity, double* xyz) override {
    TAVRIN_BULK_OPERATION(SketchUpMesh, GetNormals, xyz);
    return CopyTriples("SketchUpMesh::GetNormals", Model().normals, face_.normalsAt, face_.faceNormal, capacity, xyz);
  }
  HRESULT GetFrontUVQs(std::int32_t capacity, double* uvq) override {
    TAVRIN_BULK_OPERATION(SketchUpMesh, GetFrontUVQs, uvq);
    return CopyTriples("SketchUpMesh::GetFrontUVQs", Model().frontUvq, face_.frontUvqAt, kDefaultUvq, capacity, uvq);
  }
  HRESULT GetBackUVQs(std::int32_t capacity, double* uvq) override {
    TAVRIN_BULK_OPERATION(SketchUpMesh, GetBackUVQs, uvq);
    return CopyTriples("SketchUpMesh::GetBackUVQs", Model().backUvq, face_.backUvqAt, kDefaultUvq, capacity, uvq);
  }
  HRESULT GetCornerCount(std::int32_t* count) override {
    TAVRIN_OPERATION(SketchUpMesh, GetCornerCount, count);
    *count = static_cast<std::int32_t>(CornerCount());
    return S_OK;
  }
  HRESULT GetPolygons(std::int32_t polygonCapacity, std::int32_t* cornerCounts, std::int32_t cornerCapacity,
                      std::int32_t* points) override {
    TAVRIN_BULK_OPERATION(SketchUpMesh, GetPolygons, cornerCounts);
    if (points == nullptr) return Fail(E_POINTER, "SketchUpMesh::GetPolygons: null buffer");
    // Polygon room is checked before corner room. Both count int32 values, and neither buffer is
    // written unless both fit.
    if (!Fits(polygonCapacity, face_.polygonCount)) {
      return TooSmall("SketchUpMesh::GetPolygons", polygonCapacity, face_.polygonCount);
    }
    const std::size_t corners = CornerCount();
    if (!Fits(cornerCapacity, corners)) return TooSmall("SketchUpMesh::GetPolygons", cornerCapacity, corners);
    const auto& starts = Model().polygonStarts;
    for (std::size_t p = 0; p < face_.polygonCount; ++p) {
      const std::size_t at = face_.firstPolygon + p;
      cornerCounts[p] = static_cast<std::int32_t>(starts[at + 1] - starts[at]);
    }
    // A face's polygons are contiguous in polygonStarts and corners, so a single copy takes the
    // corners of all of them. For example, starts of 10, 13 and 17 for two polygons give counts 3
    // and 4, and 7 corners copied from corners[10].
    const std::int32_t* first = Model().corners.data() + starts[face_.firstPolygon];
    std::copy(first, first + corners, points);
    return S_OK;
  }

 private:
  const SketchUpReader::Model& Model() const { return state_->model(); }
  bool ValidPoint(std::int32_t point) const { return point >= 1 && static_cast<std::size_t>(point) <= face_.pointCount; }
  bool ValidPolygon(std::int32_t polygon) const {
    return polygon >= 1 && static_cast<std::size_t>(polygon) <= face_.polygonCount;
  }
  // The point's three values in `pool` from `at` (in doubles), or `fallback` when the face has none.
  static std::array<double, 3> Triple(const NumberArray& pool, std::size_t at, std::int32_t point,
                                      const std::array<double, 3>& fallback) {
    // kAbsent marks a face that has no values in this pool.
    if (at == kAbsent) return fallback;
    // Each point takes three doubles. With `at` 30 and point 2, the values are doubles 33 to 35.
    const double* v = pool.data() + at + 3 * (static_cast<std::size_t>(point) - 1);
    return {v[0], v[1], v[2]};
  }
  // The corners of all the face's polygons.
  std::size_t CornerCount() const {
    const auto& starts = Model().polygonStarts;
    // The start after the face's last polygon, less its first start, gives all its corners.
    return starts[face_.firstPolygon + face_.polygonCount] - starts[face_.firstPolygon];
  }
  // A negative capacity never fits. A capacity that equals what is needed does.
  static bool Fits(std::int32_t capacity, std::size_t needed) {
    return capacity >= 0 && static_cast<std::size_t>(capacity) >= needed;
  }
  static HRESULT TooSmall(const char* operation, std::int32_t capacity, std::size_t needed) {
    return Fail(E_INVALIDARG, std::string(operation) + ": room for " + std::to_string(capacity) + " values, " +
                                  std::to_string(needed) + " needed");
  }
  // Every point's three values in `pool` from `at` (or `fallback` for each when the face has none)
  // into `out`, which has room for `capacity` values.
  HRESULT CopyTriples(const char* operation, const NumberArray& pool, std::size_t at,
                      const std::array<double, 3>& fallback, std::int32_t capacity, double* out) const {
    const std::size_t values = 3 * face_.pointCount;
    if (!Fits(capacity, values)) return TooSmall(operation, capacity, values);
    // Without a pool, each point gets the fallback triple, so the output has the same layout
    // either way.
    if (at == kAbsent) {
      for (std::size_t i = 0; i < values; i += 3) {
        out[i] = fallback[0];
        out[i + 1] = fallback[1];
        out[i + 2] = fallback[2];
      }
    } else {
      // The face's values are contiguous from `at`, so they are copied in one go.
      std::copy(pool.data() + at, pool.data() + at + values, out);
    }
    return S_OK;
  }
  // Matches the (0, 0, 1) that the model gives a point without coordinates.
  static constexpr std::array<double, 3> kDefaultUvq{0.0, 0.0, 1.0};
  static constexpr std::array<double, 3> kNoValue{0.0, 0.0, 0.0};

  StateRef state_;
  // Points into the model's face list, like the reference taken in the constructor.
  const Face& face_;
};

// --- entities ---------------------------------------------------------------------------------

HRESULT HandCollection(DocumentState* state, std::size_t container, EntityKind kind, SketchUpCollection** out);

// SketchUpEntities over one container, for every class that answers it.
template <class Derived, class Base>
class EntitiesOf : public Base {
 public:
  using Base::Base;

  // Derived supplies State() and ContainerIndex(). Each call makes a new collection of that
  // container's faces, instances or groups.
  HRESULT GetFaces(SketchUpCollection** faces) override {
    TAVRIN_OPERATION(SketchUpEntities, GetFaces, faces);
    return HandCollection(Self().State(), Self().ContainerIndex(), EntityKind::kFace, faces);
  }
  HRESULT GetComponentInstances(SketchUpCollection** instances) override {
    TAVRIN_OPERATION(SketchUpEntities, GetComponentInstances, instances);
    return HandCollection(Self().State(), Self().ContainerIndex(), EntityKind::kInstance, instances);
  }
  HRESULT GetGroups(SketchUpCollection** groups) override {
    TAVRIN_OPERATION(SketchUpEntities, GetGroups, groups);
    return HandCollection(Self().State(), Self().ContainerIndex(), EntityKind::kGroup, groups);
  }

 private:
  // Valid only because each Derived names itself as the first template argument and derives from
  // this class.
  const Derived& Self() const { return static_cast<const Derived&>(*this); }
};

// The entities of any container, handed out for a group's contents.
class EntitiesObject final : public EntitiesOf<EntitiesObject, ComObject<SketchUpEntities>> {
 public:
  EntitiesObject(DocumentState* state, std::size_t container) : state_(state), container_(container) {}
  DocumentState* State() const { return state_.get(); }
  std::size_t ContainerIndex() const { return container_; }

 private:
  StateRef state_;
  std::size_t container_;
};

// The parts that faces, groups and instances share: their document, their index and the identity
// the texture writer asks for.
template <class Base, EntityKind kKind>
class EntityObject : public Base {
 public:
  // Holds the document and an index into the model's list for kKind: faces, groups or instances. A
  // UV helper holds its face's index.
  EntityObject(DocumentState* state, std::size_t index) : state_(state), index_(index) {}
  DocumentState* Document() override { return state_.get(); }
  EntityKind Kind() override { return kKind; }
  std::size_t Index() override { return index_; }
  DocumentState* State() const { return state_.get(); }

 private:
  StateRef state_;

 protected:
  const Model& model() const { return state_->model(); }
  const std::size_t index_;
};

HRESULT HandMesh(DocumentState* state, std::size_t face, SketchUpMesh** mesh) {
  return Hand<SketchUpMesh>(MakeObject<MeshObject>(state, face), mesh);
}

// Carries nothing but an identity: the document, kind kUvHelper, and the index of the face that
// made it.
class UvHelperObject final : public EntityObject<ComObject<EntityIdentity>, EntityKind::kUvHelper> {
 public:
  using EntityObject::EntityObject;
};

class FaceObject final
    : public EntityObject<ComObject<SketchUpFace, SketchUpElement, EntityIdentity>, EntityKind::kFace> {
 public:
  using EntityObject::EntityObject;

  HRESULT IsVisible(std::int32_t* visible) override {
    TAVRIN_OPERATION(SketchUpElement, IsVisible, visible);
    *visible = Data().hidden ? 0 : 1;
    return S_OK;
  }
  HRESULT HasMaterial(std::int32_t* hasMaterial) override {
    TAVRIN_OPERATION(SketchUpElement, HasMaterial, hasMaterial);
    *hasMaterial = Data().front != kNoMaterial ? 1 : 0;
    return S_OK;
  }
  HRESULT GetMaterial(SketchUpMaterial** material) override {
    TAVRIN_OPERATION(SketchUpElement, GetMaterial, material);
    return HandMaterial(State(), Data().front, material);
  }
  // The arguments other than the out pointer are ignored. The mesh is the same one that
  // GetMeshWithUVHelper gives.
  HRESULT GetMesh(std::int32_t, SketchUpTextureWriterArg*, SketchUpMesh** mesh) override {
    TAVRIN_OPERATION(SketchUpFace, GetMesh, mesh);
    return HandMesh(State(), index_, mesh);
  }
  HRESULT GetBackMaterial(SketchUpMaterial** material) override {
    TAVRIN_OPERATION(SketchUpFace, GetBackMaterial, material);
    return HandMaterial(State(), Data().back, material);
  }
  HRESULT GetFrontMaterial(SketchUpMaterial** material) override {
    TAVRIN_OPERATION(SketchUpFace, GetFrontMaterial, material);
    return HandMaterial(State(), Data().front, material);
  }
  HRESULT GetUVHelper(std::int32_t, std::int32_t, SketchUpTextureWriterArg*, std::int32_t,
                      IUnknown** uvHelper) override {
    TAVRIN_OPERATION(SketchUpFace, GetUVHelper, uvHelper);
    // Each call makes a new helper that names this face.
    return Hand<EntityIdentity>(MakeObject<UvHelperObject>(State(), index_), uvHelper);
  }
  HRESULT GetMeshWithUVHelper(std::int32_t, IUnknown* uvHelper, SketchUpMesh** mesh) override {
    TAVRIN_OPERATION(SketchUpFace, GetMeshWithUVHelper, mesh);
    if (uvHelper == nullptr) return Fail(E_POINTER, "SketchUpFace::GetMeshWithUVHelper: no UV helper");
    // The pointer is borrowed; the caller's reference to `uvHelper` keeps it alive through these
    // checks.
    EntityIdentity* helper = FindIdentity(uvHelper);
    // All four must match. A helper from another document or another face is refused, and so is an
    // object of another kind, such as a face.
    if (helper == nullptr || helper->Kind() != EntityKind::kUvHelper || helper->Document() != State() ||
        helper->Index() != index_) {
      return Fail(E_INVALIDARG, "SketchUpFace::GetMeshWithUVHelper: the UV helper is not this face's");
    }
    return HandMesh(State(), index_, mesh);
  }

 private:
  const Face& Data() const { return model().faces[index_]; }
};

HRESULT HandTransform(const Matrix& matrix, SketchUpTransform** out) {
  return Hand<SketchUpTransform>(MakeObject<TransformObject>(matrix), out);
}

HRESULT HandEntities(DocumentState* state, std::size_t container, IUnknown** out) {
  return Hand<SketchUpEntities>(MakeObject<EntitiesObject>(state, container), out);
}

class GroupObject final
    : public EntityObject<ComObject<SketchUpGroup, SketchUpElement, EntityIdentity>, EntityKind::kGroup> {
 public:
  using EntityObject::EntityObject;

  HRESULT IsVisible(std::int32_t* visible) override {
    TAVRIN_OPERATION(SketchUpElement, IsVisible, visible);
    *visible = Data().hidden ? 0 : 1;
    return S_OK;
  }
  HRESULT HasMaterial(std::int32_t* hasMaterial) override {
    TAVRIN_OPERATION(SketchUpElement, HasMaterial, hasMaterial);
    *hasMaterial = Data().material != kNoMaterial ? 1 : 0;
    return S_OK;
  }
  HRESULT GetMaterial(SketchUpMaterial** material) override {
    TAVRIN_OPERATION(SketchUpElement, GetMaterial, material);
    return HandMaterial(State(), Data().material, material);
  }
  HRESULT GetEntities(IUnknown** entities) override {
    TAVRIN_OPERATION(SketchUpGroup, GetEntities, entities);
    // A group's entities are those of its own container.
    return HandEntities(State(), Data().container, entities);
  }
  HRESULT GetTransform(SketchUpTransform** transform) override {
    TAVRIN_OPERATION(SketchUpGroup, GetTransform, transform);
    return HandTransform(Data().matrix, transform);
  }
  HRESULT GetName(BSTR* name) override {
    TAVRIN_OPERATION(SketchUpGroup, GetName, name);
    return MakeBstr(Data().name, name);
  }

 private:
  const Group& Data() const { return model().groups[index_]; }
};

// Answers both as an instance and as entities. Its entities are the definition's container, so
// every instance of one definition lists the same faces, groups and instances.
class InstanceObject final
    : public EntitiesOf<InstanceObject,
                        EntityObject<ComObject<SketchUpComponentInstance, SketchUpElement, SketchUpEntities, EntityIdentity>,
                                     EntityKind::kInstance>> {
 public:
  using EntitiesOf::EntitiesOf;

  // EntitiesOf reads this to pick the container: the definition's container, not one of the
  // instance's own.
  std::size_t ContainerIndex() const { return Data().definition; }

  HRESULT IsVisible(std::int32_t* visible) override {
    TAVRIN_OPERATION(SketchUpElement, IsVisible, visible);
    *visible = Data().hidden ? 0 : 1;
    return S_OK;
  }
  HRESULT HasMaterial(std::int32_t* hasMaterial) override {
    TAVRIN_OPERATION(SketchUpElement, HasMaterial, hasMaterial);
    *hasMaterial = Data().material != kNoMaterial ? 1 : 0;
    return S_OK;
  }
  HRESULT GetMaterial(SketchUpMaterial** material) override {
    TAVRIN_OPERATION(SketchUpElement, GetMaterial, material);
    return HandMaterial(State(), Data().material, material);
  }
  HRESULT GetName(BSTR* name) override {
    TAVRIN_OPERATION(SketchUpComponentInstance, GetName, name);
    return MakeBstr(Data().name, name);
  }
  HRESULT GetTransform(SketchUpTransform** transform) override {
    TAVRIN_OPERATION(SketchUpComponentInstance, GetTransform, transform);
    return HandTransform(Data().matrix, transform);
  }

 private:
  const Instance& Data() const { return model().instances[index_]; }
};

class CollectionObject final : public ComObject<SketchUpCollection> {
 public:
  // `container_` refers into the model's container list, which does not change after reading.
  CollectionObject(DocumentState* state, std::size_t container, EntityKind kind)
      : state_(state), container_(state->model().containers[container]), kind_(kind) {}

  HRESULT GetCount(std::int32_t* count) override {
    TAVRIN_OPERATION(SketchUpCollection, GetCount, count);
    *count = static_cast<std::int32_t>(Count());
    return S_OK;
  }
  HRESULT GetItem(std::int32_t index, IUnknown** item) override {
    TAVRIN_OPERATION(SketchUpCollection, GetItem, item);
    const std::size_t count = Count();
    if (index < 0 || static_cast<std::size_t>(index) >= count) {
      return count == 0 ? Fail(E_INVALIDARG, "SketchUpCollection::GetItem: the collection is empty")
                        : OutOfRange("SketchUpCollection::GetItem", index, 0, count - 1);
    }
    const auto i = static_cast<std::size_t>(index);
    // A container's entities are contiguous, so the item's model index is the container's first
    // index plus `i`. With firstFace 100, item 2 is face 102.
    switch (kind_) {
      case EntityKind::kFace:
        return Hand<SketchUpFace>(MakeObject<FaceObject>(state_.get(), container_.firstFace + i), item);
      case EntityKind::kGroup:
        return Hand<SketchUpGroup>(MakeObject<GroupObject>(state_.get(), container_.firstGroup + i), item);
      case EntityKind::kInstance:
        return Hand<SketchUpComponentInstance>(MakeObject<InstanceObject>(state_.get(), container_.firstInstance + i),
                                               item);
      // This file makes no collection of kind kUvHelper; such a collection would count 0 items and
      // answer E_FAIL here.
      case EntityKind::kUvHelper: break;
    }
    return E_FAIL;
  }

 private:
  // The count of the collection's kind in this container. The kinds without a list count 0.
  std::size_t Count() const {
    switch (kind_) {
      case EntityKind::kFace: return container_.faceCount;
      case EntityKind::kGroup: return container_.groupCount;
      case EntityKind::kInstance: return container_.instanceCount;
      case EntityKind::kUvHelper: break;
    }
    return 0;
  }

  StateRef state_;
  const Container& container_;
  EntityKind kind_;
};

HRESULT HandCollection(DocumentState* state, std::size_t container, EntityKind kind, SketchUpCollection** out) {
  return Hand<SketchUpCollection>(MakeObject<CollectionObject>(state, container, kind), out);
}

// --- document ---------------------------------------------------------------------------------

class DocumentObject final : public EntitiesOf<DocumentObject, ComObject<SketchUpDocument, SketchUpEntities>> {
 public:
  // The document is the entities of container 0, the top level, and also serves the camera and
  // pages.
  explicit DocumentObject(DocumentState* state) : state_(state) {}
  DocumentState* State() const { return state_.get(); }
  std::size_t ContainerIndex() const { return 0; }

  HRESULT GetCamera(SketchUpCamera** camera) override {
    TAVRIN_OPERATION(SketchUpDocument, GetCamera, camera);
    return HandCamera(state_->model().camera, camera);
  }
  HRESULT GetPages(SketchUpPages** pages) override {
    TAVRIN_OPERATION(SketchUpDocument, GetPages, pages);
    return Hand<SketchUpPages>(MakeObject<PagesObject>(state_.get()), pages);
  }

 private:
  StateRef state_;
};

}  // namespace

// The document object is returned as MakeObject gives it, without going through Hand.
SketchUpDocument* MakeDocument(DocumentState* state) { return MakeObject<DocumentObject>(state); }

}  // namespace Tavrin::SketchUpReader
