// Reading an OBJ file of about a million triangles (positions, normals, texture coordinates, four
// materials, as the OBJ writer lays them out) through our reader and, for comparison, through
// Assimp's importer. The file is generated once into a temporary folder.

#include <benchmark/benchmark.h>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/scratch_folder.h"
#include "exchange/obj/obj_number_format.h"
#include "exchange/obj/obj_reader.h"
#include "model/core/document.h"

namespace {

constexpr int kColumns = 1001;  // vertices per row
constexpr int kRows = 501;      // 1000 x 500 squares: 1,000,000 triangles
constexpr int kMaterials = 4;

// Writes the grid once and answers the OBJ file's path; the folder goes when the process ends.
const std::string& GridFile() {
  static const std::string path = [] {
    static const Tavrin::Bench::ScratchFolder scratch("obj-reader-bench");
    const std::filesystem::path& folder = scratch.Path();

    std::string mtl;
    for (int m = 0; m < kMaterials; ++m) {
      mtl += "\nnewmtl material" + std::to_string(m) + "\nKd 0.5 0.5 0.5 1\nKa 0 0 0 1\nKs 0 0 0 1\nd 1\n";
    }
    std::ofstream(folder / "grid.mtl", std::ios::binary) << mtl;

    std::string obj = "# grid \nmtllib grid.mtl\n";
    using Tavrin::ObjFormat::AppendNumber;
    using Tavrin::ObjFormat::AppendUnsigned;
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        obj += "v ";
        AppendNumber(obj, c * 0.013);
        obj += ' ';
        AppendNumber(obj, r * 0.017);
        obj += ' ';
        AppendNumber(obj, 0.001 * ((r * 7 + c * 13) % 101));
        obj += '\n';
      }
    }
    for (int i = 0; i < kRows * kColumns; ++i) obj += "vn 0 0 1\n";
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        obj += "vt ";
        AppendNumber(obj, c / double(kColumns - 1));
        obj += ' ';
        AppendNumber(obj, r / double(kRows - 1));
        obj += '\n';
      }
    }
    auto corner = [&obj](int index) {
      AppendUnsigned(obj, static_cast<unsigned>(index));
      obj += '/';
      AppendUnsigned(obj, static_cast<unsigned>(index));
      obj += '/';
      AppendUnsigned(obj, static_cast<unsigned>(index));
      obj += ' ';
    };
    const int rowsPerMaterial = (kRows - 1) / kMaterials;
    for (int r = 0; r + 1 < kRows; ++r) {
      if (r % rowsPerMaterial == 0) {
        const std::string name = "material" + std::to_string(r / rowsPerMaterial);
        obj += "\ng " + name + "\n\nusemtl " + name + "\n";
      }
      for (int c = 0; c + 1 < kColumns; ++c) {
        const int a = r * kColumns + c + 1, b = a + 1, d = a + kColumns, e = d + 1;
        obj += "f ";
        corner(a), corner(b), corner(e);
        obj += "\nf ";
        corner(a), corner(e), corner(d);
        obj += '\n';
      }
    }
    const std::filesystem::path objPath = folder / "grid.obj";
    std::ofstream(objPath, std::ios::binary) << obj;
    return objPath.string();
  }();
  return path;
}

void BM_ReadObjFile(benchmark::State& state) {
  const Tavrin::CTavrinString path(GridFile().c_str());
  // One read before the timed ones, and every document cleared after its read, so that each read
  // meets a heap that has held such a document before, as each of Assimp's reads does.
  Tavrin::CTavrinObjReader().Read(path)->ClearDocument();
  for (auto _ : state) {
    Tavrin::CTavrinDocument* document = Tavrin::CTavrinObjReader().Read(path);
    benchmark::DoNotOptimize(document);
    state.PauseTiming();
    if (document->GetEntityCount(Tavrin::EntityType::k3DObject) != kMaterials + 1) state.SkipWithError("wrong object count");
    document->ClearDocument();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(GridFile()));
}
BENCHMARK(BM_ReadObjFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpReadObjFile(benchmark::State& state) {
  Assimp::Importer().ReadFile(GridFile(), aiProcess_Triangulate);
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(GridFile(), aiProcess_Triangulate);
    if (!scene) state.SkipWithError(importer.GetErrorString());
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_AssimpReadObjFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
