/*
 * Builds, copies and serializes the helper shapes. Each Save writes the basic helper's part first
 * and then the shape's own fields, and the matching Load reads them back in the same order,
 * stopping at the first failed archive call. Duplicate makes a new object of the same class, and
 * GetDataMember answers reflection queries: kDataMemberCountIndex sets the member count, and any
 * other index returns a pointer to a member or null.
 */
#include "model/scene/helper_shapes.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

constexpr int kRevisionArrowGeometry = 10034;

}  // namespace

CTavrinHelperPointShape::CTavrinHelperPointShape(bool baseFlag, const CTavrin3DVertex& position, double size,
                                                 const CTavrinMatrix& matrix, const CTavrinColor& color, bool secondFlag)
    : CTavrinBasicHelper(baseFlag), position_(position), color_(color), size_(size), matrix_(matrix), secondFlag_(secondFlag) {}

void* CTavrinHelperPointShape::GetDataMember(int, int*, CTavrinString*, bool) { return nullptr; }

bool CTavrinHelperPointShape::Save(CTavrinArchiveBase& archive) {
  // The field order here is the record's order, not the constructor's argument order (which puts
  // size before matrix and colour). Changing the order in only one of Save and Load breaks the
  // reading of existing records.
  return CTavrinBasicHelper::Save(archive) && position_.Save(archive) && WriteColor(archive, color_) &&
         archive.WriteDouble(size_) && matrix_.Save(archive) && archive.WriteBool(secondFlag_);
}

bool CTavrinHelperPointShape::Load(CTavrinArchiveBase& archive) {
  // Reads straight into the members, so a failure part way leaves the earlier fields overwritten
  // and the later ones as they were.
  return CTavrinBasicHelper::Load(archive) && position_.Load(archive) && ReadColor(archive, color_) &&
         archive.ReadDouble(size_) && matrix_.Load(archive) && archive.ReadBool(secondFlag_);
}

CTavrinHelper3DPoint::CTavrinHelper3DPoint(const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                                           const CTavrinColor& color, bool secondFlag)
    : CTavrinHelperPointShape(true, position, size, matrix, color, secondFlag) {}

CTavrinHelper3DPoint* CTavrinHelper3DPoint::CreateDefaultPoint() {
  return new CTavrinHelper3DPoint(CTavrin3DVertex(0, 0, 0), 1.0, CTavrinMatrix(), CTavrinColor(0, 0, 1, 1), false);
}

CTavrinDataMembersManager* CTavrinHelper3DPoint::Duplicate() {
  return new CTavrinHelper3DPoint(position_, size_, matrix_, color_, secondFlag_);
}

// The count query sets the count to 1 and returns null. Only index 0 writes through typeCode and
// memberName, so for any other index they are never touched.
void* CTavrinHelper3DPoint::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(1);
    return nullptr;
  }
  if (index != 0) return nullptr;
  *typeCode = MemberType::kPoint3D;
  *memberName = u"Position";
  // The pointer aims into this object, so it is valid only while this shape lives.
  return &position_;
}

CTavrinHelperLightSphere::CTavrinHelperLightSphere(const CTavrin3DVertex& position, double size,
                                                   const CTavrinMatrix& matrix, const CTavrinColor& color, bool secondFlag)
    : CTavrinHelperPointShape(false, position, size, matrix, color, secondFlag) {}

CTavrinDataMembersManager* CTavrinHelperLightSphere::Duplicate() {
  return new CTavrinHelperLightSphere(position_, size_, matrix_, color_, secondFlag_);
}

CTavrinHelperDirection::CTavrinHelperDirection(const CTavrin3DVertex& position, double size,
                                               const CTavrinMatrix& matrix, const CTavrinColor& color, bool secondFlag)
    : CTavrinHelperPointShape(false, position, size, matrix, color, secondFlag) {}

CTavrinDataMembersManager* CTavrinHelperDirection::Duplicate() {
  return new CTavrinHelperDirection(position_, size_, matrix_, color_, secondFlag_);
}

// yAxis_ is built from the arguments, not the members, so member order does not matter. With X =
// (1, 0, 0) and Z = (0, 0, 1), Z x X gives Y = (0, 1, 0).
CTavrinHelperXYZAxes::CTavrinHelperXYZAxes(const CTavrin3DVertex& origin, const CTavrin3DVertex& xAxis,
                                           const CTavrin3DVertex& zAxis, bool flag, double length,
                                           const CTavrinColor& xColor, const CTavrinColor& yColor,
                                           const CTavrinColor& zColor)
    : CTavrinBasicHelper(false),
      origin_(origin),
      xAxis_(xAxis),
      yAxis_(CTavrin3DVertex::CrossProduct(zAxis, xAxis)),
      zAxis_(zAxis),
      xColor_(xColor),
      yColor_(yColor),
      zColor_(zColor),
      length_(length),
      flag_(flag) {}

CTavrinDataMembersManager* CTavrinHelperXYZAxes::Duplicate() {
  return new CTavrinHelperXYZAxes(origin_, xAxis_, zAxis_, flag_, length_, xColor_, yColor_, zColor_);
}

bool CTavrinHelperXYZAxes::Save(CTavrinArchiveBase& archive) {
  return CTavrinBasicHelper::Save(archive) && origin_.Save(archive) && xAxis_.Save(archive) && yAxis_.Save(archive) &&
         zAxis_.Save(archive) && WriteColor(archive, xColor_) && WriteColor(archive, yColor_) &&
         WriteColor(archive, zColor_) && archive.WriteDouble(length_) && archive.WriteBool(flag_);
}

bool CTavrinHelperXYZAxes::Load(CTavrinArchiveBase& archive) {
  return CTavrinBasicHelper::Load(archive) && origin_.Load(archive) && xAxis_.Load(archive) && yAxis_.Load(archive) &&
         zAxis_.Load(archive) && ReadColor(archive, xColor_) && ReadColor(archive, yColor_) &&
         ReadColor(archive, zColor_) && archive.ReadDouble(length_) && archive.ReadBool(flag_);
}

CTavrinHelperArrow::CTavrinHelperArrow(const CTavrin3DVertex& origin, const CTavrin3DVertex& direction,
                                       double firstValue, const CTavrinColor& color, double secondValue, bool firstFlag,
                                       bool secondFlag)
    : CTavrinBasicHelper(true),
      origin_(origin),
      direction_(direction),
      firstValue_(firstValue),
      color_(color),
      secondValue_(secondValue),
      firstFlag_(firstFlag),
      secondFlag_(secondFlag) {}

CTavrinDataMembersManager* CTavrinHelperArrow::Duplicate() { return new CTavrinHelperArrow(*this); }

// Sets the count to 0 only on the count query. Every index returns null, and typeCode and
// memberName are never written.
void* CTavrinHelperArrow::GetDataMember(int index, int*, CTavrinString*, bool) {
  if (index == kDataMemberCountIndex) SetDataMemberCount(0);
  return nullptr;
}

bool CTavrinHelperArrow::Save(CTavrinArchiveBase& archive) {
  // The colour and the first flag lead the record because Load reads them at every revision; the
  // geometry fields follow them.
  return CTavrinBasicHelper::Save(archive) && WriteColor(archive, color_) && archive.WriteBool(firstFlag_) &&
         origin_.Save(archive) && direction_.Save(archive) && archive.WriteDouble(firstValue_) &&
         archive.WriteDouble(secondValue_) && archive.WriteBool(secondFlag_);
}

bool CTavrinHelperArrow::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinBasicHelper::Load(archive) || !ReadColor(archive, color_) || !archive.ReadBool(firstFlag_)) return false;
  // A read revision of 10033 returns here with only the colour and first flag changed, while 10034
  // or later goes on to read the geometry fields.
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionArrowGeometry) return true;
  return origin_.Load(archive) && direction_.Load(archive) && archive.ReadDouble(firstValue_) &&
         archive.ReadDouble(secondValue_) && archive.ReadBool(secondFlag_);
}

CTavrinHelperRect::CTavrinHelperRect(const CTavrinColor& color, bool flag)
    : CTavrinBasicHelper(true), color_(color), flag_(flag) {}

// Built through the constructor, so the copy's base flag is always the constructor's true.
CTavrinDataMembersManager* CTavrinHelperRect::Duplicate() { return new CTavrinHelperRect(color_, flag_); }

void* CTavrinHelperRect::GetDataMember(int index, int*, CTavrinString*, bool) {
  if (index == kDataMemberCountIndex) SetDataMemberCount(0);
  return nullptr;
}

bool CTavrinHelperRect::Save(CTavrinArchiveBase& archive) {
  return CTavrinBasicHelper::Save(archive) && WriteColor(archive, color_) && archive.WriteBool(flag_);
}

bool CTavrinHelperRect::Load(CTavrinArchiveBase& archive) {
  return CTavrinBasicHelper::Load(archive) && ReadColor(archive, color_) && archive.ReadBool(flag_);
}

}  // namespace Tavrin
