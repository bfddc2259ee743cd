/*
 * Implements the light kinds on the basic-light base: point, directional and area lights show only
 * colour and power and clone or interpolate just the shared values, while the spot light adds
 * blend and cone angle to its record, reflection, reset, clone and interpolation, and the sun
 * light shows no members. Each Interpolate here checks with dynamic_cast that the other light is
 * the same kind and answers null otherwise.
 */
#include "model/cameras_lights/basic_light_kinds.h"

#include "model/core/archive_base.h"

namespace Tavrin {

namespace {

// The colour and power members of the basic light, without the changed flag; the count is 2.
void* ColorAndPower(CTavrinBasicLight& light, int index, int* typeCode, CTavrinString* memberName) {
  // Lets the count query and indices 0 and 1 through; any other index answers null here, before
  // the base is asked.
  if (index != CTavrinDataMembersManager::kDataMemberCountIndex && (index < 0 || index > 1)) return nullptr;
  // The qualified call reaches the base version directly, so the kind's own override is not
  // re-entered and this does not recurse.
  return light.CTavrinBasicLight::GetDataMember(index, typeCode, memberName, false);
}

}  // namespace

void* CTavrinBasicPointLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  return ColorAndPower(*this, index, typeCode, memberName);
}

CTavrinBasicLight* CTavrinBasicPointLight::Clone() const {
  auto* copy = new CTavrinBasicPointLight;
  copy->CopyBasicValuesFrom(*this);
  return copy;
}

CTavrinBasicLight* CTavrinBasicPointLight::Interpolate(const CTavrinBasicLight* other, double t) const {
  // A light of another kind, or null, yields null rather than a mixed result.
  const auto* same = dynamic_cast<const CTavrinBasicPointLight*>(other);
  if (!same) return nullptr;
  auto* result = new CTavrinBasicPointLight;
  InterpolateBasicValues(*same, t, *result);
  return result;
}

void* CTavrinBasicDirectionalLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  return ColorAndPower(*this, index, typeCode, memberName);
}

CTavrinBasicLight* CTavrinBasicDirectionalLight::Clone() const {
  auto* copy = new CTavrinBasicDirectionalLight;
  copy->CopyBasicValuesFrom(*this);
  return copy;
}

CTavrinBasicLight* CTavrinBasicDirectionalLight::Interpolate(const CTavrinBasicLight* other, double t) const {
  const auto* same = dynamic_cast<const CTavrinBasicDirectionalLight*>(other);
  if (!same) return nullptr;
  auto* result = new CTavrinBasicDirectionalLight;
  InterpolateBasicValues(*same, t, *result);
  return result;
}

void* CTavrinBasicAreaLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  return ColorAndPower(*this, index, typeCode, memberName);
}

CTavrinBasicLight* CTavrinBasicAreaLight::Clone() const {
  auto* copy = new CTavrinBasicAreaLight;
  copy->CopyBasicValuesFrom(*this);
  return copy;
}

CTavrinBasicLight* CTavrinBasicAreaLight::Interpolate(const CTavrinBasicLight* other, double t) const {
  const auto* same = dynamic_cast<const CTavrinBasicAreaLight*>(other);
  if (!same) return nullptr;
  auto* result = new CTavrinBasicAreaLight;
  InterpolateBasicValues(*same, t, *result);
  return result;
}

void* CTavrinBasicSunLight::GetDataMember(int index, int*, CTavrinString*, bool) {
  // Count 0: the sun light shows neither colour nor power, and every index answers null.
  if (index == kDataMemberCountIndex) SetDataMemberCount(0);
  return nullptr;
}

CTavrinBasicLight* CTavrinBasicSunLight::Clone() const {
  auto* copy = new CTavrinBasicSunLight;
  copy->CopyBasicValuesFrom(*this);
  return copy;
}

bool CTavrinBasicSpotLight::Save(CTavrinArchiveBase& archive) {
  // The spot record is the base record followed by blend, then cone angle; Load reads them in the
  // same order.
  return CTavrinBasicLight::Save(archive) && archive.WriteDouble(blend_) && archive.WriteDouble(coneAngle_);
}

bool CTavrinBasicSpotLight::Load(CTavrinArchiveBase& archive) {
  return CTavrinBasicLight::Load(archive) && archive.ReadDouble(blend_) && archive.ReadDouble(coneAngle_);
}

void* CTavrinBasicSpotLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  switch (index) {
    case kDataMemberCountIndex: SetDataMemberCount(4); return nullptr;
    case 0:
    // Colour and power come from the base; the spot's own members follow at 2 and 3.
    case 1: return CTavrinBasicLight::GetDataMember(index, typeCode, memberName, false);
    case 2:
      *typeCode = MemberType::kDouble;
      *memberName = u"Blend";
      return &blend_;
    case 3:
      *typeCode = MemberType::kDouble;
      *memberName = u"ConeAngle";
      return &coneAngle_;
    default: return nullptr;
  }
}

void CTavrinBasicSpotLight::ResetToDefaults() {
  SetColor(CTavrinColor(1.0, 1.0, 1.0, 1.0));
  SetPower(1.0);
  // Resets colour, power and the spot values, but leaves the box and the further values as they
  // are.
  blend_ = 0.5;
  coneAngle_ = 30.0;
}

CTavrinBasicLight* CTavrinBasicSpotLight::Clone() const {
  auto* copy = new CTavrinBasicSpotLight;
  copy->CopyBasicValuesFrom(*this);
  copy->blend_ = blend_;
  // Copied on top of what CopyBasicValuesFrom carried, since the base knows nothing of the spot
  // values.
  copy->coneAngle_ = coneAngle_;
  return copy;
}

CTavrinBasicLight* CTavrinBasicSpotLight::Interpolate(const CTavrinBasicLight* other, double t) const {
  const auto* spot = dynamic_cast<const CTavrinBasicSpotLight*>(other);
  if (!spot) return nullptr;
  auto* result = new CTavrinBasicSpotLight;
  InterpolateBasicValues(*spot, t, *result);
  // Example: blend 0.5 towards 1.0 at t = 0.5 gives 0.75; a t outside 0 to 1 extrapolates.
  result->blend_ = Lerp(blend_, spot->blend_, t);
  result->coneAngle_ = Lerp(coneAngle_, spot->coneAngle_, t);
  return result;
}

}  // namespace Tavrin
