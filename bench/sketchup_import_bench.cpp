// The SketchUp import (component and entity walk together) on a textured grid of triangles held as
// one face of many polygons, beside Assimp reading the same triangles from an OBJ file. Three sizes
// show whether the time grows linearly; the largest holds about a million triangles.
//
// Run by hand: build/bench/bench_sketchup_import (a release build gives the figures that count).
// Imported documents stay in the registry, as they do in the converter, so every import lands in
// fresh memory as the converter's one import does; "peak_MiB" is the process's peak resident size
// so far (run one benchmark alone to read the peak of its own imports).

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <map>
#include <string>

#include "bench/grid_models.h"
#include "bench/scratch_folder.h"
#include "exchange/sketchup/sketchup_reader.h"
#include "model/core/document.h"

namespace {

using namespace Tavrin;

// grid.skp and grid.obj of an n x n point grid (2 (n - 1)^2 triangles) with its texture image.
class GridFiles {
 public:
  explicit GridFiles(int n) : scratch_("tavrin-import-grid"), folder_(scratch_.Path().string() + "/") {
    std::string obj;
    triangles_ = Bench::WriteGridDescription(folder_, n, &obj);
    std::ofstream(folder_ + "grid.obj", std::ios::binary) << obj;
  }

  std::string Folder() const { return folder_; }
  std::string Skp() const { return folder_ + "grid.skp"; }
  std::string Obj() const { return folder_ + "grid.obj"; }
  long Triangles() const { return triangles_; }

 private:
  Bench::ScratchFolder scratch_;
  std::string folder_;  // with one trailing '/'
  long triangles_ = 0;
};

const GridFiles& Files(int n) {
  static std::map<int, GridFiles> files;
  return files.try_emplace(n, n).first->second;
}

double PeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_SketchUpImport(benchmark::State& state) {
  const GridFiles& files = Files(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CTavrinSketchUpReader reader;
    reader.SetTemporaryFolder(CTavrinString((files.Folder() + "textures").c_str()));
    CTavrinDocument* document = reader.Read(CTavrinString(files.Skp().c_str()));
    if (document == nullptr) {
      state.SkipWithError("the import failed: see error_log.txt");
      break;
    }
  }
  state.counters["triangles"] = static_cast<double>(files.Triangles());
  state.counters["peak_MiB"] = PeakMiB();
}

void BM_AssimpObjSameTriangles(benchmark::State& state) {
  const GridFiles& files = Files(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(files.Obj(), 0);
    if (scene == nullptr) state.SkipWithError("Assimp cannot read the OBJ file");
    benchmark::DoNotOptimize(scene);
  }
  state.counters["triangles"] = static_cast<double>(files.Triangles());
  state.counters["peak_MiB"] = PeakMiB();
}

// 177, 354 and 708 points a side: about 62,000, 250,000 and 1,000,000 triangles.
BENCHMARK(BM_SketchUpImport)->Arg(177)->Arg(354)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AssimpObjSameTriangles)->Arg(177)->Arg(354)->Arg(708)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
