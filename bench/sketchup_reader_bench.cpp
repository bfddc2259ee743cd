// The reader component on a large model: opening a description of a textured grid of about a
// million triangles, and reading every point, normal, coordinate and corner through the interfaces
// as the import does; beside it Assimp reading the same triangles from an OBJ file.
//
// Run by hand: build/bench/bench_sketchup_reader (a release build gives the figures that count).

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/scratch_folder.h"
#include "platform/com/com.h"
#include "platform/com/component_call.h"
#include "platform/com/component_loader.h"

namespace {

using namespace Tavrin::Platform::Com;

// 708 points a side make 707 x 707 squares of two triangles each: 999,698 triangles.
constexpr int kGrid = 708;  // 2 x 707 x 707 = 999698 triangles
// faces.skp holds the first of them, one face each: a face of one triangle brings three points and
// three corners, and the component refuses a model beyond 2^22 faces, points and corners in all.
constexpr long kManyFaces = 500000;

// std::to_chars without a precision writes the shortest text that reads back to the same double;
// 32 characters hold any such text.
void AppendNumber(std::string& out, double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// A folder holding the same textured grid as grid.skp (one face of all triangles), faces.skp (one
// face per triangle, for the first kManyFaces triangles) and grid.obj, with the texture image; made
// once.
class GridFiles {
 public:
  // Builds grid.skp, faces.skp and grid.obj in one pass; points go in row-major order, and the
  // 1-based index y * kGrid + x + 1 names the same point in each file.
  GridFiles() : scratch_("tavrin-grid"), folder_(scratch_.Path().string() + "/") {
    // grid.png is the image named by the material's texture entry in both descriptions.
    std::ofstream(folder_ + "grid.png", std::ios::binary) << "image";
    std::string skp = R"({"materials": [{"name": "Grid", "texture": {"name": "grid.tga", "image": "grid.png"}}],)"
                      R"( "entities": {"faces": [{"front": "Grid", "points": [)";
    // The point, normal, texture coordinate and polygon arrays of grid.skp are filled side by side
    // and joined after the loops.
    std::string obj, uvq = "[", normals = "[", polygons = "[";
    for (int y = 0; y < kGrid; ++y) {
      for (int x = 0; x < kGrid; ++x) {
        const double px = x * 0.1, py = y * 0.1, pz = ((x * 7 + y * 13) % 17) * 0.01;
        const double u = static_cast<double>(x) / kGrid, v = static_cast<double>(y) / kGrid;
        // Only the first point, x = y = 0, gets no leading comma.
        const char* comma = x + y > 0 ? "," : "";
        skp += comma;
        skp += '[';
        AppendNumber(skp, px), skp += ',', AppendNumber(skp, py), skp += ',', AppendNumber(skp, pz), skp += ']';
        uvq += comma;
        uvq += '[';
        AppendNumber(uvq, u), uvq += ',', AppendNumber(uvq, v), uvq += ']';
        normals += comma;
        normals += "[0,0,1]";
        obj += "v ", AppendNumber(obj, px), obj += ' ', AppendNumber(obj, py), obj += ' ', AppendNumber(obj, pz);
        // One "v", "vt" and "vn" line per point; since OBJ numbers each kind separately, index i
        // then names the position, the coordinate and the normal of point i.
        obj += "\nvt ", AppendNumber(obj, u), obj += ' ', AppendNumber(obj, v), obj += "\nvn 0 0 1\n";
      }
    }
    std::string faces = R"({"materials": [{"name": "Grid", "texture": {"name": "grid.tga", "image": "grid.png"}}],)"
                        R"( "entities": {"faces": [)";
    // Rebuilds a point, or its texture coordinate, from a 1-based index, with the same formulas as
    // above: index 710 gives x = 709 % 708 = 1 and y = 709 / 708 = 1.
    const auto appendCorner = [](std::string& out, int index, bool uv) {
      const int x = (index - 1) % kGrid, y = (index - 1) / kGrid;
      out += '[';
      if (uv) {
        AppendNumber(out, static_cast<double>(x) / kGrid), out += ',', AppendNumber(out, static_cast<double>(y) / kGrid);
      } else {
        AppendNumber(out, x * 0.1), out += ',', AppendNumber(out, y * 0.1), out += ',';
        AppendNumber(out, ((x * 7 + y * 13) % 17) * 0.01);
      }
      out += ']';
    };
    bool first = true;
    for (int y = 0; y + 1 < kGrid; ++y) {
      for (int x = 0; x + 1 < kGrid; ++x) {
        // a and b lie on row y, c and d on row y + 1; each square becomes the triangles (a, b, d)
        // and (a, d, c).
        const int a = y * kGrid + x + 1, b = a + 1, c = a + kGrid, d = c + 1;
        for (const auto& t : {std::array<int, 3>{a, b, d}, std::array<int, 3>{a, d, c}}) {
          polygons += first ? "[" : ",[";
          first = false;
          // The polygon lists the 1-based indices of three points in the single face's point
          // array.
          for (int k = 0; k < 3; ++k) (polygons += k > 0 ? "," : "") += std::to_string(t[k]);
          polygons += ']';
          obj += 'f';
          for (int i : t) {
            const std::string index = std::to_string(i);
            for (int k = 0; k < 3; ++k) {
              // Writes " i/i/i" for each corner, so position, coordinate and normal share one
              // index.
              obj += k == 0 ? ' ' : '/';
              obj += index;
            }
          }
          obj += '\n';
          // Only the first kManyFaces triangles go into faces.skp, each as a face with its own
          // three points, normals and coordinates, whose polygon [1, 2, 3] indexes within that
          // face.
          if (triangles_ < kManyFaces) {
            faces += triangles_ > 0 ? "," : "";
            faces += R"({"front":"Grid","points":[)";
            for (int k = 0; k < 3; ++k) appendCorner(faces += k > 0 ? "," : "", t[k], false);
            faces += R"(],"normals":[[0,0,1],[0,0,1],[0,0,1]],"front_uvq":[)";
            for (int k = 0; k < 3; ++k) appendCorner(faces += k > 0 ? "," : "", t[k], true);
            faces += R"(],"polygons":[[1,2,3]]})";
          }
          // Counts every triangle, not only those in faces.skp; the loops end with 999,698.
          ++triangles_;
        }
      }
    }
    // Closes the points array and the other three arrays, then the face, the faces array, the
    // entities and the root object.
    skp += "], \"normals\": " + normals + "], \"front_uvq\": " + uvq + "], \"polygons\": " + polygons + "]}]}}";
    std::ofstream(folder_ + "grid.skp", std::ios::binary) << skp;
    // Closes the faces array, the entities and the root object.
    std::ofstream(folder_ + "faces.skp", std::ios::binary) << faces << "]}}";
    std::ofstream(folder_ + "grid.obj", std::ios::binary) << obj;
  }

  std::string Skp() const { return folder_ + "grid.skp"; }
  std::string ManyFacesSkp() const { return folder_ + "faces.skp"; }
  std::string Obj() const { return folder_ + "grid.obj"; }
  long Triangles() const { return triangles_; }

 private:
  Tavrin::Bench::ScratchFolder scratch_;
  std::string folder_;  // with one trailing '/'
  long triangles_ = 0;
};

// Made on the first call and kept for the rest of the process; the ScratchFolder member removes
// the folder when the static is destroyed.
const GridFiles& Files() {
  static GridFiles files;
  return files;
}

// Throws when the library cannot be loaded; the application interface is queried from the core
// object that the library's entry point hands back.
ComPtr<SketchUpApplication> Application() {
  void* library = LoadSketchUpReaderLibrary();
  if (library == nullptr) throw std::runtime_error("the component does not load");
  ComPtr<SketchUpDocumentCore> core;
  FindSketchUpSkpApplication(library)(core.Receive());
  return QueryRaw<SketchUpApplication>(core.Get());
}

// Each byte of the path is widened to one UTF-16 unit before it becomes the BSTR name passed to
// OpenDocument.
ComPtr<SketchUpDocument> Open(SketchUpApplication* application, bool manyFaces = false) {
  const std::string path = manyFaces ? Files().ManyFacesSkp() : Files().Skp();
  const std::u16string wide(path.begin(), path.end());
  BstrHolder name(SysAllocString(wide.c_str()));
  ComPtr<SketchUpDocument> document;
  TAVRIN_COM_RAISING(application, SketchUpApplication, OpenDocument, name.Get(), document.Receive());
  return document;
}

// Adding the three coordinates makes every fetched value count towards a total that the compiler
// cannot drop.
template <class Value>
double Sum(Value* value) {
  double x = 0, y = 0, z = 0;
  RaisingCall(value, &Value::GetX, "GetX", &x);
  RaisingCall(value, &Value::GetY, "GetY", &y);
  RaisingCall(value, &Value::GetZ, "GetZ", &z);
  return x + y + z;
}

// Every value of every face, fetched as the import fetches it.
double ReadAll(SketchUpDocument* document) {
  ComPtr<SketchUpEntities> top = QueryRaw<SketchUpEntities>(document);
  ComPtr<SketchUpCollection> faces;
  TAVRIN_COM_RAISING(top.Get(), SketchUpEntities, GetFaces, faces.Receive());
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(faces.Get(), SketchUpCollection, GetCount, &count);
  double total = 0;
  // The collection index starts at 0, while the point, polygon and corner indices below start at 1
  // and run up to their counts inclusive.
  for (std::int32_t f = 0; f < count; ++f) {
    IUnknown* item = nullptr;
    TAVRIN_COM_RAISING(faces.Get(), SketchUpCollection, GetItem, f, &item);
    // The item from GetItem is cast to a face directly, without a further interface query.
    ComPtr<SketchUpFace> face(static_cast<SketchUpFace*>(item));
    ComPtr<SketchUpMesh> mesh;
    TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
    std::int32_t points = 0, polygons = 0;
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &points);
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygonCount, &polygons);
    for (std::int32_t i = 1; i <= points; ++i) {
      ComPtr<SketchUpPoint> point;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, i, point.Receive());
      total += Sum(point.Get());
    }
    // A separate pass for normals, one for polygon corners and one for front coordinates, each
    // over all points, in the order that the comment above ReadAll gives to the import.
    for (std::int32_t i = 1; i <= points; ++i) {
      ComPtr<SketchUpVector> normal;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetNormal, i, normal.Receive());
      total += Sum(normal.Get());
    }
    for (std::int32_t p = 1; p <= polygons; ++p) {
      std::int32_t corners = 0;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygonPointCount, p, &corners);
      for (std::int32_t c = 1; c <= corners; ++c) {
        std::int32_t index = 0;
        TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPolygonPointIndex, p, c, &index);
        total += index;
      }
    }
    for (std::int32_t i = 1; i <= points; ++i) {
      ComPtr<SketchUpPoint> uvq;
      TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetFrontUVQ, i, uvq.Receive());
      total += Sum(uvq.Get());
    }
  }
  return total;
}

void BM_OpenDescription(benchmark::State& state) {
  ComPtr<SketchUpApplication> application = Application();
  // Makes the files before the timed loop, so that generating them is never timed.
  Files();
  for (auto _ : state) benchmark::DoNotOptimize(Open(application.Get()).Get());
  state.counters["triangles"] = static_cast<double>(Files().Triangles());
}
BENCHMARK(BM_OpenDescription)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenAndReadEverything(benchmark::State& state) {
  ComPtr<SketchUpApplication> application = Application();
  Files();
  for (auto _ : state) {
    // A nonzero argument opens faces.skp, half a million faces of one triangle each, in place of
    // the single large face.
    ComPtr<SketchUpDocument> document = Open(application.Get(), state.range(0) != 0);
    benchmark::DoNotOptimize(ReadAll(document.Get()));
  }
}
// 0: one face of all triangles; 1: one face per triangle (kManyFaces of them).
BENCHMARK(BM_OpenAndReadEverything)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AssimpObjSameTriangles(benchmark::State& state) {
  Files();
  for (auto _ : state) {
    Assimp::Importer importer;
    // Assimp reads grid.obj, whose triangles are those of grid.skp, with no post-processing steps.
    const aiScene* scene = importer.ReadFile(Files().Obj(), 0);
    if (scene == nullptr) state.SkipWithError("Assimp cannot read the OBJ file");
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_AssimpObjSameTriangles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
