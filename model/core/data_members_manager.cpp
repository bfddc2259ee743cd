/*
 * Base of the reflected model objects. It holds an optional name, which may be built lazily, and
 * an optional data object in a slot made on demand. Members are reached by index through the
 * virtual GetDataMember, and a special index asks for the count, which is cached in memberCount_.
 * Save and Load handle the name when the object has name storage, then a presence flag, the data
 * type id and the data object's record. The setters look up a member's address first, then call
 * GetDataMember again with `changed` set so the class can react.
 */
#include "model/core/data_members_manager.h"

#include <cassert>

#include "model/core/archive_base.h"
#include "model/core/color.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

// Format revisions from which the optional parts of the record exist.
constexpr int kRevisionNameFirst = 10022;
constexpr int kRevisionWithoutDroppedStrings = 10027;

int ReadRevision() { return CTavrinDocumentRegistry::GetRegistry()->GetReadRevision(); }

}  // namespace

CTavrinDataMembersManager::CTavrinDataMembersManager(const CTavrinDataMembersManager& source)
    : CTavrinObject(source) {
  // The base part is copied first, then CopyFrom copies the name and the data object.
  CopyFrom(source);
}

CTavrinDataMembersManager& CTavrinDataMembersManager::operator=(const CTavrinDataMembersManager& source) {
  // Assigning an object to itself changes nothing.
  if (this != &source) CopyFrom(source);
  return *this;
}

CTavrinDataMembersManager::DataObjectSlot& CTavrinDataMembersManager::Data() {
  // The slot is made on first use, so objects without data carry no slot.
  if (!data_) data_ = std::make_unique<DataObjectSlot>();
  return *data_;
}

CTavrinDataMembersManager* CTavrinDataMembersManager::Duplicate() { return nullptr; }

void CTavrinDataMembersManager::AssignFrom(const CTavrinDataMembersManager*) {}

CTavrinString& CTavrinDataMembersManager::NameText() {
  // A deferred name is built on the first read and the flag is cleared, so it is built only once.
  if (nameDeferred_) {
    *name_ = BuildDeferredName();
    nameDeferred_ = 0;
  }
  return *name_;
}

void CTavrinDataMembersManager::DeferName() {
  // Precondition: only an empty name may be deferred; the assert checks this only in builds that
  // keep asserts.
  assert(HasEmptyName());
  nameDeferred_ = 1;
}

CTavrinString CTavrinDataMembersManager::BuildDeferredName() const { return CTavrinString(); }

CTavrinString* CTavrinDataMembersManager::GetName() {
  // Without name storage every caller gets the same static "error" string, so writing through the
  // pointer changes it for all of them.
  if (name_) return &NameText();
  static CTavrinString error(u"error");
  return &error;
}

void CTavrinDataMembersManager::SetName(CTavrinString name) {
  // An object without name storage ignores new names.
  if (!name_) return;
  *name_ = std::move(name);
  // Cleared so that a later read does not replace the name just set with a built one.
  nameDeferred_ = 0;
}

bool CTavrinDataMembersManager::Save(CTavrinArchiveBase& archive) {
  // The archive takes the text by value: a deferred name costs the one string it would cost anyway.
  if (name_ && !archive.WriteString(nameDeferred_ ? BuildDeferredName() : *name_)) return false;
  CTavrinDataMembersManager* dataObject = GetDataObject();
  // The flag tells Load whether a type id and a record follow.
  if (!archive.WriteBool(dataObject != nullptr)) return false;
  if (!dataObject) return true;
  if (!archive.WriteInt(data_->typeId)) return false;
  return dataObject->Save(archive);
}

bool CTavrinDataMembersManager::Load(CTavrinArchiveBase& archive) {
  const int revision = ReadRevision();
  // An archive may answer true and leave the text as it was: a deferred name is built first.
  if (revision >= kRevisionNameFirst && name_ && !archive.ReadString(NameText())) return false;
  bool hasDataObject = false;
  if (!archive.ReadBool(hasDataObject)) return false;
  if (!hasDataObject) return true;
  // Older records hold a count and that many strings, which are read and thrown away.
  if (revision < kRevisionWithoutDroppedStrings) {
    int count = 0;
    if (!archive.ReadInt(count)) return false;
    for (int i = 0; i < count; ++i) {
      CTavrinString dropped;
      if (!archive.ReadString(dropped)) return false;
    }
  }
  DataObjectSlot& data = Data();
  if (!archive.ReadInt(data.typeId)) return false;
  // The base CreateDataObject answers null, which ends the load with false at the next check.
  data.object.reset(CreateDataObject(0));
  if (!data.object) return false;
  return data.object->Load(archive);
}

void* CTavrinDataMembersManager::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  if (index == kDataMemberCountIndex) {
    // The count query only stores the count for GetDataMemberCount and returns no address.
    memberCount_ = GetDataObject() ? 1 : 0;
    return nullptr;
  }
  if (index == 0 && GetDataObject()) {
    *typeCode = MemberType::kDataObject;
    *memberName = u"Type";
    return GetDataObject();
  }
  return nullptr;
}

CTavrinDataMembersManager* CTavrinDataMembersManager::CreateDataObject(int) { return nullptr; }

void CTavrinDataMembersManager::CopyFrom(const CTavrinDataMembersManager& source) {
  if (data_ || source.data_) {
    DataObjectSlot& data = Data();
    data.typeId = source.GetDataTypeId();
    // The source's class makes the copy of its data object; CreateDataObject is not a const operation.
    if (source.GetDataObject()) data.object.reset(const_cast<CTavrinDataMembersManager&>(source).CreateDataObject(1));
  }
  if (source.name_) {
    // A new name string is made only when this object has none.
    if (!name_) name_ = new CTavrinString();
    if (source.nameDeferred_) {
      *name_ = source.BuildDeferredName();
    } else {
      *name_ = *source.name_;
    }
    // The copied name is always materialised, so a copy never defers.
    nameDeferred_ = 0;
  }
}

void CTavrinDataMembersManager::Clear() {
  data_.reset();
  // Name storage that is in place is not deleted here.
  if (!nameInPlace_) delete name_;
  nameInPlace_ = 0;
  nameDeferred_ = 0;
  // Afterwards GetName answers "error" and SetName is ignored.
  name_ = nullptr;
}

int CTavrinDataMembersManager::GetDataMemberCount() {
  int typeCode = 0;
  CTavrinString memberName;
  // Asked through the virtual GetDataMember so that a subclass's count is the one cached; the type
  // code and name are scratch.
  GetDataMember(kDataMemberCountIndex, &typeCode, &memberName, false);
  return memberCount_;
}

void* CTavrinDataMembersManager::GetDataMemberAddress(int index, int* typeCode, CTavrinString* memberName,
                                                      bool changed) {
  if (index == kDataMemberCountIndex) {
    memberCount_ = 0;
    return nullptr;
  }
  int scratchType = 0;
  CTavrinString scratchName;
  // Scratch outputs let callers pass null for typeCode and memberName, since GetDataMember writes
  // through both.
  void* address = GetDataMember(index, &scratchType, &scratchName, changed);
  if (typeCode) *typeCode = scratchType;
  if (memberName) *memberName = scratchName;
  return address;
}

void CTavrinDataMembersManager::NotifyDataMemberChanged(int index) {
  int typeCode = 0;
  CTavrinString memberName;
  GetDataMember(index, &typeCode, &memberName, true);
}

void CTavrinDataMembersManager::SetColorDataMember(int index, const CTavrinColor& value) {
  void* address = GetDataMemberAddress(index, nullptr, nullptr, true);
  if (!address) return;
  *static_cast<CTavrinColor*>(address) = value;
  // The second call, with `changed` set, lets the class react to the new value.
  NotifyDataMemberChanged(index);
}

void CTavrinDataMembersManager::SetStringDataMember(int index, const CTavrinString& value) {
  void* address = GetDataMemberAddress(index, nullptr, nullptr, true);
  if (!address) return;
  *static_cast<CTavrinString*>(address) = value;
  NotifyDataMemberChanged(index);
}

}  // namespace Tavrin
