#pragma once
// The component's objects that hand out a model: the document, its entity containers and
// collections, faces, groups, instances, materials, meshes and the values they answer.

#include "components/sketchup_reader/com_object.h"

namespace Tavrin::SketchUpReader {

class MaterialObject final : public SketchUpMaterial {
 public:
  MaterialObject(DocumentState* state, std::int32_t index) : state_(state), index_(index) {}

  // Counted on the document, so that one material stays one object while anything of it lives.
  HRESULT QueryInterface(const GUID& iid, void** object) override;
  std::uint32_t AddRef() override { return state_->AddRef(); }
  std::uint32_t Release() override { return state_->Release(); }

  HRESULT GetName(BSTR* name) override;
  HRESULT HasColor(std::int32_t* hasColor) override;
  HRESULT HasTexture(std::int32_t* hasTexture) override;
  HRESULT GetColor(std::uint32_t* color) override;
  HRESULT GetOpacity(double* opacity) override;
  HRESULT UsesOpacity(std::int32_t* usesOpacity) override;

  ~MaterialObject() = default;

 private:
  const Material& Data() const { return state_->model().materials[static_cast<std::size_t>(index_)]; }

  DocumentState* state_;  // not counted: the state owns this object
  std::int32_t index_;
};

// A new document object for `state`, as SketchUpDocument, or null when out of memory.
SketchUpDocument* MakeDocument(DocumentState* state);

// Hands the material of `index` (null for none) to `material` with a new reference.
HRESULT HandMaterial(DocumentState* state, std::int32_t index, SketchUpMaterial** material);

}  // namespace Tavrin::SketchUpReader
