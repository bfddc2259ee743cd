#pragma once
// CTavrinObjectTables: the visible 3D objects and light sources of a scene, each with its world
// matrix, gathered for a writer.

#include <map>
#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

// A record of parallel lists: entry i of every per-object list describes the i-th collected object,
// entry i of the two light-source lists the i-th light source.
//
// Behavior and limitations:
// - Owns its matrix copies and index lists; every pointer is borrowed from the document.
// - `materials` lists the distinct materials in order of first use. Entry 0 is the no-material entry
//   (null from construction, mapped from the null pointer); objects without a material refer to it.
// - AddObject splits the quadrilaterals of the object's polygons table (once per table): the table
//   keeps each quadrilateral and gains the triangle (q0, q3, q2), so a consumer of the first three
//   entries of every polygon sees each face exactly once.
// - Copies are deep: the index lists are copied, not shared.
struct CTavrinObjectTables {
  CTavrinObjectTables();

  // Collects `object` under `world` and answers its position in the per-object lists.
  int AddObject(CTavrin3DObject* object, const CTavrinMatrix& world);
  // Collects `lightSource` under `world` and answers its position; null answers 0 and changes
  // nothing. The light it uses is listed once, on first use.
  int AddLightSource(CTavrinLightSource* lightSource, const CTavrinMatrix& world);
  // One count per collected object of the elements a writer writes for it: for the vertices (0x100),
  // normals (0x80) and texture-coordinates (0x20) codes the number of used vertices when that table
  // is present and not empty, else 0; for the polygons code (0x10) the polygon count. Empty for any
  // other code.
  std::vector<int> GetElementCounts(int typeCode) const;
  // Empties everything; the no-material entry is not put back.
  void Clear();

  std::vector<CTavrinMatrix> objectMatrices;
  std::vector<CTavrinMaterial*> materials;
  std::vector<int> objectMaterialIndices;
  std::vector<CTavrinGeometry*> geometries;
  std::vector<CTavrinTextureCoordinatesTable*> textureCoordinatesTables;
  std::vector<CTavrinVerticiesTable*> verticesTables;
  std::vector<CTavrinVerticiesNormalsTable*> normalsTables;
  std::vector<CTavrinPolygonsTable*> polygonsTables;
  std::vector<CTavrin3DObject*> objects;
  std::vector<CTavrinLightSource*> lightSources;
  std::vector<CTavrinLight*> lights;
  std::vector<CTavrinMatrix> lightSourceMatrices;
  std::vector<CTavrinEntity*> decals;
  // The distinct vertex positions each object's polygons use, ascending.
  std::vector<std::vector<int>> usedVertexIndices;
  std::map<CTavrin3DObject*, int> objectIndices;
  std::map<CTavrinMaterial*, int> materialIndices;
  std::set<CTavrinLight*> seenLights;
  std::set<CTavrinEntity*> seenDecals;
};

}  // namespace Tavrin
