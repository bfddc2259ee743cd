/*
 * Works out and stores the order of value kinds an object writes, so that a reader can step over a
 * record of that shape. Describe runs the object's Save against CTavrinStructureDescripingArchive,
 * which writes nothing and appends one MemberType code per value to the description it points at.
 * Save and Load store those codes after the base data-members record. SkipData later reads one
 * value per code from a real archive and drops it.
 */
#include "model/core/structure_description.h"

namespace Tavrin {

CTavrinStructureDescription CTavrinStructureDescription::Describe(CTavrinDataMembersManager* object) {
  CTavrinStructureDescription description;
  if (object) {
    CTavrinStructureDescripingArchive describer(&description);
    object->Save(describer);
  }
  return description;
}

bool CTavrinStructureDescription::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinDataMembersManager::Save(archive)) return false;
  // The count goes first so that Load knows how many Ints follow: three codes give four Ints after
  // the base record.
  if (!archive.WriteInt(static_cast<int>(codes_.size()))) return false;
  for (int code : codes_) {
    if (!archive.WriteInt(code)) return false;
  }
  return true;
}

bool CTavrinStructureDescription::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinDataMembersManager::Load(archive)) return false;
  int count = 0;
  // A count of zero or below reads no codes and still answers true.
  if (!archive.ReadInt(count)) return false;
  for (int i = 0; i < count; ++i) {
    int code = 0;
    if (!archive.ReadInt(code)) return false;
    codes_.push_back(code);
  }
  return true;
}

bool CTavrinStructureDescription::SkipData(CTavrinArchiveBase& archive) const {
  for (int code : codes_) {
    bool read = false;
    switch (code) {
      // Each value goes into a throwaway local; only whether the read succeeded is kept.
      case MemberType::kString: {
        CTavrinString value;
        read = archive.ReadString(value);
        break;
      }
      case MemberType::kDouble: {
        double value = 0.0;
        read = archive.ReadDouble(value);
        break;
      }
      case MemberType::kBool: {
        bool value = false;
        read = archive.ReadBool(value);
        break;
      }
      case MemberType::kInt: {
        int value = 0;
        read = archive.ReadInt(value);
        break;
      }
      default:
        return false;
    }
    if (!read) return false;
  }
  return true;
}

// Only the kind of the argument matters; target_ must point to a live description.
bool CTavrinStructureDescripingArchive::WriteInt(int) {
  target_->AddCode(MemberType::kInt);
  return true;
}

bool CTavrinStructureDescripingArchive::WriteBool(bool) {
  target_->AddCode(MemberType::kBool);
  return true;
}

bool CTavrinStructureDescripingArchive::WriteDouble(double) {
  target_->AddCode(MemberType::kDouble);
  return true;
}

bool CTavrinStructureDescripingArchive::WriteString(CTavrinString) {
  target_->AddCode(MemberType::kString);
  return true;
}

bool CTavrinStructureDescripingArchive::ReadInt(int&) { return true; }
bool CTavrinStructureDescripingArchive::ReadBool(bool&) { return true; }
bool CTavrinStructureDescripingArchive::ReadDouble(double&) { return true; }
bool CTavrinStructureDescripingArchive::ReadString(CTavrinString&) { return true; }

}  // namespace Tavrin
