#pragma once
// The model a description holds, as the component's objects serve it: flat arrays indexed by
// number, immutable once read and validated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

struct Face {
  bool hidden = false;
  std::int32_t front = kNoMaterial;
  std::int32_t back = kNoMaterial;
  std::size_t firstPoint = 0, pointCount = 0;      // into the model's point arrays
  std::size_t firstPolygon = 0, polygonCount = 0;  // into the model's polygonStarts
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
  std::vector<Face> faces;
  std::vector<Group> groups;
  std::vector<Instance> instances;

  // Three doubles per point, indexed by Face::firstPoint + i.
  std::vector<double> positions, normals, frontUvq, backUvq;
  // Polygon p's corners are corners[polygonStarts[p]] up to corners[polygonStarts[p + 1]].
  std::vector<std::size_t> polygonStarts{0};
  std::vector<std::int32_t> corners;

  Camera camera;
  std::vector<Page> pages;
};

}  // namespace Tavrin::SketchUpReader
