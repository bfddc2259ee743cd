// Hiding and showing again every 3D object of a document whose objects share one material: each
// change passes through the objects' handles to the shared material's visible-holder bookkeeping.

#include <benchmark/benchmark.h>

#include <vector>

#include "model/core/document.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"

namespace {

using namespace Tavrin;

void HideAndShowObjectsSharingOneMaterial(benchmark::State& state) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  std::vector<CTavrin3DObject*> objects;
  for (int64_t i = 0; i < state.range(0); ++i) {
    CTavrin3DObject* object = CTavrin3DObject::Create(document);
    object->SetMaterial(material);
    objects.push_back(object);
  }
  for (auto _ : state) {
    for (CTavrin3DObject* object : objects) object->SetHidden(true);
    if (!material->IsHidden()) state.SkipWithError("the material stayed visible");
    for (CTavrin3DObject* object : objects) object->SetHidden(false);
    if (material->IsHidden()) state.SkipWithError("the material stayed hidden");
  }
  state.SetComplexityN(state.range(0));
  document->ClearDocument();
}
BENCHMARK(HideAndShowObjectsSharingOneMaterial)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
