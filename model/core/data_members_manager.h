#pragma once
// CTavrinDataMembersManager: names, persistence and member reflection of every model object.

#include <memory>

#include "model/core/forward.h"
#include "model/core/referenced.h"
#include "model/core/string.h"

namespace Tavrin {

// The type of the value found at a reflected member's address. The structure description uses the
// same codes for archive values (String, Double, Bool, Int).
namespace MemberType {
inline constexpr int kString = 0x1;      // CTavrinString
inline constexpr int kColor = 0x2;       // CTavrinColor
inline constexpr int kDouble = 0x10;     // double
inline constexpr int kBool = 0x20;       // bool
inline constexpr int kInt = 0x40;        // 32-bit int
inline constexpr int kFont = 0x80;       // CTavrinFont
inline constexpr int kFileName = 0x100;  // CTavrinString holding a file name
inline constexpr int kPoint3D = 0x400;   // CTavrin3DVertex
inline constexpr int kDataObject = 0x800;  // the attached data object
}  // namespace MemberType

// Behavior and limitations:
// - Reflection: GetDataMember(index, ...) answers a member's address, MemberType code and display
//   name; the index kDataMemberCountIndex asks for the member count, which the object stores in its
//   member-count field (read with GetDataMemberCount) while the call answers null.
// - The record written by Save (and read by Load, subject to the registry's read revision): the name
//   as a String when the object has one, a Bool telling whether a data object is attached, then the
//   data type id and the data object's own record. Every subclass writes this record first.
// - No class attaches a data object (CreateDataObject answers null), so Load of a record that says
//   one is attached answers false.
// - The member-count field is written by every count query: reflection is single-threaded.
// - A subclass may defer its name (DeferName): the text is then BuildDeferredName's, built into the
//   name's storage the first time GetName, reflection, Load or CopyFrom into the object reaches it,
//   and written by Save without being kept. Callers see the same text as if it had been set.
class CTavrinDataMembersManager : public CTavrinObject {
 public:
  static constexpr int kDataMemberCountIndex = 32767;

  // Inline, with an inline destructor: every point of a model is a manager, and points are made and
  // dropped by the million as temporaries.
  explicit CTavrinDataMembersManager(bool withName = false) {
    if (withName) name_ = new CTavrinString();
  }
  // Starts unnamed and without a data object, then takes the source's values through CopyFrom.
  CTavrinDataMembersManager(const CTavrinDataMembersManager& source);
  CTavrinDataMembersManager& operator=(const CTavrinDataMembersManager& source);
  ~CTavrinDataMembersManager() override {
    if (data_ || name_) Clear();
  }

  // Answers a new object of the same class, or null when the class cannot be copied this way.
  virtual CTavrinDataMembersManager* Duplicate();
  // Takes the other object's values when it is of the overriding class; the base does nothing.
  virtual void AssignFrom(const CTavrinDataMembersManager* other);
  // The name, or for an unnamed object a process-wide "error" text that callers must not change.
  // A deferred name is built first, so that callers may keep the address and write through it.
  virtual CTavrinString* GetName();
  // Does nothing for an unnamed object.
  virtual void SetName(CTavrinString name);
  virtual bool Save(CTavrinArchiveBase& archive);
  virtual bool Load(CTavrinArchiveBase& archive);
  // Null for an index without a member. `changed` true tells the class that the caller wrote a new
  // value at the address, so that it can check and correct it.
  virtual void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed);
  virtual CTavrinDataMembersManager* CreateDataObject(int copy);

  // Copies the data type id, a copy of the source's data object (made by the source's
  // CreateDataObject(1)) and the source's name text (a deferred one built for the copy, the source's
  // left deferred); a source without a name leaves ours alone.
  void CopyFrom(const CTavrinDataMembersManager& source);
  // Drops the data object and the name: the object is unnamed afterwards.
  void Clear();

  bool HasName() const { return name_ != nullptr; }
  int GetDataMemberCount();
  // Like GetDataMember, with optional outputs. The count index answers null, leaving the member-count
  // field at 0 and without asking the class.
  void* GetDataMemberAddress(int index, int* typeCode, CTavrinString* memberName, bool changed);
  void NotifyDataMemberChanged(int index);
  // Write the value of a Color, or a String/FileName member, then notify. An index without a member
  // changes nothing.
  void SetColorDataMember(int index, const CTavrinColor& value);
  void SetStringDataMember(int index, const CTavrinString& value);

  CTavrinDataMembersManager* GetDataObject() const { return data_ ? data_->object.get() : nullptr; }
  int GetDataTypeId() const { return data_ ? data_->typeId : -1; }

 protected:
  // Named from the start, with the name kept in `storage`, a member of the subclass that outlives
  // every use of the name through this part, instead of in a block of its own. Clear drops the name
  // without deleting the storage; a name given again later is then a block of its own.
  explicit CTavrinDataMembersManager(CTavrinString* storage) : nameInPlace_(1), name_(storage) {}

  // Subclasses answer the count query by storing their member total here.
  void SetDataMemberCount(int count) { memberCount_ = count; }

  // True when the object has a name and its text is empty; a deferred name is never empty.
  bool HasEmptyName() const { return name_ != nullptr && !nameDeferred_ && name_->IsEmpty(); }
  // Defers the name of an object whose name is empty: its text is BuildDeferredName's from now
  // until a caller reaches or replaces it. Saves a block for every name no one reads.
  void DeferName();
  bool IsNameDeferred() const { return nameDeferred_ != 0; }
  // The text of the deferred name; asked only while the name is deferred. The base answers empty.
  virtual CTavrinString BuildDeferredName() const;

 private:
  // The attached data object and the type id that came with it. Few objects have either, while every
  // point of a model is a manager too: they live in a block of their own, made when first needed,
  // so that a point takes 56 bytes rather than 64.
  struct DataObjectSlot {
    std::unique_ptr<CTavrinDataMembersManager> object;
    int typeId = -1;
  };
  DataObjectSlot& Data();
  // The name's storage with a deferred text built into it. Requires a name.
  CTavrinString& NameText();

  // Member counts are small; the count shares its word with the flags.
  int memberCount_ : 30 = 0;
  // 1 while name_ points at a subclass's storage, which this part does not own.
  unsigned nameInPlace_ : 1 = 0;
  // 1 while the name is deferred: the storage is empty and BuildDeferredName answers the text.
  unsigned nameDeferred_ : 1 = 0;
  std::unique_ptr<DataObjectSlot> data_;
  CTavrinString* name_ = nullptr;
};

}  // namespace Tavrin
