/*
 * Merges vertices that share exact position and normal bits, and rebuilds smooth per-vertex
 * normals from face normals. CombineIdenticalVertices keys each vertex by its bit patterns, sorts
 * indices by key and maps each vertex to its group's first original index. It then compacts the
 * vertex and normal lists and rewrites face indices through that map. ComputeVertexNormals uses
 * IsValidFace to skip faces with out-of-range indices or fewer than three distinct corners.
 */
#include "platform/mesh.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace Tavrin::Platform {

namespace {

using VertexKey = std::array<std::uint32_t, 6>;

// Bit patterns order floats totally; 0 and -0 share one pattern so that they compare equal.
std::uint32_t KeyBits(float value) { return value == 0.0f ? 0u : std::bit_cast<std::uint32_t>(value); }

VertexKey MakeKey(const Vector3f& position, const Vector3f& normal) {
  return {KeyBits(position.x), KeyBits(position.y), KeyBits(position.z),
          KeyBits(normal.x),   KeyBits(normal.y),   KeyBits(normal.z)};
}

bool HasNan(const Vector3f& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }

}  // namespace

std::size_t Mesh::CombineIdenticalVertices() {
  const std::size_t count = vertices.size();
  // A mismatched normal list would leave some vertices without a key, so nothing is merged.
  if (count < 2 || normals.size() != count) return 0;

  std::vector<VertexKey> keys(count);
  for (std::size_t i = 0; i < count; ++i) keys[i] = MakeKey(vertices[i], normals[i]);
  std::vector<int> order(count);
  std::iota(order.begin(), order.end(), 0);
  // Stable, so that the first vertex of each group in the original order comes first.
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });

  // representative[i]: the lowest original index with the same key (i itself when unique).
  std::vector<int> representative(count);
  for (std::size_t start = 0; start < count;) {
    const int first = order[start];
    // Every member of a group has the first member's key bits, so checking the first member
    // decides NaN for the whole group.
    const bool mergeable = !HasNan(vertices[first]) && !HasNan(normals[first]);
    std::size_t end = start + 1;
    while (end < count && keys[order[end]] == keys[first]) ++end;
    for (std::size_t k = start; k < end; ++k) {
      const int index = order[k];
      representative[index] = mergeable ? first : index;
    }
    start = end;
  }

  std::vector<int> newIndex(count, -1);
  std::size_t kept = 0;
  // Compacts in place; kept never exceeds i, so no vertex is overwritten before it is read.
  for (std::size_t i = 0; i < count; ++i) {
    if (representative[i] != static_cast<int>(i)) continue;
    newIndex[i] = static_cast<int>(kept);
    vertices[kept] = vertices[i];
    normals[kept] = normals[i];
    ++kept;
  }
  for (MeshFace& face : faces) {
    for (int& index : face.vi) {
      // A representative is always kept, so this lookup is never -1. Example: vertices A, B, A
      // with equal normals give representatives 0, 1, 0 and new indices 0, 1, -1, so face index 2
      // becomes 0 and one vertex is reported removed.
      if (index >= 0 && static_cast<std::size_t>(index) < count) index = newIndex[representative[index]];
    }
  }
  vertices.resize(kept);
  normals.resize(kept);
  return count - kept;
}

bool Mesh::IsValidFace(const MeshFace& face) const {
  const int count = static_cast<int>(vertices.size());
  for (int index : face.vi) {
    if (index < 0 || index >= count) return false;
  }
  const int* v = face.vi;
  int distinct = 1;
  // The triangle form (a, b, c, c) counts 3 distinct corners and passes; (a, a, b, b) counts 2 and
  // fails.
  if (v[1] != v[0]) ++distinct;
  if (v[2] != v[0] && v[2] != v[1]) ++distinct;
  if (v[3] != v[0] && v[3] != v[1] && v[3] != v[2]) ++distinct;
  return distinct >= 3;
}

void Mesh::ComputeVertexNormals() {
  const std::size_t count = vertices.size();
  std::vector<Vector3f> sums(count);
  for (const MeshFace& face : faces) {
    if (!IsValidFace(face)) continue;
    const int* v = face.vi;
    // For a triangle stored as (a, b, c, c), the diagonals are c - a and c - b, whose cross
    // product is the triangle's own normal.
    const Vector3d diagonal1 = vertices[v[2]].ToDouble() - vertices[v[0]].ToDouble();
    const Vector3d diagonal2 = vertices[v[3]].ToDouble() - vertices[v[1]].ToDouble();
    const Vector3d normal = Cross(diagonal1, diagonal2);
    const double length = normal.Length();
    if (!(length > 0.0) || std::isinf(length)) continue;
    const Vector3f unit(normal * (1.0 / length));
    for (int k = 0; k < 4; ++k) {
      bool repeated = false;
      // A corner that repeats in the face, as c does in a triangle, adds the face's normal only
      // once.
      for (int j = 0; j < k; ++j) repeated = repeated || v[j] == v[k];
      if (!repeated) sums[v[k]] = sums[v[k]] + unit;
    }
  }

  normals.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const double length = sums[i].ToDouble().Length();
    if (length > 0.0 && std::isfinite(length)) {
      normals[i] = Vector3f(sums[i].ToDouble() * (1.0 / length));
    } else {
      normals[i] = Vector3f(0.0f, 0.0f, 1.0f);
    }
  }
}

}  // namespace Tavrin::Platform
