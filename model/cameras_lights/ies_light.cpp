/*
 * Stores, copies and blends an IES light's file name, power multiplier and hemisphere flag on top
 * of the basic light's values. SetIESFile is the only place that reads the file. GetDataMember
 * calls it when member 2 is reported changed, so the power and flag follow the name, while Load
 * only restores the stored values.
 */
#include "model/cameras_lights/ies_light.h"

#include <utility>

#include "model/cameras_lights/ies_file.h"
#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {
constexpr int kRevisionHemisphere = 10040;
}  // namespace

bool CTavrinBasicIESLight::Save(CTavrinArchiveBase& archive) {
  return CTavrinBasicLight::Save(archive) && archive.WriteString(fileName_) && archive.WriteDouble(powerMultiplier_) &&
         archive.WriteBool(hemisphere_);
}

bool CTavrinBasicIESLight::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinBasicLight::Load(archive) || !archive.ReadString(fileName_) || !archive.ReadDouble(powerMultiplier_)) {
    return false;
  }
  // Older records hold no hemisphere flag; it keeps its current value and loading succeeds.
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionHemisphere) return true;
  return archive.ReadBool(hemisphere_);
}

void* CTavrinBasicIESLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  switch (index) {
    // Three members: the basic light's colour, then the two below. The basic light's power is not
    // shown here, because index 1 answers the multiplier.
    case kDataMemberCountIndex: SetDataMemberCount(3); return nullptr;
    case 0: return CTavrinBasicLight::GetDataMember(0, typeCode, memberName, changed);
    case 1:
      *typeCode = MemberType::kDouble;
      *memberName = u"Power Multiplier";
      return &powerMultiplier_;
    case 2:
      // The caller has written a new name at this address: read the file it names.
      if (changed) SetIESFile(fileName_);
      *typeCode = MemberType::kFileName;
      *memberName = u"IES Filename";
      return &fileName_;
    default: return nullptr;
  }
}

void CTavrinBasicIESLight::ResetToDefaults() {
  // Colour and power are not touched.
  fileName_ = CTavrinString();
  powerMultiplier_ = 1.0;
  hemisphere_ = false;
}

CTavrinBasicLight* CTavrinBasicIESLight::Clone() const {
  auto* copy = new CTavrinBasicIESLight;
  copy->CopyBasicValuesFrom(*this);
  copy->fileName_ = fileName_;
  copy->powerMultiplier_ = powerMultiplier_;
  copy->hemisphere_ = hemisphere_;
  return copy;
}

CTavrinBasicLight* CTavrinBasicIESLight::Interpolate(const CTavrinBasicLight* other, double t) const {
  const auto* ies = dynamic_cast<const CTavrinBasicIESLight*>(other);
  if (!ies) return nullptr;
  auto* result = new CTavrinBasicIESLight;
  InterpolateBasicValues(*ies, t, *result);
  result->powerMultiplier_ = Lerp(powerMultiplier_, ies->powerMultiplier_, t);
  // The name and flag are not blended. At t = 0.5 this light's are kept; at t = 0.6 the other's
  // are.
  const CTavrinBasicIESLight& source = t <= 0.5 ? *this : *ies;
  result->fileName_ = source.fileName_;
  result->hemisphere_ = source.hemisphere_;
  return result;
}

void CTavrinBasicIESLight::SetIESFile(CTavrinString fileName) {
  fileName_ = std::move(fileName);
  // The summary starts from its initial values, so a file that cannot be read gives power 3000 and
  // flag false.
  const CTavrinIESSummary summary = ReadIESSummary(fileName_);
  SetPower(summary.GetPower());
  hemisphere_ = summary.IsHemisphere();
}

}  // namespace Tavrin
