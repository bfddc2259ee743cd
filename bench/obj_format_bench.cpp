// OBJ text formatting: a million vertices with normals and texture coordinates written as "v", "vn"
// and "vt" lines, and two million triangles as "f" lines, into a buffer handed on every 1 MiB.
// Compared with the same lines written through a classic-locale string stream.

#include <benchmark/benchmark.h>

#include <cmath>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/obj/obj_number_format.h"

namespace {

// A million vertices; BM_FaceLines also takes face corner indices modulo this count, so every
// corner names an existing vertex.
constexpr int kVertexCount = 1000000;
// 1 MiB, that is 1,048,576 bytes; the buffers reserve 256 bytes beyond it for the line that
// crosses this threshold before the size check hands the buffer on.
constexpr std::size_t kFlushSize = 1 << 20;

// The normal is close to unit length and the texture coordinates lie in [0, 1).
struct Vertex {
  double position[3];
  double normal[3];
  double uv[2];
};

// World-space coordinates with full binary precision, as a transformed model gives them.
const std::vector<Vertex>& Vertices() {
  // Built once on first use; the fixed seed 1 makes every run format the same numbers.
  static const std::vector<Vertex> vertices = [] {
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0), unit(-1.0, 1.0), uv(0.0, 1.0);
    std::vector<Vertex> result(kVertexCount);
    for (Vertex& v : result) {
      double n[3] = {unit(random), unit(random), unit(random)};
      // The added 1e-12 keeps the division defined if all three draws are zero; otherwise it
      // shortens a normal only negligibly, so (0.6, 0, 0.8) stays about (0.6, 0, 0.8).
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) + 1e-12;
      v = {{coordinate(random), coordinate(random), coordinate(random)},
           {n[0] / length, n[1] / length, n[2] / length},
           {uv(random), uv(random)}};
    }
    return result;
  }();
  return vertices;
}

// The keyword carries its own trailing space, and the numbers are separated by single spaces: "vt
// " with {0.25, 0.5} yields "vt ", the two numbers as AppendNumber writes them, and a newline.
void AppendLine(std::string& out, const char* keyword, const double* values, int count) {
  out += keyword;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    Tavrin::ObjFormat::AppendNumber(out, values[i]);
  }
  out += '\n';
}

// DoNotOptimize on the data keeps the compiler from discarding the formatting work; the size is
// counted before the clear.
void HandOn(std::string& buffer, std::size_t& written) {
  benchmark::DoNotOptimize(buffer.data());
  written += buffer.size();
  buffer.clear();
}

// All "v" lines come first, then all "vn", then all "vt", in the order of an OBJ file.
void BM_VertexLines(benchmark::State& state) {
  const std::vector<Vertex>& vertices = Vertices();
  std::string buffer;
  buffer.reserve(kFlushSize + 256);
  std::size_t written = 0;
  for (auto _ : state) {
    for (const Vertex& v : vertices) {
      AppendLine(buffer, "v ", v.position, 3);
      if (buffer.size() >= kFlushSize) HandOn(buffer, written);
    }
    for (const Vertex& v : vertices) {
      AppendLine(buffer, "vn ", v.normal, 3);
      if (buffer.size() >= kFlushSize) HandOn(buffer, written);
    }
    for (const Vertex& v : vertices) {
      AppendLine(buffer, "vt ", v.uv, 2);
      if (buffer.size() >= kFlushSize) HandOn(buffer, written);
    }
    // Hands on the partial tail, so that `written` counts every byte of the iteration.
    HandOn(buffer, written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_VertexLines)->Unit(benchmark::kMillisecond);

void BM_FaceLines(benchmark::State& state) {
  std::string buffer;
  buffer.reserve(kFlushSize + 256);
  std::size_t written = 0;
  for (auto _ : state) {
    // The loop runs while i + 2 < 2,000,000, giving 1,999,998 triangles; at i = 999,999 the
    // corners wrap to 1,000,000, 1 and 2.
    for (std::uint64_t i = 0; i + 2 < 2 * static_cast<std::uint64_t>(kVertexCount); ++i) {
      buffer += "f ";
      // Each corner is written as index/index/index; a space follows every corner, the third
      // included.
      for (std::uint64_t corner : {i % kVertexCount + 1, (i + 1) % kVertexCount + 1, (i + 2) % kVertexCount + 1}) {
        Tavrin::ObjFormat::AppendUnsigned(buffer, corner);
        buffer += '/';
        Tavrin::ObjFormat::AppendUnsigned(buffer, corner);
        buffer += '/';
        Tavrin::ObjFormat::AppendUnsigned(buffer, corner);
        buffer += ' ';
      }
      buffer += '\n';
      if (buffer.size() >= kFlushSize) HandOn(buffer, written);
    }
    HandOn(buffer, written);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_FaceLines)->Unit(benchmark::kMillisecond);

// The same vertex lines through a stream's default formatting (six significant digits).
void BM_VertexLinesThroughStream(benchmark::State& state) {
  const std::vector<Vertex>& vertices = Vertices();
  std::size_t written = 0;
  for (auto _ : state) {
    // A new stream each iteration, so tellp measures only this iteration's text; the classic
    // locale keeps the decimal point and rules out digit grouping.
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    for (const Vertex& v : vertices) stream << "v " << v.position[0] << ' ' << v.position[1] << ' ' << v.position[2] << '\n';
    for (const Vertex& v : vertices) stream << "vn " << v.normal[0] << ' ' << v.normal[1] << ' ' << v.normal[2] << '\n';
    for (const Vertex& v : vertices) stream << "vt " << v.uv[0] << ' ' << v.uv[1] << '\n';
    written += static_cast<std::size_t>(stream.tellp());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(written));
}
BENCHMARK(BM_VertexLinesThroughStream)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
