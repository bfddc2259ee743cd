#pragma once
// The generated models the benchmarks share: the wavy terrain mesh of the FBX benchmarks and the
// textured grid description of the import and conversion benchmarks.

#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

namespace Tavrin::Bench {

// The terrain: kTerrainSide x kTerrainSide points at whole x and y, two triangles per square.
constexpr int kTerrainSide = 708;  // 708 x 708 points: 999,698 triangles
constexpr int kTerrainTriangles = 2 * (kTerrainSide - 1) * (kTerrainSide - 1);

inline double TerrainHeight(int x, int y) { return 0.1 * std::sin(x * 0.05) * std::cos(y * 0.05); }
inline std::array<double, 3> TerrainNormal(int x, int y) {
  return {-0.1 * std::cos(x * 0.05), 0.1 * std::sin(y * 0.05), 1.0};
}
// Texture coordinates run from 0 to 1 across the terrain.
inline double TerrainTextureCoordinate(int i) { return i / double(kTerrainSide - 1); }

// The point index of corner k of triangle t: square s gives triangles 2s (a b d) and 2s + 1 (a d c).
inline int TerrainCorner(int t, int k) {
  const int square = t / 2, x = square % (kTerrainSide - 1), y = square / (kTerrainSide - 1);
  const int a = y * kTerrainSide + x, b = a + 1, c = a + kTerrainSide, d = c + 1;
  static const int kFirst[3] = {0, 1, 3}, kSecond[3] = {0, 3, 2};
  const int corners[4] = {a, b, c, d};
  return corners[(t % 2 == 0 ? kFirst : kSecond)[k]];
}

// The shortest text that reads back as `value`.
inline void AppendNumber(std::string& out, double value) {
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Writes grid.skp, the description of an n x n point grid (2 (n - 1)^2 triangles) with one textured
// material, and its image grid.png into `folder` (ending with '/'); answers the number of triangles.
// With `obj` given, it also receives the same triangles as OBJ text.
inline long WriteGridDescription(const std::string& folder, int n, std::string* obj = nullptr) {
  std::ofstream(folder + "grid.png", std::ios::binary) << "image";
  std::string points, uvq, normals, polygons;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double px = x * 0.1, py = y * 0.1, pz = ((x * 7 + y * 13) % 17) * 0.01;
      const double u = static_cast<double>(x) / n, v = static_cast<double>(y) / n;
      const char* comma = x + y > 0 ? "," : "";
      points += comma, points += '[', AppendNumber(points, px), points += ',', AppendNumber(points, py);
      points += ',', AppendNumber(points, pz), points += ']';
      uvq += comma, uvq += '[', AppendNumber(uvq, u), uvq += ',', AppendNumber(uvq, v), uvq += ']';
      normals += comma, normals += "[0,0,1]";
      if (obj != nullptr) {
        *obj += "v ", AppendNumber(*obj, px), *obj += ' ', AppendNumber(*obj, py), *obj += ' ', AppendNumber(*obj, pz);
        *obj += "\nvt ", AppendNumber(*obj, u), *obj += ' ', AppendNumber(*obj, v), *obj += "\nvn 0 0 1\n";
      }
    }
  }
  long triangles = 0;
  for (int y = 0; y + 1 < n; ++y) {
    for (int x = 0; x + 1 < n; ++x) {
      const int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
      for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
        polygons += triangles > 0 ? ",[" : "[";
        if (obj != nullptr) *obj += 'f';
        for (int k = 0; k < 3; ++k) {
          const std::string index = std::to_string(t[k]);
          polygons += k > 0 ? "," : "", polygons += index;
          if (obj != nullptr) *obj += ' ', *obj += index, *obj += '/', *obj += index, *obj += '/', *obj += index;
        }
        polygons += ']';
        if (obj != nullptr) *obj += '\n';
        ++triangles;
      }
    }
  }
  std::ofstream(folder + "grid.skp", std::ios::binary)
      << R"({"materials": [{"name": "Grid", "texture": {"name": "grid.tga", "image": "grid.png"}}],)"
      << R"( "entities": {"faces": [{"front": "Grid", "points": [)" << points << "], \"normals\": [" << normals
      << "], \"front_uvq\": [" << uvq << "], \"polygons\": [" << polygons << "]}]}}";
  return triangles;
}

}  // namespace Tavrin::Bench
