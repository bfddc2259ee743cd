// The whole road of a conversion without its dialogs: SketchUp import, the centred OBJ export, the
// read-back, the array sharing and the FBX export, made with the converter's own calls, beside
// Assimp's OBJ import + FBX export of the very OBJ file the road wrote (what `assimp export out.obj
// out.fbx` does). The model kinds of bench/generate-models.py (grid, realistic, objects) at 10k, 100k
// and 1M triangles, and at 5M when the filter names that size (the default run leaves them out).
//
// Run by hand, from a release build (the figures of a debug or sanitizer build mean nothing):
//   build-rel/bench/bench_conversion                                  every case
//   build-rel/bench/bench_conversion --benchmark_filter='realistic/1000000'
//   build-rel/bench/bench_conversion --benchmark_filter='realistic/5000000'    only by name
// Each case generates its model into a scratch folder under $TMPDIR (python3 is needed), then runs the
// road in a fresh process (this program re-executed with --road) and Assimp in another fresh process
// (bench_assimp_export), so that each peak resident size is that process's own. The counters:
//   <stage>_s        the stage's time (import, obj_write with the bounding box and centring,
//                    obj_read, sharing, fbx_write); the imported document stays whole, as in the
//                    converter
//   <stage>_MiB      the road's peak resident size once the stage is done
//   <stage>_allocs   the stage's heap allocations (operator new) per triangle
//   <stage>_minflt, <stage>_majflt  the page faults of the stage (getrusage): minor ones (a fresh or
//                    shared page mapped in, most of them memory touched for the first time) and major
//                    ones (a page read from disk)
//   road_s, road_MiB the whole road's process from start to exit (start-up included) and its peak
//   road_minflt, road_majflt  the whole road's page faults
//   assimp_s, assimp_MiB  the same for Assimp's process
//   time_ratio, peak_ratio  road / Assimp
// The machine's other load shows in every time: compare runs made together, or several runs.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/heap_tracker.h"
#include "exchange/fbx/fbx_writer.h"
#include "exchange/obj/obj_reader.h"
#include "exchange/obj/obj_writer.h"
#include "exchange/sketchup/sketchup_reader.h"
#include "model/core/document.h"
#include "model/core/entity.h"
#include "model/geometry/array_sharing.h"
#include "model/geometry/bounding_box.h"
#include "model/scene/transform.h"
#include "platform/huge_pages.h"

extern char** environ;

namespace {

using namespace Tavrin;
using Clock = std::chrono::steady_clock;

constexpr int kStages = 5;
const char* const kStageNames[kStages] = {"import", "obj_write", "obj_read", "sharing", "fbx_write"};

rusage Usage() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage;
}

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// The point the converter's OBJ export moves to the origin: the centre of the box without the
// cameras' markers, the box with them when nothing else has a place in it.
CTavrin3DVertex ExportCentre(const CTavrinDocument& document) {
  const CTavrinBoundingBox box = document.GetBoundingBox(EntityType::kCamera);
  const CTavrin3DVertex& low = box.GetMinimum();
  const CTavrin3DVertex& high = box.GetMaximum();
  const bool holdsAPoint = box.IsValid() && low.X() <= high.X() && low.Y() <= high.Y() && low.Z() <= high.Z();
  return holdsAPoint ? box.GetCenter() : document.GetBoundingBox(0).GetCenter();
}

// The road's process: converts folder/model.skp into folder/out.obj and folder/out.fbx and prints, on
// one line, each stage's time, the peak resident size after it, its allocation count and its minor
// and major page faults.
int RunRoad(const std::string& folder) {
  std::array<double, kStages> seconds{}, peaks{};
  std::array<std::size_t, kStages> allocations{};
  std::array<long, kStages> minorFaults{}, majorFaults{};
  rusage before = Usage();
  Clock::time_point start = Clock::now();
  std::size_t allocationsBefore = g_allocations.load();
  int stage = 0;
  const auto endStage = [&] {
    const Clock::time_point now = Clock::now();
    const std::size_t allocationsNow = g_allocations.load();
    const rusage after = Usage();
    seconds[stage] = Seconds(start, now);
    peaks[stage] = static_cast<double>(after.ru_maxrss) / 1024.0;
    allocations[stage] = allocationsNow - allocationsBefore;
    minorFaults[stage] = after.ru_minflt - before.ru_minflt;
    majorFaults[stage] = after.ru_majflt - before.ru_majflt;
    ++stage;
    before = Usage();
    start = Clock::now();
    allocationsBefore = g_allocations.load();
  };

  // As in the converter, the reader (and with it the component's open model) is gone once the
  // import is done.
  CTavrinDocument* document = nullptr;
  {
    const CTavrinString model((folder + "/model.skp").c_str());
    Platform::PutHeapOnHugePages(CTavrinSketchUpReader::ExpectedHeapBytes(model));  // as the converter's import does
    CTavrinSketchUpReader reader;
    reader.SetTemporaryFolder(CTavrinString((folder + "/tmp").c_str()));
    document = reader.Read(model);
  }
  if (document == nullptr) return 2;
  endStage();

  const CTavrinString objPath((folder + "/out.obj").c_str());
  const CTavrin3DVertex centre = ExportCentre(*document);
  CTavrinTransform* root = CTavrinTransform::Create(document);
  root->SetMatrix(CTavrinMatrix::Translation(-centre.X(), -centre.Y(), -centre.Z()));
  // As in the converter's export, the writer (and with it its output buffers) is gone once the OBJ
  // file is written.
  {
    CTavrinObjWriter objWriter;
    objWriter.SetWriteGroups(true);
    if (!objWriter.Write(document, objPath, root, 0)) return 3;
  }
  endStage();

  CTavrinDocument* reloaded = CTavrinObjReader().Read(objPath);
  endStage();
  ShareOsgArrays(reloaded);
  endStage();
  if (!CTavrinFBXWriter().Write(reloaded, CTavrinString((folder + "/out.fbx").c_str()), nullptr, 0)) return 4;
  endStage();

  for (int k = 0; k < kStages; ++k) {
    std::printf("%.6f %.3f %zu %ld %ld ", seconds[k], peaks[k], allocations[k], minorFaults[k], majorFaults[k]);
  }
  std::printf("\n");
  return 0;
}

// A finished child process: its output, its wall time from start to exit, its peak resident size and
// its page faults.
struct ChildRun {
  std::string output;
  double seconds = 0;
  double peakMiB = 0;
  long minorFaults = 0;
  long majorFaults = 0;
};

ChildRun RunChild(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));
  }
  ChildRun run;
  char buffer[4096];
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) run.output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR) break;
  }
  ::close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  run.seconds = Seconds(start, Clock::now());
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.minorFaults = usage.ru_minflt;
  run.majorFaults = usage.ru_majflt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(arguments[0] + " failed with status " + std::to_string(status));
  }
  return run;
}

// The scratch folder of one case, removed with everything in it when the case ends.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tavrin-road-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

std::string g_self;

void BM_Road(benchmark::State& state, const char* kind) {
  const std::string triangles = std::to_string(state.range(0));
  try {
    ScratchFolder scratch;
    const ChildRun generated = RunChild({"/usr/bin/python3", TAVRIN_GENERATE_MODELS, kind, triangles, scratch.Path()});
    std::filesystem::create_directory(scratch.Path() + "/tmp");
    ChildRun road, assimp;
    for (auto _ : state) {
      road = RunChild({g_self, "--road", scratch.Path()});
      assimp = RunChild({TAVRIN_ASSIMP_EXPORT, scratch.Path() + "/out.obj", scratch.Path() + "/assimp.fbx"});
      state.SetIterationTime(road.seconds);
    }
    const double count = std::stod(generated.output);
    std::istringstream figures(road.output);
    for (const char* name : kStageNames) {
      double seconds = 0, peak = 0, allocations = 0, minorFaults = 0, majorFaults = 0;
      figures >> seconds >> peak >> allocations >> minorFaults >> majorFaults;
      state.counters[std::string(name) + "_s"] = seconds;
      state.counters[std::string(name) + "_MiB"] = peak;
      state.counters[std::string(name) + "_allocs"] = allocations / count;
      state.counters[std::string(name) + "_minflt"] = minorFaults;
      state.counters[std::string(name) + "_majflt"] = majorFaults;
    }
    state.counters["triangles"] = count;
    state.counters["road_s"] = road.seconds;
    state.counters["road_MiB"] = road.peakMiB;
    state.counters["road_minflt"] = static_cast<double>(road.minorFaults);
    state.counters["road_majflt"] = static_cast<double>(road.majorFaults);
    state.counters["assimp_s"] = assimp.seconds;
    state.counters["assimp_MiB"] = assimp.peakMiB;
    state.counters["time_ratio"] = road.seconds / assimp.seconds;
    state.counters["peak_ratio"] = road.peakMiB / assimp.peakMiB;
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

BENCHMARK_CAPTURE(BM_Road, grid, "grid")
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Road, realistic, "realistic")
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_Road, objects, "objects")
    ->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The cases of five million triangles take a minute and several gigabytes each (the model, its
// outputs, the road's and Assimp's peaks): they are registered only when --benchmark_filter names
// their size, as in --benchmark_filter='realistic/5000000'.
constexpr const char* kLargeKinds[] = {"grid", "realistic", "objects"};
constexpr long kLargeTriangles = 5000000;

void RegisterLargeCasesNamedBy(int argc, char** argv) {
  const std::string filterFlag = "--benchmark_filter=";
  bool named = false;
  for (int k = 1; k < argc; ++k) {
    const std::string argument = argv[k];
    if (argument.rfind(filterFlag, 0) == 0) {
      named = argument.find(std::to_string(kLargeTriangles), filterFlag.size()) != std::string::npos;
    }
  }
  if (!named) return;
  for (const char* kind : kLargeKinds) {
    benchmark::RegisterBenchmark((std::string("BM_Road/") + kind).c_str(), BM_Road, kind)
        ->Arg(kLargeTriangles)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--road") == 0) return RunRoad(argv[2]);
  g_self = std::filesystem::canonical("/proc/self/exe").string();
  RegisterLargeCasesNamedBy(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
