#pragma once
// The model a description holds, as the component's objects serve it: flat arrays indexed by
// number, immutable once read and validated.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "components/sketchup_reader/json_tree.h"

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

// A face keeps the arrays of its description as they were read (three doubles per point; corners as
// whole numbers), so that even a mesh of millions of points is taken over without a copy.
struct Face {
  bool hidden = false;
  std::int32_t front = kNoMaterial;
  std::int32_t back = kNoMaterial;
  std::size_t pointCount = 0;
  std::size_t polygonCount = 0;
  NumberArray positions;
  NumberArray normals;            // empty: every point has `faceNormal`
  NumberArray frontUvq, backUvq;  // empty: every point has (0, 0, 1)
  std::array<double, 3> faceNormal{0.0, 0.0, 1.0};
  // Polygon p (from 0) has the corners corners[polygonStarts[p]] up to corners[polygonStarts[p + 1]],
  // or `polygonSize` corners from p * polygonSize when polygonStarts is empty (all polygons alike).
  std::vector<std::size_t> polygonStarts;
  std::size_t polygonSize = 0;
  NumberArray corners;

  std::size_t PolygonStart(std::size_t p) const { return polygonStarts.empty() ? p * polygonSize : polygonStarts[p]; }
  std::size_t PolygonSize(std::size_t p) const {
    return polygonStarts.empty() ? polygonSize : polygonStarts[p + 1] - polygonStarts[p];
  }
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

  Camera camera;
  std::vector<Page> pages;
};

}  // namespace Tavrin::SketchUpReader
