// Assimp's half of the conversion benchmark on its own, as `assimp export <obj> <fbx>` runs it:
// Assimp's importer reads the OBJ file without post-processing, its FBX exporter writes the scene.
// Started by bench_conversion in a fresh process so that its peak resident size is its own.

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <input.obj> <output.fbx>\n", argv[0]);
    return 1;
  }
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(argv[1], 0);
  if (scene == nullptr) {
    std::fprintf(stderr, "%s\n", importer.GetErrorString());
    return 1;
  }
  Assimp::Exporter exporter;
  if (exporter.Export(scene, "fbx", argv[2]) != AI_SUCCESS) {
    std::fprintf(stderr, "%s\n", exporter.GetErrorString());
    return 1;
  }
  return 0;
}
