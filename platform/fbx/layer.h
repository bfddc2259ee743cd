#pragma once
// The layer of a mesh and its elements: normals, texture coordinates, the diffuse textures and the
// materials, each with its mapping and reference mode.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fbx/types.h"
#include "platform/huge_pages.h"

namespace Tavrin::Platform::Fbx {

class Texture;

// Which mesh part an element's entries belong to.
enum class MappingMode { ByControlPoint, ByPolygon };
// Whether the entries are the direct values or indices into the direct array.
enum class ReferenceMode { Direct, IndexToDirect };

// A growable array of an element's values or indices.
template <typename T>
class LayerArray {
 public:
  // Appends and answers the new entry's index.
  int Add(const T& value) {
    values_.push_back(value);
    return static_cast<int>(values_.size()) - 1;
  }
  // Answers false, changing nothing, for an index outside the array.
  bool SetAt(int index, const T& value) {
    if (index < 0 || index >= GetCount()) return false;
    values_[index] = value;
    return true;
  }
  const T& GetAt(int index) const { return values_.at(index); }
  int GetCount() const { return static_cast<int>(values_.size()); }
  void Reserve(int count) { ReserveOnHugePages(values_, count < 0 ? 0 : static_cast<std::size_t>(count)); }
  void Clear() { values_.clear(); }
  std::span<const T> Values() const { return values_; }

 private:
  std::vector<T> values_;
};

class LayerElement {
 public:
  virtual ~LayerElement() = default;
  const std::string& GetName() const { return name_; }
  void SetMappingMode(MappingMode mode) { mapping_ = mode; }
  MappingMode GetMappingMode() const { return mapping_; }
  void SetReferenceMode(ReferenceMode mode) { reference_ = mode; }
  ReferenceMode GetReferenceMode() const { return reference_; }

 protected:
  LayerElement(std::string_view name, MappingMode mapping, ReferenceMode reference)
      : name_(name), mapping_(mapping), reference_(reference) {}

 private:
  std::string name_;
  MappingMode mapping_;
  ReferenceMode reference_;
};

// Normals; written by control point and direct (one normal per control point).
class LayerElementNormal : public LayerElement {
 public:
  explicit LayerElementNormal(std::string_view name)
      : LayerElement(name, MappingMode::ByControlPoint, ReferenceMode::Direct) {}
  LayerArray<Double3>& GetDirectArray() { return direct_; }
  const LayerArray<Double3>& GetDirectArray() const { return direct_; }

 private:
  LayerArray<Double3> direct_;
};

// Texture coordinates (u, v); written by control point and direct.
class LayerElementUV : public LayerElement {
 public:
  explicit LayerElementUV(std::string_view name)
      : LayerElement(name, MappingMode::ByControlPoint, ReferenceMode::Direct) {}
  LayerArray<Double2>& GetDirectArray() { return direct_; }
  const LayerArray<Double2>& GetDirectArray() const { return direct_; }

 private:
  LayerArray<Double2> direct_;
};

// The textures of a channel; written by polygon with an index into the direct array per polygon
// (-1 for none). Blend mode "Translucent", alpha 1.
class LayerElementTexture : public LayerElement {
 public:
  explicit LayerElementTexture(std::string_view name)
      : LayerElement(name, MappingMode::ByPolygon, ReferenceMode::IndexToDirect) {}
  LayerArray<Texture*>& GetDirectArray() { return direct_; }
  const LayerArray<Texture*>& GetDirectArray() const { return direct_; }
  LayerArray<int>& GetIndexArray() { return index_; }
  const LayerArray<int>& GetIndexArray() const { return index_; }

 private:
  LayerArray<Texture*> direct_;
  LayerArray<int> index_;
};

// The material of each polygon: an index into the materials of the mesh's node (-1 for none);
// written by polygon, index to direct.
class LayerElementMaterial : public LayerElement {
 public:
  explicit LayerElementMaterial(std::string_view name)
      : LayerElement(name, MappingMode::ByPolygon, ReferenceMode::IndexToDirect) {}
  LayerArray<int>& GetIndexArray() { return index_; }
  const LayerArray<int>& GetIndexArray() const { return index_; }

 private:
  LayerArray<int> index_;
};

// The elements a layer uses (each may be null). The mesh owns the elements.
class Layer {
 public:
  void SetNormals(LayerElementNormal* element) { normals_ = element; }
  LayerElementNormal* GetNormals() const { return normals_; }
  // The texture coordinates of the diffuse channel.
  void SetUVs(LayerElementUV* element) { uvs_ = element; }
  LayerElementUV* GetUVs() const { return uvs_; }
  void SetDiffuseTextures(LayerElementTexture* element) { diffuseTextures_ = element; }
  LayerElementTexture* GetDiffuseTextures() const { return diffuseTextures_; }
  void SetMaterials(LayerElementMaterial* element) { materials_ = element; }
  LayerElementMaterial* GetMaterials() const { return materials_; }

 private:
  LayerElementNormal* normals_ = nullptr;
  LayerElementUV* uvs_ = nullptr;
  LayerElementTexture* diffuseTextures_ = nullptr;
  LayerElementMaterial* materials_ = nullptr;
};

}  // namespace Tavrin::Platform::Fbx
