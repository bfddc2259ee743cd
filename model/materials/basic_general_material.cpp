/*
 * Implements the general material: four RGBA colours, an alpha, one diffuse texture and a shader
 * holder, with copying, blending, archiving and member reflection over them. Interpolate blends
 * the colours and alpha linearly and takes the texture and shaders whole from one side; CopyFrom
 * accepts any basic material by converting it with ToGeneralMaterial first. Save and Load keep the
 * same field order, and the shader record is read only from archives of revision kRevisionShaders
 * or later. GetDataMember exposes the colours and alpha under fixed indices and forwards higher
 * indices to the diffuse texture's own members.
 */
#include "model/materials/basic_general_material.h"

#include <memory>

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

// Archives read at a revision below this one carry no shader holder record after the texture.
constexpr int kRevisionShaders = 10017;
// Reflection indices 0 to 3 are the colours and 4 is alpha, so the texture's members start at 5.
constexpr int kTextureMemberFirst = 5;

// The texture's member count: its layout is fixed, so it is asked once per process.
int TextureMemberCount() {
  // A function-local static is built once, from a temporary texture, on the first call.
  static const int count = CTavrinTexture().GetDataMemberCount();
  return count;
}

// Linear blend with t unclamped: from 0.2 to 0.6 at t = 2 gives 0.2 + 2 x 0.4 = 1.0.
double Blend(double from, double to, double t) { return from + t * (to - from); }

CTavrinColor Blend(const CTavrinColor& from, const CTavrinColor& to, double t) {
  // All four channels, alpha channel a included, are blended with the same t.
  return {Blend(from.r, to.r, t), Blend(from.g, to.g, t), Blend(from.b, to.b, t), Blend(from.a, to.a, t)};
}

}  // namespace

CTavrinBasicGeneralMaterial::CTavrinBasicGeneralMaterial() = default;

CTavrinBasicGeneralMaterial::CTavrinBasicGeneralMaterial(const CTavrinBasicGeneralMaterial& source) = default;

CTavrinBasicGeneralMaterial::~CTavrinBasicGeneralMaterial() = default;

CTavrinBasicGeneralMaterial* CTavrinBasicGeneralMaterial::CreateGeneralMaterial() {
  return new CTavrinBasicGeneralMaterial;
}

CTavrinString CTavrinBasicGeneralMaterial::GetClassName() const { return kClassName; }

void CTavrinBasicGeneralMaterial::ResetToDefaults() {
  // The diffuse colour is set to black here, unlike the grey 0.7 that a newly constructed material
  // has.
  ambient_.Set(0.0, 0.0, 0.0, 1.0);
  diffuse_.Set(0.0, 0.0, 0.0, 1.0);
  specular_.Set(0.0, 0.0, 0.0, 1.0);
  emission_.Set(0.0, 0.0, 0.0, 1.0);
  alpha_ = 1.0;
  diffuseTexture_.SetFileName(CTavrinString(), false);
  shaderHolder_.Reset();
}

CTavrinBasicMaterial* CTavrinBasicGeneralMaterial::Clone() const { return new CTavrinBasicGeneralMaterial(*this); }

CTavrinBasicMaterial* CTavrinBasicGeneralMaterial::Interpolate(const CTavrinBasicMaterial* other, double t,
                                                                bool keepOwn) {
  const auto* to = dynamic_cast<const CTavrinBasicGeneralMaterial*>(other);
  // A material of another class answers null; no conversion through ToGeneralMaterial is tried
  // here, unlike in CopyFrom.
  if (!to) return nullptr;
  auto* blended = CreateGeneralMaterial();
  blended->ambient_ = Blend(ambient_, to->ambient_, t);
  blended->diffuse_ = Blend(diffuse_, to->diffuse_, t);
  blended->specular_ = Blend(specular_, to->specular_, t);
  blended->emission_ = Blend(emission_, to->emission_, t);
  blended->alpha_ = Blend(alpha_, to->alpha_, t);
  // The texture and shaders are not blended; keepOwn picks the side copied whole. For t = 0.25, a
  // diffuse colour going from (0, 0, 0, 1) to (1, 1, 1, 1) gives (0.25, 0.25, 0.25, 1).
  const CTavrinBasicGeneralMaterial& maps = keepOwn ? *this : *to;
  blended->diffuseTexture_ = maps.diffuseTexture_;
  blended->shaderHolder_ = maps.shaderHolder_;
  return blended;
}

void CTavrinBasicGeneralMaterial::CopyFrom(const CTavrinBasicMaterial* other) {
  // Returning on other == this means the copy never reads from the object it is overwriting.
  if (!other || other == this) return;
  const auto* source = dynamic_cast<const CTavrinBasicGeneralMaterial*>(other);
  // Holds the converted form only for the length of this call; the unique_ptr frees it on every
  // return path.
  std::unique_ptr<CTavrinBasicGeneralMaterial> generalForm;
  if (!source) {
    generalForm.reset(other->ToGeneralMaterial());
    source = generalForm.get();
    // A material that gives no general form leaves this one untouched, since the return comes
    // before Clear.
    if (!source) return;
  }
  Clear();
  // The data-members part is taken from the general source, or from its converted form, before the
  // individual fields.
  CTavrinDataMembersManager::CopyFrom(*source);
  shaderHolder_ = source->shaderHolder_;
  ambient_ = source->ambient_;
  diffuse_ = source->diffuse_;
  specular_ = source->specular_;
  emission_ = source->emission_;
  alpha_ = source->alpha_;
  diffuseTexture_ = source->diffuseTexture_;
}

CTavrinBasicGeneralMaterial* CTavrinBasicGeneralMaterial::ToGeneralMaterial() const {
  return new CTavrinBasicGeneralMaterial(*this);
}

void CTavrinBasicGeneralMaterial::CollectTextures(std::vector<CTavrinTexture*>& textures, bool includeEmpty) {
  // The pointer refers into this material, so it stays valid only as long as the material lives.
  if (includeEmpty || !diffuseTexture_.GetFileName().IsEmpty()) textures.push_back(&diffuseTexture_);
}

void CTavrinBasicGeneralMaterial::SetTextureFileName(int textureIndex, CTavrinString fileName) {
  if (textureIndex == 0) diffuseTexture_.SetFileName(std::move(fileName), false);
}

bool CTavrinBasicGeneralMaterial::Save(CTavrinArchiveBase& archive) {
  // The literal 1 is written as the texture count because exactly one texture record follows; Load
  // reads the fields in this same order.
  return WriteColor(archive, ambient_) && WriteColor(archive, diffuse_) && WriteColor(archive, specular_) &&
         WriteColor(archive, emission_) && archive.WriteDouble(alpha_) && archive.WriteInt(1) &&
         diffuseTexture_.Save(archive) && shaderHolder_.Save(archive);
}

bool CTavrinBasicGeneralMaterial::Load(CTavrinArchiveBase& archive) {
  int textureCount = 0;  // read and dropped: the record holds exactly one texture
  if (!ReadColor(archive, ambient_) || !ReadColor(archive, diffuse_) || !ReadColor(archive, specular_) ||
      !ReadColor(archive, emission_) || !archive.ReadDouble(alpha_) || !archive.ReadInt(textureCount) ||
      !diffuseTexture_.Load(archive)) {
    return false;
  }
  // For older archives the record ends after the texture, and shaderHolder_ keeps the value it had
  // before Load.
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionShaders) return true;
  return shaderHolder_.Load(archive);
}

void* CTavrinBasicGeneralMaterial::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  struct ColorMember {
    const char16_t* name;
    CTavrinColor CTavrinBasicGeneralMaterial::*color;
  };
  static constexpr ColorMember kColors[] = {{u"Ambient Color", &CTavrinBasicGeneralMaterial::ambient_},
                                            {u"Diffuse Color", &CTavrinBasicGeneralMaterial::diffuse_},
                                            {u"Specular Color", &CTavrinBasicGeneralMaterial::specular_},
                                            {u"Emission Color", &CTavrinBasicGeneralMaterial::emission_}};
  // The count request records 5 fixed members plus the texture's member count and answers no
  // member.
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(kTextureMemberFirst + TextureMemberCount());
    return nullptr;
  }
  // Indices 0 to 3 are looked up in the member-pointer table, so each name stays paired with its
  // colour field.
  if (index >= 0 && index < 4) {
    *typeCode = MemberType::kColor;
    *memberName = kColors[index].name;
    return &(this->*kColors[index].color);
  }
  if (index == 4) {
    *typeCode = MemberType::kDouble;
    *memberName = u"Alpha";
    return &alpha_;
  }
  if (index >= kTextureMemberFirst && index < kTextureMemberFirst + TextureMemberCount()) {
    // The index is rebased to the texture's own numbering: index 5 asks the texture for its member
    // 0.
    return diffuseTexture_.GetDataMember(index - kTextureMemberFirst, typeCode, memberName, changed);
  }
  // Any other index, negative ones included apart from the count request, answers null and leaves
  // typeCode and memberName unset.
  return nullptr;
}

}  // namespace Tavrin
