// The reader component's description read alone: the file at TAVRIN_BENCH_SKP (a .skp written by
// bench/generate-models.py) read, parsed and validated into the component's model, with the
// allocations it makes. The component's sources are compiled into this executable (see
// CMakeLists.txt), so the read is called directly rather than through the component's interfaces.
//
// Run by hand: TAVRIN_BENCH_SKP=<model.skp> build/bench/bench_sketchup_description

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/heap_tracker.h"
#include "components/sketchup_reader/description.h"

namespace {

void BM_ReadDescriptionFile(benchmark::State& state) {
  const char* path = std::getenv("TAVRIN_BENCH_SKP");
  if (path == nullptr) {
    state.SkipWithError("set TAVRIN_BENCH_SKP to a model description (bench/generate-models.py writes one)");
    return;
  }
  std::size_t allocations = 0;
  std::size_t faces = 0;
  for (auto _ : state) {
    const std::size_t before = g_allocations.load();
    const Tavrin::SketchUpReader::Description description = Tavrin::SketchUpReader::ReadDescriptionFile(path);
    allocations = g_allocations.load() - before;
    if (!description.model) {
      state.SkipWithError(description.error.c_str());
      return;
    }
    faces = description.model->faces.size();
    benchmark::DoNotOptimize(description.model.get());
  }
  state.counters["allocations"] = static_cast<double>(allocations);
  state.counters["faces"] = static_cast<double>(faces);
}
BENCHMARK(BM_ReadDescriptionFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
