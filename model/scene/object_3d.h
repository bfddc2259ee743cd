#pragma once
// CTavrin3DObject: the scene node that shows a mesh.

#include "model/core/forward.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

// Places a geometry with a material, texture coordinates and optionally a decal with its own
// transform and texture coordinates; all six are handles.
//
// Behavior and limitations:
// - The setters keep the user sets of the geometry, the material and the texture-coordinates table,
//   and the holder-hidden flags of the handles they set; hiding the object passes the state on to
//   all six handles. The destructor leaves only the material's users.
// - An object outside the default document that is given a material of the default document refers
//   to a copy of it made in its own document.
// - Contributes its geometry's box (the type code 0x1 in the flags leaves it out).
// - The record: the scene-node record, then the six handles in the order geometry, material,
//   texture coordinates, decal, decal transform, decal texture coordinates.
class CTavrin3DObject : public CTavrinSceneNode {
 public:
  CTavrin3DObject();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrin3DObject* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::k3DObject; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::k3DGeom; }
  void SetHidden(bool hidden) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // Nothing for a hidden or suppressed object. The children's boxes, then (unless the flags hold
  // 0x1) the geometry's box, computed once and cached; an empty or single-point box is not added.
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) override;
  // A new object in `target` with this object's name and six references (as handles: they still
  // name this object's entities until RemapAfterClone).
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;
  // Mask 0x4: the material becomes its copy in `document`; 0x8: the geometry an empty geometry
  // there; 0x1000: the decal its copy there, with copies of the decal transform and texture
  // coordinates (each only when it exists). Null `document`: this object's own. A source material,
  // geometry or decal is copied once per target document for the whole process; later remaps into
  // that document reuse the copy while it exists. The decal transform and texture coordinates are
  // copied anew for every object.
  void RemapAfterClone(CTavrinDocument* document, unsigned mask) override;
  // Takes the other object's six references and name through the setters.
  virtual void CopyFrom(CTavrin3DObject* other);

  void SetGeometry(CTavrinGeometry* geometry);
  void SetMaterial(CTavrinMaterial* material);
  void SetTextureCoordinatesTable(CTavrinTextureCoordinatesTable* table);
  void SetDecal(CTavrinDecal* decal);
  void SetDecalTransform(CTavrinTransform* transform);
  void SetDecalTextureCoordinates(CTavrinTextureCoordinatesTable* table);
  // Null when unset or when the handle names another class.
  CTavrinGeometry* GetGeometry() const;
  CTavrinMaterial* GetMaterial() const;
  CTavrinTextureCoordinatesTable* GetTextureCoordinatesTable() const;
  CTavrinDecal* GetDecal() const;
  CTavrinTransform* GetDecalTransform() const;
  CTavrinTextureCoordinatesTable* GetDecalTextureCoordinates() const;
  const CTavrinID& GetGeometryID() const { return geometry_; }
  const CTavrinID& GetMaterialID() const { return material_; }
  const CTavrinID& GetTextureCoordinatesTableID() const { return textureCoordinates_; }
  const CTavrinID& GetDecalID() const { return decal_; }
  const CTavrinID& GetDecalTransformID() const { return decalTransform_; }
  const CTavrinID& GetDecalTextureCoordinatesID() const { return decalTextureCoordinates_; }

  // Whether the vertex normals point against the winding of the faces, seen in world space (the
  // placement's mirroring counts). The first polygon with at least three corners inside the
  // tables and a face normal that is not degenerate decides: its face normal (summed over all
  // corners) against the running sum of the normals of the polygons met so far. False when no
  // polygon decides or when the geometry or one of its tables is missing or empty.
  bool HasInvertedNormals();

 protected:
  // Only the document that lists the object destroys it; the object leaves its material's users.
  ~CTavrin3DObject() override;

 private:
  CTavrinID geometry_;
  CTavrinID material_;
  CTavrinID textureCoordinates_;
  CTavrinID decal_;
  CTavrinID decalTransform_;
  CTavrinID decalTextureCoordinates_;
};

}  // namespace Tavrin
