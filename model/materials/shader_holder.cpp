/*
 * Gives the shader holder its assignment, reset, archiving and reflection. Save and Load handle
 * the same three fields in the same order, so a record written by one reads back through the
 * other.
 */
#include "model/materials/shader_holder.h"

#include "model/core/archive_base.h"

namespace Tavrin {

CTavrinShaderHolder& CTavrinShaderHolder::operator=(const CTavrinShaderHolder& source) {
  // Without this check, assigning a holder to itself would run Clear on the source before anything
  // was copied from it.
  if (this != &source) {
    Clear();
    CTavrinDataMembersManager::CopyFrom(source);
    pixelShader_ = source.pixelShader_;
    vertexShader_ = source.vertexShader_;
    shaderNumber_ = source.shaderNumber_;
  }
  return *this;
}

void CTavrinShaderHolder::Reset() {
  shaderNumber_ = 0;
  pixelShader_ = CTavrinString();
  vertexShader_ = CTavrinString();
}

bool CTavrinShaderHolder::Save(CTavrinArchiveBase& archive) {
  return archive.WriteString(pixelShader_) && archive.WriteString(vertexShader_) && archive.WriteInt(shaderNumber_);
}

bool CTavrinShaderHolder::Load(CTavrinArchiveBase& archive) {
  // The && chain stops at the first failed read, and the fields after it keep their earlier
  // values.
  return archive.ReadString(pixelShader_) && archive.ReadString(vertexShader_) && archive.ReadInt(shaderNumber_);
}

void* CTavrinShaderHolder::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  switch (index) {
    case kDataMemberCountIndex:
      SetDataMemberCount(2);
      return nullptr;
    case 0:
      *typeCode = MemberType::kString;
      *memberName = u"Vertex Shader";
      return &vertexShader_;
    case 1:
      *typeCode = MemberType::kString;
      *memberName = u"Pixel Shader";
      return &pixelShader_;
    default:
      return nullptr;
  }
}

}  // namespace Tavrin
