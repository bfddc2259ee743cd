#pragma once
// A polygon mesh attribute: control points, polygons and one layer of elements.

#include <cassert>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/fbx/layer.h"
#include "platform/fbx/node_attribute.h"
#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

// Behavior and limitations:
// - A mesh has at most one layer (layer 0).
// - BeginPolygon appends one entry per polygon to the index arrays of the material and diffuse
//   texture elements that layer 0 holds at that moment.
// - The file holds only what is consistent: a polygon with no corner, or with a corner outside
//   the control points, is left out together with its per-polygon entries; normals and texture
//   coordinates are written only when there is exactly one per control point; a material index
//   outside the node's materials, or a texture index outside the element's textures, is written
//   as -1.
class Mesh : public NodeAttribute {
 public:
  AttributeType GetAttributeType() const override { return AttributeType::Mesh; }

  // Resizes the control points to `count` (new ones at the origin).
  void InitControlPoints(int count);
  int GetControlPointsCount() const { return static_cast<int>(controlPoints_.size()); }
  // The control points, GetControlPointsCount() of them; valid until the next InitControlPoints.
  Double3* GetControlPoints() { return controlPoints_.data(); }
  std::span<const Double3> ControlPoints() const { return controlPoints_; }

  // Answers the layer, or null when there is none at that index.
  Layer* GetLayer(int index);
  const Layer* GetLayer(int index) const;
  int GetLayerCount() const { return layer_ ? 1 : 0; }
  // Creates layer 0 and answers its index; -1 when it exists already.
  int CreateLayer();

  // Elements made on the mesh and owned by it; set them on the layer to use them.
  LayerElementNormal* CreateElementNormal(std::string_view name);
  LayerElementUV* CreateElementUV(std::string_view name);
  LayerElementTexture* CreateElementTexture(std::string_view name);
  LayerElementMaterial* CreateElementMaterial(std::string_view name);

  // Polygons: BeginPolygon, one AddPolygon per corner (a control-point index), EndPolygon.
  // `material` indexes the node's materials and `texture` the diffuse texture element's direct
  // array; -1 for none.
  void BeginPolygon(int material = -1, int texture = -1);
  void AddPolygon(int controlPoint);
  void EndPolygon();
  void ReservePolygons(int polygons, int corners);
  // A whole polygon at once: BeginPolygon(material, texture), AddPolygon for each of `corners`,
  // EndPolygon.
  // Inline: exporters call it once per polygon of large meshes.
  void AddWholePolygon(std::span<const int> corners, int material = -1, int texture = -1) {
    assert(!inPolygon_ && "EndPolygon before the next polygon");
    polygonStarts_.push_back(static_cast<std::uint32_t>(corners_.size()));
    AppendPolygonEntries(material, texture);
    for (const int corner : corners) corners_.push_back(corner);
    if (!corners.empty()) corners_.back() = ~corners_.back();
  }

  int GetPolygonCount() const { return static_cast<int>(polygonStarts_.size()); }
  int GetPolygonSize(int polygon) const;
  int GetPolygonVertex(int polygon, int corner) const;
  // Every polygon's corners in order, in the file's encoding: the last corner of each polygon is
  // stored as -(index + 1) (its bitwise complement), so that a file can take the array as it is.
  // PolygonStarts gives where each polygon starts among them.
  std::span<const std::int32_t> EncodedCorners() const { return corners_; }
  std::span<const std::uint32_t> PolygonStarts() const { return polygonStarts_; }

 private:
  friend class Manager;
  Mesh(std::string_view name, std::int64_t id);

  // A polygon's entries in the index arrays of the layer's per-polygon material and texture elements.
  void AppendPolygonEntries(int material, int texture) {
    if (!layer_) return;
    if (LayerElementMaterial* m = layer_->GetMaterials(); m && m->GetMappingMode() == MappingMode::ByPolygon) {
      m->GetIndexArray().Add(material);
    }
    if (LayerElementTexture* t = layer_->GetDiffuseTextures(); t && t->GetMappingMode() == MappingMode::ByPolygon) {
      t->GetIndexArray().Add(texture);
    }
  }

  std::vector<Double3> controlPoints_;
  std::unique_ptr<Layer> layer_;
  std::vector<std::unique_ptr<LayerElement>> elements_;
  // The last corner of every polygon, the open one included, is kept complemented.
  std::vector<std::int32_t> corners_;
  std::vector<std::uint32_t> polygonStarts_;
  bool inPolygon_ = false;
};

}  // namespace Tavrin::Platform::Fbx
