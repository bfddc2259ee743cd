/*
 * Stores control points and polygons as one flat corner array plus each polygon's start offset,
 * with every polygon's last corner kept complemented. Each BeginPolygon also appends the polygon's
 * material and texture indices to layer 0's elements, so set those before adding polygons.
 */
#include "platform/fbx/mesh.h"

#include <cassert>

#include "platform/huge_pages.h"

namespace Tavrin::Platform::Fbx {

Mesh::Mesh(std::string_view name, std::int64_t id) : NodeAttribute(name, id) {}

void Mesh::InitControlPoints(int count) {
  // A negative count empties the points; resize keeps the existing points.
  const std::size_t size = count < 0 ? 0 : static_cast<std::size_t>(count);
  ReserveOnHugePages(controlPoints_, size);
  controlPoints_.resize(size);
}

Layer* Mesh::GetLayer(int index) { return index == 0 ? layer_.get() : nullptr; }

const Layer* Mesh::GetLayer(int index) const { return index == 0 ? layer_.get() : nullptr; }

int Mesh::CreateLayer() {
  // A second call keeps the existing layer.
  if (layer_) return -1;
  layer_ = std::make_unique<Layer>();
  return 0;
}

LayerElementNormal* Mesh::CreateElementNormal(std::string_view name) {
  auto* element = new LayerElementNormal(name);
  // The mesh owns the element, so the pointer lives as long as the mesh.
  elements_.emplace_back(element);
  return element;
}

LayerElementUV* Mesh::CreateElementUV(std::string_view name) {
  auto* element = new LayerElementUV(name);
  elements_.emplace_back(element);
  return element;
}

LayerElementTexture* Mesh::CreateElementTexture(std::string_view name) {
  auto* element = new LayerElementTexture(name);
  elements_.emplace_back(element);
  return element;
}

LayerElementMaterial* Mesh::CreateElementMaterial(std::string_view name) {
  auto* element = new LayerElementMaterial(name);
  elements_.emplace_back(element);
  return element;
}

void Mesh::BeginPolygon(int material, int texture) {
  assert(!inPolygon_ && "EndPolygon before the next BeginPolygon");
  inPolygon_ = true;
  polygonStarts_.push_back(static_cast<std::uint32_t>(corners_.size()));
  AppendPolygonEntries(material, texture);
}

void Mesh::AddPolygon(int controlPoint) {
  assert(inPolygon_ && "AddPolygon between BeginPolygon and EndPolygon");
  if (!inPolygon_) return;
  // The corner added last is no longer the polygon's last: store it plainly again.
  if (corners_.size() > polygonStarts_.back()) corners_.back() = ~corners_.back();
  // For corners 3 then 5, [~3] becomes [3, ~5]; the size check leaves the previous polygon's last
  // corner complemented.
  corners_.push_back(~controlPoint);
}

void Mesh::EndPolygon() { inPolygon_ = false; }

void Mesh::ReservePolygons(int polygons, int corners) {
  ReserveOnHugePages(polygonStarts_, polygons < 0 ? 0 : static_cast<std::size_t>(polygons));
  ReserveOnHugePages(corners_, corners < 0 ? 0 : static_cast<std::size_t>(corners));
}

int Mesh::GetPolygonSize(int polygon) const {
  // The end is the next polygon's start, or the corner count for the last polygon: starts [0, 3]
  // with 7 corners give polygon 1 a size of 4.
  const std::size_t end = std::size_t(polygon) + 1 < polygonStarts_.size()
                              ? polygonStarts_[polygon + 1]
                              : corners_.size();
  return static_cast<int>(end - polygonStarts_.at(polygon));
}

int Mesh::GetPolygonVertex(int polygon, int corner) const {
  const std::size_t at = std::size_t(polygonStarts_.at(polygon)) + corner;
  const std::int32_t stored = corners_.at(at);
  // Only a polygon's final corner is complemented, so only that corner is undone.
  return at + 1 == std::size_t(polygonStarts_.at(polygon)) + GetPolygonSize(polygon) ? ~stored : stored;
}

}  // namespace Tavrin::Platform::Fbx
