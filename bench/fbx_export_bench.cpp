// Exports a document holding one mesh of about a million triangles with normals and texture
// coordinates through CTavrinFBXWriter (building the FBX scene from the document and writing it)
// and, for reference, the same mesh through Assimp's FBX exporter (whose binary output is
// malformed in Assimp 5.2.5: it serves as a timing reference only; its scene is built outside the
// timed loop).
//
// Counters: peak_heap_MB is the largest amount of heap memory allocated through operator new
// during one export, above what was allocated before it; file_MB the size of the file written.
// Build a release tree with TAVRIN_BUILD_BENCHMARKS and run build/bench/bench_fbx_export.

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "exchange/fbx/fbx_writer.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"

#include "bench/grid_models.h"
#include "bench/heap_tracker.h"

namespace {

using namespace Tavrin;

using Bench::kTerrainSide;
using Bench::kTerrainTriangles;
using Bench::TerrainCorner;
using Bench::TerrainHeight;
using Bench::TerrainTextureCoordinate;

// The terrain normal as the Assimp mesh holds it; our document is given the same rounded values.
aiVector3D Normal(int x, int y) {
  const std::array<double, 3> n = Bench::TerrainNormal(x, y);
  return aiVector3D(ai_real(n[0]), ai_real(n[1]), ai_real(n[2]));
}

CTavrinDocument* TheDocument() {
  static CTavrinDocument* document = [] {
    CTavrinDocument* d = CTavrinDocument::CreateDocument(true);
    auto* vertices = CTavrinVerticiesTable::Create(d);
    auto* normals = CTavrinVerticiesNormalsTable::Create(d);
    auto* coordinates = CTavrinTextureCoordinatesTable::Create(d);
    for (int y = 0; y < kTerrainSide; ++y) {
      for (int x = 0; x < kTerrainSide; ++x) {
        vertices->AddVertex(x, y, TerrainHeight(x, y));
        const aiVector3D n = Normal(x, y);
        normals->AddVertex(n.x, n.y, n.z);
        coordinates->AddTextureCoordinate(TerrainTextureCoordinate(x), TerrainTextureCoordinate(y));
      }
    }
    auto* polygons = CTavrinPolygonsTable::Create(d);
    for (int t = 0; t < kTerrainTriangles; ++t) {
      polygons->AddTriangle(TerrainCorner(t, 0), TerrainCorner(t, 1), TerrainCorner(t, 2), false, 0, 0);
    }
    auto* geometry = CTavrinGeometry::Create(d);
    geometry->SetVerticesTable(vertices);
    geometry->SetNormalsTable(normals);
    geometry->SetPolygonsTable(polygons);
    CTavrin3DObject* object = CTavrin3DObject::Create(d);
    object->SetName(u"Terrain");
    object->SetGeometry(geometry);
    object->SetTextureCoordinatesTable(coordinates);
    CTavrinMaterial* material = CTavrinMaterial::Create(d);
    material->SetName(u"Grass");
    object->SetMaterial(material);
    return d;
  }();
  return document;
}

std::string OutputPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void ReportFile(benchmark::State& state, const std::string& path, std::size_t peak) {
  state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
  state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  std::filesystem::remove(path);
}

void BM_DocumentThroughOurWriter(benchmark::State& state) {
  CTavrinDocument* document = TheDocument();
  const std::string path = OutputPath("bench_export_ours.fbx");
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t base = g_current.load();
    g_peak = base;
    CTavrinFBXWriter writer;
    if (!writer.Write(document, CTavrinString(path.c_str()), nullptr, 0)) {
      state.SkipWithError(writer.GetLastError().c_str());
      return;
    }
    peak = std::max(peak, g_peak.load() - base);
  }
  ReportFile(state, path, peak);
}

void BM_AssimpFbxExporter(benchmark::State& state) {
  aiScene scene;
  scene.mRootNode = new aiNode("RootNode");
  auto* child = new aiNode("Terrain");
  child->mParent = scene.mRootNode;
  child->mNumMeshes = 1;
  child->mMeshes = new unsigned[1]{0};
  scene.mRootNode->mNumChildren = 1;
  scene.mRootNode->mChildren = new aiNode*[1]{child};
  auto* material = new aiMaterial();
  const aiString name("Grass");
  material->AddProperty(&name, AI_MATKEY_NAME);
  scene.mNumMaterials = 1;
  scene.mMaterials = new aiMaterial*[1]{material};
  auto* mesh = new aiMesh();
  mesh->mName = aiString("Terrain");
  const unsigned count = kTerrainSide * kTerrainSide;
  mesh->mNumVertices = count;
  mesh->mVertices = new aiVector3D[count];
  mesh->mNormals = new aiVector3D[count];
  mesh->mTextureCoords[0] = new aiVector3D[count];
  mesh->mNumUVComponents[0] = 2;
  for (int y = 0; y < kTerrainSide; ++y) {
    for (int x = 0; x < kTerrainSide; ++x) {
      const unsigned i = unsigned(y * kTerrainSide + x);
      mesh->mVertices[i] = aiVector3D(ai_real(x), ai_real(y), ai_real(TerrainHeight(x, y)));
      mesh->mNormals[i] = Normal(x, y);
      mesh->mTextureCoords[0][i] =
          aiVector3D(ai_real(TerrainTextureCoordinate(x)), ai_real(TerrainTextureCoordinate(y)), 0);
    }
  }
  mesh->mNumFaces = kTerrainTriangles;
  mesh->mFaces = new aiFace[kTerrainTriangles];
  for (int t = 0; t < kTerrainTriangles; ++t) {
    mesh->mFaces[t].mNumIndices = 3;
    mesh->mFaces[t].mIndices = new unsigned[3];
    for (int k = 0; k < 3; ++k) mesh->mFaces[t].mIndices[k] = unsigned(TerrainCorner(t, k));
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  scene.mNumMeshes = 1;
  scene.mMeshes = new aiMesh*[1]{mesh};

  const std::string path = OutputPath("bench_export_assimp.fbx");
  std::size_t peak = 0;
  for (auto _ : state) {
    const std::size_t base = g_current.load();
    g_peak = base;
    Assimp::Exporter exporter;
    if (exporter.Export(&scene, "fbx", path) != aiReturn_SUCCESS) {
      state.SkipWithError(exporter.GetErrorString());
      return;
    }
    peak = std::max(peak, g_peak.load() - base);
  }
  ReportFile(state, path, peak);
}

BENCHMARK(BM_DocumentThroughOurWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AssimpFbxExporter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
