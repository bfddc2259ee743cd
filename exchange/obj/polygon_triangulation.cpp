/*
 * Triangulates one polygon by building a temporary osg::Geometry with a single GL_POLYGON and
 * letting osgUtil::Tessellator rework it. It then reads the vertex arrays back and collects the
 * triangles of every resulting primitive through TriangleCollector. TriangulatePolygon answers the
 * positions, attributes and triangles in a CTavrinPolygonTriangulation, whose triangle indices are
 * local to the polygon. TriangulateFace gathers the corners from the shared tables, calls it, and
 * falls back to a fan when nothing comes back. It then appends the vertices and shifted triangles
 * to the tables.
 */
#include "exchange/obj/polygon_triangulation.h"

#include <utility>

#include <osg/Geometry>
#include <osgUtil/Tessellator>

#include "exchange/obj/osg_polygons_visitor.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"

namespace Tavrin {

namespace {

// Collects the triangles into a list instead of a polygons table.
class TriangleCollector : public CTavrinOsgPolygonsVisitor {
 public:
  // The base gets a null sink because EmitTriangle is overridden and never reaches it. The list is
  // borrowed and must outlive the collector.
  explicit TriangleCollector(std::vector<std::array<unsigned int, 3>>& triangles)
      : CTavrinOsgPolygonsVisitor(nullptr), triangles_(triangles) {}

 protected:
  void EmitTriangle(unsigned int a, unsigned int b, unsigned int c) override { triangles_.push_back({a, b, c}); }

 private:
  std::vector<std::array<unsigned int, 3>>& triangles_;
};

// Copies a span into a new OSG array held by ref_ptr, so the geometry shares ownership of it.
template <class Array, class Element>
osg::ref_ptr<Array> MakeArray(std::span<const Element> values) {
  if (values.empty()) return nullptr;
  return new Array(values.begin(), values.end());
}

}  // namespace

// clear keeps each vector's capacity, which is what lets one result be reused from polygon to
// polygon.
void CTavrinPolygonTriangulation::Clear() {
  positions.clear();
  normals.clear();
  textureCoordinates.clear();
  triangles.clear();
}

bool TriangulatePolygon(std::span<const osg::Vec3f> positions, std::span<const osg::Vec3f> normals,
                        std::span<const osg::Vec2f> textureCoordinates, CTavrinPolygonTriangulation& result) {
  // Clearing first is what leaves result empty on each false return that follows.
  result.Clear();
  // Each attribute list must be empty or one per corner: 4 normals for 5 positions fails.
  if ((!normals.empty() && normals.size() != positions.size()) ||
      (!textureCoordinates.empty() && textureCoordinates.size() != positions.size())) {
    return false;
  }
  // Two or fewer corners enclose nothing; they are copied back unchanged, with no triangles and
  // true.
  if (positions.size() < 3) {
    result.positions.assign(positions.begin(), positions.end());
    result.normals.assign(normals.begin(), normals.end());
    result.textureCoordinates.assign(textureCoordinates.begin(), textureCoordinates.end());
    return true;
  }

  osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
  geometry->setVertexArray(MakeArray<osg::Vec3Array>(positions).get());
  if (!normals.empty()) geometry->setNormalArray(MakeArray<osg::Vec3Array>(normals).get(), osg::Array::BIND_PER_VERTEX);
  if (!textureCoordinates.empty()) geometry->setTexCoordArray(0, MakeArray<osg::Vec2Array>(textureCoordinates).get());
  // The whole outline is one GL_POLYGON primitive running from vertex 0 over every corner.
  geometry->addPrimitiveSet(new osg::DrawArrays(GL_POLYGON, 0, static_cast<GLsizei>(positions.size())));

  osg::ref_ptr<osgUtil::Tessellator> tessellator = new osgUtil::Tessellator;
  // The tessellator rewrites the geometry in place, so its arrays and primitive sets are read
  // afresh below.
  tessellator->retessellatePolygons(*geometry);

  // dynamic_cast yields null for an array of any other type, which the check below turns into
  // false.
  const auto* vertexArray = dynamic_cast<const osg::Vec3Array*>(geometry->getVertexArray());
  const auto* normalArray = dynamic_cast<const osg::Vec3Array*>(geometry->getNormalArray());
  const auto* coordinateArray = dynamic_cast<const osg::Vec2Array*>(geometry->getTexCoordArray(0));
  // Given attributes must still run one per vertex alongside the positions, or the triangle
  // indices could not address them.
  if (!vertexArray || (!normals.empty() && (!normalArray || normalArray->size() != vertexArray->size())) ||
      (!textureCoordinates.empty() && (!coordinateArray || coordinateArray->size() != vertexArray->size()))) {
    return false;
  }

  TriangleCollector collector(result.triangles);
  // Every primitive set left by the tessellator is walked, so strips or fans it produced become
  // triangles too.
  for (unsigned int i = 0; i < geometry->getNumPrimitiveSets(); ++i) geometry->getPrimitiveSet(i)->accept(collector);
  // Every triangle must index the arrays handed back.
  const unsigned int vertexCount = vertexArray->size();
  for (const std::array<unsigned int, 3>& triangle : result.triangles) {
    // An index past the vertex array would point outside the returned positions, so the whole
    // result is dropped.
    if (triangle[0] >= vertexCount || triangle[1] >= vertexCount || triangle[2] >= vertexCount) {
      result.Clear();
      return false;
    }
  }
  // Arrays are copied only after all checks passed, so a failure never leaves partial data in
  // result.
  result.positions.assign(vertexArray->begin(), vertexArray->end());
  if (!normals.empty()) result.normals.assign(normalArray->begin(), normalArray->end());
  if (!textureCoordinates.empty()) result.textureCoordinates.assign(coordinateArray->begin(), coordinateArray->end());
  return true;
}

bool TriangulateFace(std::span<const int> corners, CTavrinGeometry& geometry, CTavrinVerticiesTable& vertices,
                     CTavrinVerticiesNormalsTable* normals, CTavrinTextureCoordinatesTable* textureCoordinates) {
  // The polygons table is checked before any table is touched, so this false adds nothing.
  CTavrinPolygonsTable* polygons = geometry.GetPolygonsTable();
  if (!polygons) return false;

  // Each table result is copied at once: the next Get may overwrite it.
  const unsigned int tableSize = vertices.GetSize();
  std::vector<osg::Vec3f> positions, cornerNormals;
  std::vector<osg::Vec2f> cornerCoordinates;
  positions.reserve(corners.size());
  for (int corner : corners) {
    // Out-of-range corners are skipped: a 5-corner face with one bad corner is triangulated as 4.
    if (corner < 0 || static_cast<unsigned int>(corner) >= tableSize) continue;
    const auto position = static_cast<unsigned int>(corner);
    const CTavrin3DVertex point = vertices.GetVertex(position);
    // Positions are narrowed to float for the tessellator, and the copies appended later keep that
    // float precision.
    positions.emplace_back(static_cast<float>(point.X()), static_cast<float>(point.Y()), static_cast<float>(point.Z()));
    if (normals) {
      // Normals and texture coordinates are read at the same index as the position, one entry per
      // kept corner.
      const CTavrin3DVertex normal = normals->GetVertex(position);
      cornerNormals.emplace_back(static_cast<float>(normal.X()), static_cast<float>(normal.Y()), static_cast<float>(normal.Z()));
    }
    if (textureCoordinates) {
      const CTavrinTextureCoordinate coordinate = textureCoordinates->GetTextureCoordinate(position);
      cornerCoordinates.emplace_back(static_cast<float>(coordinate.u), static_cast<float>(coordinate.v));
    }
  }
  // Fewer than three usable corners leave every table unchanged.
  if (positions.size() < 3) return false;

  CTavrinPolygonTriangulation result;
  if (!TriangulatePolygon(positions, cornerNormals, cornerCoordinates, result) || result.triangles.empty()) {
    // The tessellator keeps nothing of an outline that covers no area by its winding rule (a square
    // traced twice over, corners on one line): the face must not vanish, so it becomes a fan from its
    // first corner over the corners as given.
    result.positions = std::move(positions);
    // The attribute lists are empty or one per kept corner, so they still run parallel to
    // positions.
    result.normals = std::move(cornerNormals);
    result.textureCoordinates = std::move(cornerCoordinates);
    result.triangles.clear();
    // n corners give n-2 triangles: 5 corners give 0-1-2, 0-2-3, 0-3-4.
    for (unsigned int i = 2; i < result.positions.size(); ++i) result.triangles.push_back({0, i - 1, i});
  }

  // The size is read before any vertex is appended, so local index 0 becomes the first new vertex.
  // With 100 vertices already present, triangle 0-1-2 is written as 100-101-102.
  const int offset = static_cast<int>(vertices.GetSize());
  for (const std::array<unsigned int, 3>& t : result.triangles) {
    polygons->AddTriangle(offset + static_cast<int>(t[0]), offset + static_cast<int>(t[1]), offset + static_cast<int>(t[2]),
                          false, 0, 0);
  }
  // Every vertex is appended as a fresh copy, even one shared with other faces, so the new
  // triangles index only these copies.
  for (std::size_t i = 0; i < result.positions.size(); ++i) {
    const osg::Vec3f& p = result.positions[i];
    vertices.AddVertex(p.x(), p.y(), p.z());
    // result.normals has one entry per position whenever normals is given, because
    // TriangulatePolygon checked the lengths or the fallback kept the corner lists.
    if (normals) normals->AddVertex(result.normals[i].x(), result.normals[i].y(), result.normals[i].z());
    if (textureCoordinates) textureCoordinates->AddTextureCoordinate(result.textureCoordinates[i].x(), result.textureCoordinates[i].y());
  }
  return true;
}

}  // namespace Tavrin
