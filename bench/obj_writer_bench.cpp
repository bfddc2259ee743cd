// The OBJ writer on a generated document of about one million triangles with normals and texture
// coordinates, under a root transform that scales and moves (as the conversion's export transform
// does), written to a file in the temporary folder. Reports the OBJ text written per second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "exchange/obj/obj_writer.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"

namespace {

using namespace Tavrin;

constexpr int kObjects = 4;
constexpr int kSide = 354;  // vertices per grid side: 4 x 353 x 353 x 2 = 996,872 triangles

struct Scene {
  CTavrinDocument* document = nullptr;
  CTavrinTransform* root = nullptr;
};

// Four bumpy grids of triangles, each with its own material, placement, smooth-looking normals with
// full binary precision, and texture coordinates.
const Scene& GeneratedScene() {
  static const Scene scene = [] {
    Scene result;
    result.document = CTavrinDocument::CreateDocument(true);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> jitter(-0.01, 0.01);
    for (int o = 0; o < kObjects; ++o) {
      CTavrinDocument* document = result.document;
      auto* vertices = CTavrinVerticiesTable::Create(document);
      auto* normals = CTavrinVerticiesNormalsTable::Create(document);
      auto* uvs = CTavrinTextureCoordinatesTable::Create(document);
      auto* polygons = CTavrinPolygonsTable::Create(document);
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
          const double height = std::sin(x * 0.37) * std::cos(y * 0.23) * 12.5;
          vertices->AddVertex(x * 3.937 + jitter(random), y * 3.937 + jitter(random), height);
          const double nx = -std::cos(x * 0.37) * std::cos(y * 0.23) * 0.37 * 12.5 / 3.937;
          const double ny = std::sin(x * 0.37) * std::sin(y * 0.23) * 0.23 * 12.5 / 3.937;
          const double length = std::sqrt(nx * nx + ny * ny + 1.0);
          normals->AddVertex(nx / length, ny / length, 1.0 / length);
          uvs->AddTextureCoordinate(x / (kSide - 1.0) + jitter(random), y / (kSide - 1.0));
        }
      }
      for (int y = 0; y + 1 < kSide; ++y) {
        for (int x = 0; x + 1 < kSide; ++x) {
          const int a = y * kSide + x;
          polygons->AddTriangle(a, a + 1, a + kSide + 1, false, 0, 0);
          polygons->AddTriangle(a, a + kSide + 1, a + kSide, false, 0, 0);
        }
      }
      auto* geometry = CTavrinGeometry::Create(document);
      geometry->SetVerticesTable(vertices);
      geometry->SetNormalsTable(normals);
      geometry->SetPolygonsTable(polygons);
      auto* object = CTavrin3DObject::Create(document);
      object->SetGeometry(geometry);
      object->SetTextureCoordinatesTable(uvs);
      auto* material = CTavrinMaterial::Create(document);
      material->SetName(CTavrinString(("Material " + std::to_string(o)).c_str()));
      object->SetMaterial(material);
      auto* placement = CTavrinTransform::Create(document);
      placement->SetMatrix(CTavrinMatrix::Translation(o * 1400.0, 0, 0) * CTavrinMatrix::RotationX(0.1 * o));
      object->SetTransform(placement);
    }
    // Centred and scaled from inches, as the export transform does.
    result.root = CTavrinTransform::Create(result.document);
    result.root->SetMatrix(CTavrinMatrix::Scaling(0.0254, 0.0254, 0.0254) * CTavrinMatrix::Translation(-2800.0, -700.0, -6.0));
    return result;
  }();
  return scene;
}

void BM_WriteObj(benchmark::State& state) {
  const Scene& scene = GeneratedScene();
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("obj-writer-bench-" + std::to_string(::getpid()) + ".obj");
  std::uintmax_t objBytes = 0;
  for (auto _ : state) {
    CTavrinObjWriter writer;
    if (!writer.Write(scene.document, CTavrinString(path.string().c_str()), scene.root, 0)) {
      state.SkipWithError("the OBJ writer answered false");
      break;
    }
    objBytes = std::filesystem::file_size(path);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(objBytes) * state.iterations());
  state.counters["obj_MB"] = static_cast<double>(objBytes) / 1e6;
  std::filesystem::remove(path);
  std::filesystem::path mtl = path;
  std::filesystem::remove(mtl.replace_extension(".mtl"));
}
BENCHMARK(BM_WriteObj)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
