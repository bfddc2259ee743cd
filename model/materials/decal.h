#pragma once
// CTavrinDecal: an image projected onto a set of 3D objects.

#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/core/entity.h"
#include "model/geometry/3d_vertex.h"
#include "model/geometry/matrix.h"
#include "model/materials/texture.h"

namespace Tavrin {

// Behavior and limitations:
// - Lists the 3D objects it is applied to by handle; one of them is the reference object, whose
//   world matrix at the time it became the reference is kept as the reference matrix. When the
//   reference leaves, the first remaining object takes over and the reference matrix follows it.
// - The object set changes only through AddObject and RemoveObject (which the objects' SetDecal
//   calls); destroying a decal or an object does not update the other side.
// - No operation of the model interprets the aspect, projection matrix, direction or up vector.
// - Reflection: 0 "Name" (String), 1 "Texture Filename" and 2 "Mask File" (FileName, the image and
//   mask textures' file names); the count is 3. A reported change goes to the texture, which then
//   normalises the name and resets its angle, scales and folder.
// - The record holds no entity record (no name, handle or hidden flag): the image and mask textures'
//   records, Int(object count) and the object handles in set order, Double aspect, the projection
//   matrix, direction, up, the reference matrix and the reference object's handle. Load adds the
//   handles read to the objects already listed.
class CTavrinDecal : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinDecal* Create(CTavrinDocument* document);
  // A new decal in `document` (null: the registry's default document) with the source's name,
  // image and mask textures, aspect, projection matrix, direction and up vector; no objects, no
  // reference.
  static CTavrinDecal* CloneInto(CTavrinDocument* document, const CTavrinDecal* source);

  int GetType() const override { return EntityType::kDecal; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kDecal; }
  // CloneInto the registry's default document.
  CTavrinDataMembersManager* Duplicate() override;
  // From another decal: its name and both textures. Anything else changes nothing.
  void AssignFrom(const CTavrinDataMembersManager* other) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // Appends, in set order, the objects whose handles resolve to 3D objects.
  void GetObjects(std::vector<CTavrin3DObject*>& objects) const;
  // The first object becomes the reference. Null changes nothing.
  void AddObject(CTavrin3DObject* object);
  // Nothing for null or an object not listed. When the reference leaves and objects remain, the
  // first remaining one that resolves becomes the reference and the reference matrix is carried
  // over to it: R = W_new x W_old^-1 x R. When none resolves, the reference stays as it was.
  void RemoveObject(CTavrin3DObject* object);

  const CTavrinIDSet& GetObjectIDs() const { return objects_; }
  const CTavrinID& GetReferenceObjectID() const { return referenceObject_; }
  const CTavrinMatrix& GetReferenceMatrix() const { return referenceMatrix_; }
  CTavrinTexture& GetImageTexture() { return imageTexture_; }
  CTavrinTexture& GetMaskTexture() { return maskTexture_; }
  double GetAspect() const { return aspect_; }
  void SetAspect(double aspect) { aspect_ = aspect; }
  const CTavrinMatrix& GetProjectionMatrix() const { return projectionMatrix_; }
  void SetProjectionMatrix(const CTavrinMatrix& matrix) { projectionMatrix_ = matrix; }
  const CTavrin3DVertex& GetDirection() const { return direction_; }
  void SetDirection(const CTavrin3DVertex& direction) { direction_ = direction; }
  const CTavrin3DVertex& GetUp() const { return up_; }
  void SetUp(const CTavrin3DVertex& up) { up_ = up; }

 private:
  CTavrinIDSet objects_;
  CTavrinTexture imageTexture_;
  CTavrinTexture maskTexture_;
  double aspect_ = 4.0 / 3.0;
  CTavrinMatrix projectionMatrix_;
  CTavrin3DVertex direction_{0.0, 0.0, 1.0};
  CTavrin3DVertex up_{1.0, 0.0, 0.0};
  CTavrinMatrix referenceMatrix_;
  CTavrinID referenceObject_;
};

}  // namespace Tavrin
