#pragma once
// The model a description holds, as the component's objects serve it: flat arrays indexed by
// number, immutable once read and validated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "components/sketchup_reader/flat_array.h"

namespace Tavrin::SketchUpReader {

inline constexpr std::int32_t kNoMaterial = -1;

struct Material {
  std::u16string name;
  bool hasColor = false;
  std::uint8_t red = 255, green = 255, blue = 255;
  double opacity = 1.0;
  bool usesOpacity = false;
  bool hasTexture = false;
  std::u16string textureName;  // as the description gives it, folders included
  std::u16string writtenName;  // the file WriteAllTextures writes: no folder, "tga" becomes "png"
  std::string imagePath;       // the image file copied under the written name (UTF-8)
};

// The faces, groups and instances of one container are contiguous in the model's lists.
struct Container {
  std::size_t firstFace = 0, faceCount = 0;
  std::size_t firstGroup = 0, groupCount = 0;
  std::size_t firstInstance = 0, instanceCount = 0;
};

inline constexpr std::size_t kAbsent = SIZE_MAX;

// A face's values lie in the model's pools: three doubles per point from `firstPoint`, and its
// normals and coordinates from their own offsets (in doubles) when the description gives them.
struct Face {
  bool hidden = false;
  std::int32_t front = kNoMaterial;
  std::int32_t back = kNoMaterial;
  std::size_t pointCount = 0;
  std::size_t polygonCount = 0;
  std::size_t firstPoint = 0;
  std::size_t normalsAt = kAbsent;   // absent: every point has `faceNormal`
  std::size_t frontUvqAt = kAbsent;  // absent: every point has (0, 0, 1)
  std::size_t backUvqAt = kAbsent;
  std::size_t firstPolygon = 0;  // into the model's polygonStarts
  std::array<double, 3> faceNormal{0.0, 0.0, 1.0};
};

using Matrix = std::array<double, 16>;  // column by column

struct Group {
  std::u16string name;
  bool hidden = false;
  std::int32_t material = kNoMaterial;
  Matrix matrix{};
  std::size_t container = 0;
};

struct Instance {
  std::u16string name;
  bool hidden = false;
  std::int32_t material = kNoMaterial;
  Matrix matrix{};
  std::size_t definition = 0;  // the container of its definition
};

struct Camera {
  std::array<double, 3> position{}, target{}, up{}, distancePoint{};
  double fieldOfView = 35.0;
};

struct Page {
  std::u16string name;
  Camera camera;
};

struct Model {
  std::vector<Material> materials;
  std::vector<Container> containers;  // 0 is the top level
  FlatArray<Face> faces;  // a million of them in a big model: kept flat
  // The pools of the faces' values. Polygon p has the corners corners[polygonStarts[p]] up to
  // corners[polygonStarts[p + 1]].
  NumberArray positions, normals, frontUvq, backUvq;
  FlatArray<std::int32_t> corners;
  FlatArray<std::size_t> polygonStarts;
  std::vector<Group> groups;
  std::vector<Instance> instances;

  Camera camera;
  std::vector<Page> pages;
};

}  // namespace Tavrin::SketchUpReader
