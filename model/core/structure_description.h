#pragma once
// CTavrinStructureDescription and CTavrinStructureDescripingArchive: the value types of a record, so
// that a reader can skip a record it does not understand.

#include <vector>

#include "model/core/archive_base.h"
#include "model/core/data_members_manager.h"

namespace Tavrin {

// The MemberType codes (String, Double, Bool, Int) of the values an object writes, in write order.
class CTavrinStructureDescription : public CTavrinDataMembersManager {
 public:
  CTavrinStructureDescription() : CTavrinDataMembersManager(false) {}
  CTavrinStructureDescription(const CTavrinStructureDescription& source) = default;
  CTavrinStructureDescription& operator=(const CTavrinStructureDescription& source) = default;

  // Runs the object's Save on a describing archive. The answer of Save is not looked at: the codes
  // recorded up to a failure remain. A null object gives an empty description.
  static CTavrinStructureDescription Describe(CTavrinDataMembersManager* object);

  // The data-members record, the number of codes, then each code, all as Ints.
  bool Save(CTavrinArchiveBase& archive) override;
  // Reads the same record and appends the codes to those already held.
  bool Load(CTavrinArchiveBase& archive) override;
  // Reads one value of each described kind and drops it. False at a failed read or at a code that
  // is not one of the four value kinds (before reading it); true for an empty description.
  bool SkipData(CTavrinArchiveBase& archive) const;

  const std::vector<int>& GetCodes() const { return codes_; }
  void AddCode(int code) { codes_.push_back(code); }

 private:
  std::vector<int> codes_;
};

// Writes nothing: records the MemberType code of every value it is handed in its target description
// (borrowed). Reads leave their argument alone. Every operation succeeds.
class CTavrinStructureDescripingArchive : public CTavrinArchiveBase {
 public:
  explicit CTavrinStructureDescripingArchive(CTavrinStructureDescription* target) : target_(target) {}

  bool WriteInt(int value) override;
  bool WriteBool(bool value) override;
  bool WriteDouble(double value) override;
  bool WriteString(CTavrinString value) override;
  bool ReadInt(int& value) override;
  bool ReadBool(bool& value) override;
  bool ReadDouble(double& value) override;
  bool ReadString(CTavrinString& value) override;

 private:
  CTavrinStructureDescription* target_;
};

}  // namespace Tavrin
