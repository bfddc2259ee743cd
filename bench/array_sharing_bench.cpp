// The array-sharing pass on a document as the OBJ read-back leaves it: one vertices, normals and
// texture-coordinates table shared by four 3D objects (one per material), each with its own triangles
// over a band of a grid. Two sizes, to show the time grows linearly with the vertices.

#include <benchmark/benchmark.h>

#include "model/core/document.h"
#include "model/geometry/array_sharing.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"

namespace {

using namespace Tavrin;

constexpr int kObjects = 4;

// A grid of `rows` x 1001 vertices, two triangles per square, the rows split into four bands.
CTavrinDocument* MakeDocument(int rows) {
  constexpr int columns = 1001;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinVerticiesTable* vertices = CTavrinVerticiesTable::Create(document);
  CTavrinVerticiesNormalsTable* normals = CTavrinVerticiesNormalsTable::Create(document);
  CTavrinTextureCoordinatesTable* coordinates = CTavrinTextureCoordinatesTable::Create(document);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      vertices->AddVertex(c, r, 0);
      normals->AddVertex(0, 0, 1);
      coordinates->AddTextureCoordinate(c, r);
    }
  }
  const int rowsPerObject = (rows - 1) / kObjects;
  for (int o = 0; o < kObjects; ++o) {
    CTavrinPolygonsTable* polygons = CTavrinPolygonsTable::Create(document);
    for (int r = o * rowsPerObject; r < (o + 1) * rowsPerObject; ++r) {
      for (int c = 0; c + 1 < columns; ++c) {
        const int a = r * columns + c, b = a + 1, d = a + columns, e = d + 1;
        polygons->AddTriangle(a, b, e, false, 0, 0);
        polygons->AddTriangle(a, e, d, false, 0, 0);
      }
    }
    CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
    geometry->SetVerticesTable(vertices);
    geometry->SetNormalsTable(normals);
    geometry->SetPolygonsTable(polygons);
    CTavrin3DObject* object = CTavrin3DObject::Create(document);
    object->SetGeometry(geometry);
    object->SetTextureCoordinatesTable(coordinates);
  }
  return document;
}

void BM_ShareOsgArrays(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    CTavrinDocument* document = MakeDocument(rows);
    state.ResumeTiming();
    ShareOsgArrays(document);
    state.PauseTiming();
    if (document->GetEntityCount(EntityType::kVerticiesTable) != 2 + kObjects) state.SkipWithError("not shared");
    document->ClearDocument();
    state.ResumeTiming();
  }
  state.counters["vertices"] = rows * 1001.0;
}
BENCHMARK(BM_ShareOsgArrays)->Arg(251)->Arg(1001)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
