// The whole conversion without its dialogs (SketchUp import, OBJ export centred and scaled, read-back,
// array sharing, FBX export) on a textured grid of about a million triangles held as one face of many
// polygons, beside `assimp export` of the same intermediate OBJ to FBX (Assimp's importer reading the
// OBJ, its FBX exporter writing it).
//
// Run by hand: build/bench/bench_conversion (a release build gives the figures that count). Run one
// benchmark at a time (--benchmark_filter) to read its own peak: "peak_MiB" is the process's peak
// resident size so far. The stages' times are reported as counters of the conversion benchmark, with
// each stage's heap allocations per triangle ("<stage>_allocs") and the conversion's peak of live
// heap memory ("heap_peak_MiB").

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/grid_models.h"
#include "bench/heap_tracker.h"
#include "exchange/fbx/fbx_writer.h"
#include "exchange/obj/obj_reader.h"
#include "exchange/obj/obj_writer.h"
#include "exchange/sketchup/sketchup_reader.h"
#include "model/core/document.h"
#include "model/geometry/array_sharing.h"
#include "model/scene/transform.h"

namespace {

using namespace Tavrin;
using Clock = std::chrono::steady_clock;

double PeakMiB() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

// A model description of an n x n point grid (2 (n - 1)^2 triangles) with its texture image, in a
// scratch folder that also receives the conversion's files.
class ConversionFiles {
 public:
  explicit ConversionFiles(int n) {
    char pattern[] = "/tmp/tavrin-conversion-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("no scratch folder");
    folder_ = std::string(pattern) + "/";
    triangles_ = Bench::WriteGridDescription(folder_, n);
  }
  ConversionFiles(const ConversionFiles&) = delete;
  ConversionFiles& operator=(const ConversionFiles&) = delete;
  ~ConversionFiles() { std::filesystem::remove_all(folder_); }

  std::string Path(const char* name) const { return folder_ + name; }
  long Triangles() const { return triangles_; }

 private:
  std::string folder_;
  long triangles_ = 0;
};

CTavrinString Wide(const std::string& text) { return CTavrinString(text.c_str()); }

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Import, centred OBJ export, read-back, sharing and FBX export, as the converter runs them.
void BM_Conversion(benchmark::State& state) {
  ConversionFiles files(static_cast<int>(state.range(0)));
  double import = 0, objWrite = 0, objRead = 0, sharing = 0, fbxWrite = 0;
  std::array<double, 5> allocations{};
  std::size_t heapPeak = 0;
  for (auto _ : state) {
    const std::size_t heapBase = g_current.load();
    g_peak = heapBase;
    std::array<std::size_t, 6> counts{};
    counts[0] = g_allocations.load();
    const Clock::time_point t0 = Clock::now();
    CTavrinSketchUpReader reader;
    reader.SetTemporaryFolder(Wide(files.Path("textures")));
    CTavrinDocument* document = reader.Read(Wide(files.Path("grid.skp")));
    if (document == nullptr) {
      state.SkipWithError("the model could not be imported");
      return;
    }
    const Clock::time_point t1 = Clock::now();
    counts[1] = g_allocations.load();
    const CTavrin3DVertex centre = document->GetBoundingBox(0).GetCenter();
    CTavrinTransform* root = CTavrinTransform::Create(document);
    root->SetMatrix(CTavrinMatrix::Translation(-centre.X(), -centre.Y(), -centre.Z()));
    CTavrinObjWriter objWriter;
    if (!objWriter.Write(document, Wide(files.Path("out.obj")), root, 0)) {
      state.SkipWithError("the OBJ file could not be written");
      return;
    }
    const Clock::time_point t2 = Clock::now();
    counts[2] = g_allocations.load();
    CTavrinDocument* reloaded = CTavrinObjReader().Read(Wide(files.Path("out.obj")));
    const Clock::time_point t3 = Clock::now();
    counts[3] = g_allocations.load();
    ShareOsgArrays(reloaded);
    const Clock::time_point t4 = Clock::now();
    counts[4] = g_allocations.load();
    if (!CTavrinFBXWriter().Write(reloaded, Wide(files.Path("out.fbx")), nullptr, 0)) {
      state.SkipWithError("the FBX file could not be written");
      return;
    }
    const Clock::time_point t5 = Clock::now();
    counts[5] = g_allocations.load();
    for (std::size_t k = 0; k < allocations.size(); ++k) allocations[k] += static_cast<double>(counts[k + 1] - counts[k]);
    heapPeak = std::max(heapPeak, g_peak.load() - heapBase);
    import += Seconds(t0, t1), objWrite += Seconds(t1, t2), objRead += Seconds(t2, t3);
    sharing += Seconds(t3, t4), fbxWrite += Seconds(t4, t5);
    // Both documents stay registered, as in the converter; clearing them keeps the memory of a
    // repeated run flat.
    state.PauseTiming();
    document->ClearDocument();
    reloaded->ClearDocument();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(files.Triangles());
  state.counters["import_s"] = import / runs;
  state.counters["obj_write_s"] = objWrite / runs;
  state.counters["obj_read_s"] = objRead / runs;
  state.counters["sharing_s"] = sharing / runs;
  state.counters["fbx_write_s"] = fbxWrite / runs;
  const double perTriangle = runs * static_cast<double>(files.Triangles());
  const char* const stages[] = {"import_allocs", "obj_write_allocs", "obj_read_allocs", "sharing_allocs",
                                "fbx_write_allocs"};
  for (std::size_t k = 0; k < allocations.size(); ++k) state.counters[stages[k]] = allocations[k] / perTriangle;
  state.counters["heap_peak_MiB"] = static_cast<double>(heapPeak) / (1024.0 * 1024.0);
  state.counters["peak_MiB"] = PeakMiB();
}

// `assimp export out.obj out.fbx`: Assimp reads the intermediate OBJ and writes it as FBX.
void BM_AssimpObjToFbx(benchmark::State& state) {
  ConversionFiles files(static_cast<int>(state.range(0)));
  {
    CTavrinSketchUpReader reader;
    reader.SetTemporaryFolder(Wide(files.Path("textures")));
    CTavrinDocument* document = reader.Read(Wide(files.Path("grid.skp")));
    if (document == nullptr || !CTavrinObjWriter().Write(document, Wide(files.Path("out.obj")), nullptr, 0)) {
      state.SkipWithError("the intermediate OBJ file could not be made");
      return;
    }
    document->ClearDocument();
  }
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(files.Path("out.obj"), 0);
    Assimp::Exporter exporter;
    if (scene == nullptr || exporter.Export(scene, "fbx", files.Path("assimp.fbx")) != AI_SUCCESS) {
      state.SkipWithError("Assimp could not convert the OBJ file");
      return;
    }
  }
  state.counters["peak_MiB"] = PeakMiB();
}

BENCHMARK(BM_Conversion)->Arg(250)->Arg(500)->Arg(708)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AssimpObjToFbx)->Arg(250)->Arg(500)->Arg(708)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
