// Writes one mesh of about a million triangles with normals and texture coordinates as binary
// FBX through our writer and, for reference, through Assimp's FBX exporter (whose binary output is
// malformed in Assimp 5.2.5: it serves as a timing reference only).
//
// Counters: peak_heap_MB is the largest amount of heap memory allocated through operator new
// during one write, above what was allocated before it; file_MB the size of the file written.
// Build a release tree and run build/bench/bench_fbx_writer.

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "platform/fbx/fbx.h"

#include "bench/grid_models.h"
#include "bench/heap_tracker.h"

namespace {

namespace Fbx = Tavrin::Platform::Fbx;
namespace Bench = Tavrin::Bench;

// Holds the terrain as plain arrays that both writers read. It has one point, normal and uv per
// grid point in row order (index y * kTerrainSide + x), and three point indices per triangle in
// triangles.
struct Grid {
  std::vector<Fbx::Double3> points, normals;
  std::vector<Fbx::Double2> uvs;
  std::vector<int> triangles;
};

// Built only once, by the static initializer on the first call, and shared by both benchmarks, so
// the build never falls inside a timed loop. With kTerrainSide 708 it holds 708 * 708 = 501,264
// points and 999,698 * 3 = 2,999,094 indices.
const Grid& TheGrid() {
  static const Grid grid = [] {
    Grid g;
    for (int y = 0; y < Bench::kTerrainSide; ++y) {
      for (int x = 0; x < Bench::kTerrainSide; ++x) {
        g.points.push_back({double(x), double(y), Bench::TerrainHeight(x, y)});
        const std::array<double, 3> n = Bench::TerrainNormal(x, y);
        g.normals.push_back({n[0], n[1], n[2]});
        g.uvs.push_back({Bench::TerrainTextureCoordinate(x), Bench::TerrainTextureCoordinate(y)});
      }
    }
    // TerrainCorner gives each corner; for example t = 0 is square 0 with a = 0, b = 1, c = 708, d
    // = 709, so its corners a b d append 0, 1, 709.
    for (int t = 0; t < Bench::kTerrainTriangles; ++t) {
      for (int k = 0; k < 3; ++k) g.triangles.push_back(Bench::TerrainCorner(t, k));
    }
    return g;
  }();
  return grid;
}

std::string OutputPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void ReportFile(benchmark::State& state, const std::string& path, std::size_t peak) {
  state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
  state.counters["file_MB"] = double(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
  std::filesystem::remove(path);
}

void BM_OurWriter(benchmark::State& state) {
  const Grid& grid = TheGrid();
  // The whole scene is built here, before the loop, so each iteration measures only Initialize and
  // Export of the same finished scene.
  Fbx::Manager manager;
  Fbx::Scene* scene = manager.CreateScene("");
  Fbx::Node* node = manager.Create<Fbx::Node>("Terrain");
  Fbx::Mesh* mesh = manager.Create<Fbx::Mesh>("Terrain");
  node->SetNodeAttribute(mesh);
  scene->GetRootNode()->AddChild(node);
  node->AddMaterial(manager.Create<Fbx::PhongMaterial>("Grass"));
  // The control points are sized before the block copy so that it has room for all 501,264 points.
  mesh->InitControlPoints(static_cast<int>(grid.points.size()));
  std::copy(grid.points.begin(), grid.points.end(), mesh->GetControlPoints());
  mesh->CreateLayer();
  Fbx::Layer* layer = mesh->GetLayer(0);
  auto* normals = mesh->CreateElementNormal("");
  auto* uvs = mesh->CreateElementUV("DiffuseUV");
  normals->GetDirectArray().Reserve(static_cast<int>(grid.normals.size()));
  uvs->GetDirectArray().Reserve(static_cast<int>(grid.uvs.size()));
  // Normals and uvs are added in point order, one per control point, matching the control point
  // indices.
  for (const auto& n : grid.normals) normals->GetDirectArray().Add(n);
  for (const auto& uv : grid.uvs) uvs->GetDirectArray().Add(uv);
  layer->SetNormals(normals);
  layer->SetUVs(uvs);
  layer->SetDiffuseTextures(mesh->CreateElementTexture("Diffuse Texture"));
  layer->SetMaterials(mesh->CreateElementMaterial(""));
  // 2,999,094 / 3 = 999,698 triangles, reserved with their 2,999,094 corners before the loop adds
  // them.
  const int triangles = static_cast<int>(grid.triangles.size() / 3);
  mesh->ReservePolygons(triangles, triangles * 3);
  for (int t = 0; t < triangles; ++t) {
    mesh->BeginPolygon(0);
    for (int k = 0; k < 3; ++k) mesh->AddPolygon(grid.triangles[3 * t + k]);
    mesh->EndPolygon();
  }
  // The scene is declared Z-up, where the terrain keeps its heights, and then given to
  // ConvertScene of the Y-up right-handed system.
  scene->GetGlobalSettings().SetAxisSystem(Fbx::AxisSystem::ZUpRightHanded());
  Fbx::AxisSystem::YUpRightHanded().ConvertScene(*scene);

  const std::string path = OutputPath("bench_ours.fbx");
  std::size_t peak = 0;
  for (auto _ : state) {
    // g_peak is reset to the heap in use so that g_peak - base is this export's own high-water
    // mark above the scene already built. The max is taken over the three iterations.
    const std::size_t base = g_current.load();
    g_peak = base;
    Fbx::Exporter exporter;
    // On failure the benchmark returns before ReportFile, so no counters are set.
    if (!exporter.Initialize(path) || !exporter.Export(*scene)) {
      state.SkipWithError(exporter.GetLastErrorString().c_str());
      return;
    }
    peak = std::max(peak, g_peak.load() - base);
  }
  ReportFile(state, path, peak);
}

// The Assimp scene is built from the same Grid outside the timed loop, with each double narrowed
// to ai_real.
void BM_AssimpFbxExporter(benchmark::State& state) {
  const Grid& grid = TheGrid();
  aiScene scene;
  scene.mRootNode = new aiNode("RootNode");
  auto* child = new aiNode("Terrain");
  child->mParent = scene.mRootNode;
  child->mNumMeshes = 1;
  // The Terrain node names mesh index 0, the only entry of scene.mMeshes, which is set further
  // down.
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
  const unsigned count = static_cast<unsigned>(grid.points.size());
  mesh->mNumVertices = count;
  mesh->mVertices = new aiVector3D[count];
  mesh->mNormals = new aiVector3D[count];
  mesh->mTextureCoords[0] = new aiVector3D[count];
  // With two uv components the zero third coordinate written below is not used.
  mesh->mNumUVComponents[0] = 2;
  for (unsigned i = 0; i < count; ++i) {
    const auto& p = grid.points[i];
    const auto& n = grid.normals[i];
    mesh->mVertices[i] = aiVector3D(ai_real(p.x), ai_real(p.y), ai_real(p.z));
    mesh->mNormals[i] = aiVector3D(ai_real(n.x), ai_real(n.y), ai_real(n.z));
    mesh->mTextureCoords[0][i] = aiVector3D(ai_real(grid.uvs[i].x), ai_real(grid.uvs[i].y), 0);
  }
  mesh->mNumFaces = static_cast<unsigned>(grid.triangles.size() / 3);
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    mesh->mFaces[f].mNumIndices = 3;
    mesh->mFaces[f].mIndices = new unsigned[3];
    // Each face gets its own array of three indices, copied from the shared triangle list.
    for (int k = 0; k < 3; ++k) mesh->mFaces[f].mIndices[k] = grid.triangles[3 * f + k];
  }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  scene.mNumMeshes = 1;
  scene.mMeshes = new aiMesh*[1]{mesh};

  const std::string path = OutputPath("bench_assimp.fbx");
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
  // Reports the peak and the file size in MiB, dividing by 1024 * 1024, then deletes the file.
  ReportFile(state, path, peak);
}

// Each case is fixed at exactly three exports, reported in milliseconds.
BENCHMARK(BM_OurWriter)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AssimpFbxExporter)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
