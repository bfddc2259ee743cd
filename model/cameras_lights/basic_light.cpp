/*
 * Implements the basic-light base: a factory that picks a kind by class name from a fixed table,
 * the base record with its revision gate, the colour and power reflection, and the helpers the
 * kinds call from Clone and Interpolate to carry the shared values.
 */
#include "model/cameras_lights/basic_light.h"

#include <memory>

#include "model/cameras_lights/basic_light_kinds.h"
#include "model/cameras_lights/ies_light.h"
#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

constexpr int kRevisionFurtherValues = 10023;

// One creator per kind, so the table can hold plain function pointers.
template <class Kind>
CTavrinBasicLight* MakeKind() {
  return new Kind;
}

struct KindEntry {
  const char16_t* className;
  CTavrinBasicLight* (*make)();
};

// In the order the names are tried.
constexpr KindEntry kKinds[] = {
    {CTavrinBasicPointLight::kClassName, &MakeKind<CTavrinBasicPointLight>},
    {CTavrinBasicSpotLight::kClassName, &MakeKind<CTavrinBasicSpotLight>},
    {CTavrinBasicDirectionalLight::kClassName, &MakeKind<CTavrinBasicDirectionalLight>},
    {CTavrinBasicAreaLight::kClassName, &MakeKind<CTavrinBasicAreaLight>},
    {CTavrinBasicSunLight::kClassName, &MakeKind<CTavrinBasicSunLight>},
    {CTavrinBasicIESLight::kClassName, &MakeKind<CTavrinBasicIESLight>},
};

}  // namespace

// Builds a string from each table name and compares them in table order; a name that matches none
// falls through to null.
CTavrinBasicLight* CreateBasicLight(const CTavrinString& className) {
  for (const KindEntry& kind : kKinds) {
    if (className == CTavrinString(kind.className)) return kind.make();
  }
  return nullptr;
}

CTavrinBasicLight::CTavrinBasicLight() : CTavrinDataMembersManager(false) {
  // A zero-sized box at the origin, marked valid, so a new light has an extent before any load.
  box_ = CTavrinBoundingBox(CTavrin3DVertex(0.0, 0.0, 0.0), CTavrin3DVertex(0.0, 0.0, 0.0));
  box_.SetValid(true);
}

CTavrinBasicLight::~CTavrinBasicLight() = default;

CTavrinDataMembersManager* CTavrinBasicLight::Duplicate() { return Clone(); }

bool CTavrinBasicLight::Save(CTavrinArchiveBase& archive) {
  // The further values are written whatever the revision, though Load reads them only from
  // revision 10023 on.
  if (!box_.Save(archive) || !WriteColor(archive, color_) || !archive.WriteDouble(power_)) return false;
  for (double value : furtherValues_) {
    if (!archive.WriteDouble(value)) return false;
  }
  return true;
}

bool CTavrinBasicLight::Load(CTavrinArchiveBase& archive) {
  if (!box_.Load(archive) || !ReadColor(archive, color_) || !archive.ReadDouble(power_)) return false;
  // Older records end after the power; the three further values keep what the light already held,
  // such as the defaults of a new light.
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionFurtherValues) return true;
  for (double& value : furtherValues_) {
    if (!archive.ReadDouble(value)) return false;
  }
  return true;
}

void* CTavrinBasicLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  switch (index) {
    // The count query sets the count to 2 and yields no member.
    case kDataMemberCountIndex: SetDataMemberCount(2); return nullptr;
    case 0:
      *typeCode = MemberType::kColor;
      *memberName = u"Color";
      return &color_;
    case 1:
      *typeCode = MemberType::kDouble;
      *memberName = u"Power";
      return &power_;
    default: return nullptr;
  }
}

void CTavrinBasicLight::CopyBasicValuesFrom(const CTavrinBasicLight& source) {
  color_ = source.color_;
  power_ = source.power_;
  box_ = source.box_;
}

void CTavrinBasicLight::InterpolateBasicValues(const CTavrinBasicLight& other, double t, CTavrinBasicLight& result) const {
  result.color_ = CTavrinColor(Lerp(color_.r, other.color_.r, t), Lerp(color_.g, other.color_.g, t),
                               Lerp(color_.b, other.color_.b, t), Lerp(color_.a, other.color_.a, t));
  result.power_ = Lerp(power_, other.power_, t);
  // The box is taken from other, not blended, whatever t is.
  result.box_ = other.box_;
}

}  // namespace Tavrin
