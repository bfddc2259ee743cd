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
#include <stdlib.h>
#include <sys/resource.h>

#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "exchange/sketchup/sketchup_reader.h"
#include "model/core/document.h"

namespace {

using namespace Tavrin;

void AppendNumber(std::string& out, double value) {
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// grid.skp and grid.obj of an n x n point grid (2 (n - 1)^2 triangles) with its texture image.
class GridFiles {
 public:
  explicit GridFiles(int n) {
    char pattern[] = "/tmp/tavrin-import-grid-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
    folder_ = std::string(pattern) + "/";
    std::ofstream(folder_ + "grid.png", std::ios::binary) << "image";
    std::string points, uvq, normals, polygons, obj;
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const double px = x * 0.1, py = y * 0.1, pz = ((x * 7 + y * 13) % 17) * 0.01;
        const double u = static_cast<double>(x) / n, v = static_cast<double>(y) / n;
        const char* comma = x + y > 0 ? "," : "";
        points += comma, points += '[', AppendNumber(points, px), points += ',', AppendNumber(points, py);
        points += ',', AppendNumber(points, pz), points += ']';
        uvq += comma, uvq += '[', AppendNumber(uvq, u), uvq += ',', AppendNumber(uvq, v), uvq += ']';
        normals += comma, normals += "[0,0,1]";
        obj += "v ", AppendNumber(obj, px), obj += ' ', AppendNumber(obj, py), obj += ' ', AppendNumber(obj, pz);
        obj += "\nvt ", AppendNumber(obj, u), obj += ' ', AppendNumber(obj, v), obj += "\nvn 0 0 1\n";
      }
    }
    for (int y = 0; y + 1 < n; ++y) {
      for (int x = 0; x + 1 < n; ++x) {
        const int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
        for (const std::array<int, 3>& t : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
          polygons += triangles_ > 0 ? ",[" : "[";
          obj += 'f';
          for (int k = 0; k < 3; ++k) {
            const std::string index = std::to_string(t[k]);
            polygons += k > 0 ? "," : "", polygons += index;
            obj += ' ', obj += index, obj += '/', obj += index, obj += '/', obj += index;
          }
          polygons += ']';
          obj += '\n';
          ++triangles_;
        }
      }
    }
    std::ofstream(folder_ + "grid.skp", std::ios::binary)
        << R"({"materials": [{"name": "Grid", "texture": {"name": "grid.tga", "image": "grid.png"}}],)"
        << R"( "entities": {"faces": [{"front": "Grid", "points": [)" << points << "], \"normals\": [" << normals
        << "], \"front_uvq\": [" << uvq << "], \"polygons\": [" << polygons << "]}]}}";
    std::ofstream(folder_ + "grid.obj", std::ios::binary) << obj;
  }
  ~GridFiles() { std::filesystem::remove_all(folder_); }

  std::string Folder() const { return folder_; }
  std::string Skp() const { return folder_ + "grid.skp"; }
  std::string Obj() const { return folder_ + "grid.obj"; }
  long Triangles() const { return triangles_; }

 private:
  std::string folder_;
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
