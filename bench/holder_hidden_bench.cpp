// Hiding and showing every holder of one shared entity (a material that N objects use): each change of
// a holder's flag should cost the same whatever N is, so one round over all holders grows linearly.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/core/document.h"
#include "model/core/id.h"
#include "model/materials/material.h"

namespace {

using Tavrin::CTavrinDocument;
using Tavrin::CTavrinID;
using Tavrin::CTavrinMaterial;

void HideAndShowAllHolders(benchmark::State& state) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  std::vector<CTavrinID> holders(static_cast<std::size_t>(state.range(0)), material->GetID());
  for (const CTavrinID& holder : holders) holder.SetHolderHidden(false);

  for (auto _ : state) {
    for (const CTavrinID& holder : holders) holder.SetHolderHidden(true);
    if (!material->IsHidden()) state.SkipWithError("the material stayed visible");
    for (const CTavrinID& holder : holders) holder.SetHolderHidden(false);
    if (material->IsHidden()) state.SkipWithError("the material stayed hidden");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0) * 2);
  holders.clear();
  document->ClearDocument();
}

BENCHMARK(HideAndShowAllHolders)->Arg(10000)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
