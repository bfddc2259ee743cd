#pragma once
// CTavrinShaderHolder: the shader texts and number a general material carries.

#include "model/core/data_members_manager.h"

namespace Tavrin {

// Behavior and limitations:
// - Nothing interprets the texts or the number: they are stored, copied, reflected and archived.
// - Reflection: 0 "Vertex Shader", 1 "Pixel Shader" (both String); the count is 2.
// - The record: String pixel-shader text, String vertex-shader text, Int shader number; no
//   data-members record precedes it.
class CTavrinShaderHolder : public CTavrinDataMembersManager {
 public:
  // Both texts empty, number 0; unnamed.
  CTavrinShaderHolder() : CTavrinDataMembersManager(false) {}
  CTavrinShaderHolder(const CTavrinShaderHolder& source) = default;
  // Copies the data-members part (cleared first) and the texts and number.
  CTavrinShaderHolder& operator=(const CTavrinShaderHolder& source);

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  // Number 0, both texts empty.
  void Reset();

  const CTavrinString& GetPixelShader() const { return pixelShader_; }
  const CTavrinString& GetVertexShader() const { return vertexShader_; }
  int GetShaderNumber() const { return shaderNumber_; }
  void SetPixelShader(CTavrinString text) { pixelShader_ = std::move(text); }
  void SetVertexShader(CTavrinString text) { vertexShader_ = std::move(text); }
  void SetShaderNumber(int number) { shaderNumber_ = number; }

 private:
  CTavrinString pixelShader_;
  CTavrinString vertexShader_;
  int shaderNumber_ = 0;
};

}  // namespace Tavrin
