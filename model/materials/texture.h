#pragma once
// CTavrinTexture: one texture map (image file, rotation, scales) held by value in materials and
// decals.

#include "model/core/data_members_manager.h"

namespace Tavrin {

// Behavior and limitations:
// - The file name is absolute or relative. SetFileName stores it with '/' as its only separator;
//   Load stores it as read.
// - The angle and the two scales are stored, copied and archived; nothing here interprets them.
// - The folder is put before a file name that cannot be opened as it is (ResolveFilePath). It is
//   copied but not archived.
// - Reflection: index 0 is "Texture Filename" (FileName); the count is 1. Reporting a change of it
//   re-applies SetFileName(file name, false), which also resets angle, scales and folder.
// - The record: Int 1 (its version), String file name, Double angle, Double U scale, Double V scale;
//   no data-members record precedes it.
class CTavrinTexture : public CTavrinDataMembersManager {
 public:
  // Empty file name and folder, angle 0, scales 1; unnamed.
  CTavrinTexture();
  CTavrinTexture(const CTavrinTexture& source);
  CTavrinTexture& operator=(const CTavrinTexture& source);
  ~CTavrinTexture() override;

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  // With keepSettings false the folder is emptied and angle and scales go back to 0 and 1 first.
  // Every '\' of `fileName` becomes '/'.
  void SetFileName(CTavrinString fileName, bool keepSettings);
  // The file name when it names a regular file that opens for reading, or when it is empty;
  // otherwise the folder followed directly by the file name (no separator put between), which
  // need not exist either.
  CTavrinString ResolveFilePath() const;

  const CTavrinString& GetFileName() const { return fileName_; }
  double GetAngle() const { return angle_; }
  double GetUScale() const { return uScale_; }
  double GetVScale() const { return vScale_; }
  const CTavrinString& GetFolder() const { return folder_; }
  void SetAngle(double angle) { angle_ = angle; }
  void SetScales(double uScale, double vScale) {
    uScale_ = uScale;
    vScale_ = vScale;
  }
  // The folder is expected to end with a separator.
  void SetFolder(CTavrinString folder) { folder_ = std::move(folder); }

 private:
  void CopyValues(const CTavrinTexture& source);

  CTavrinString fileName_;
  double angle_ = 0.0;
  double uScale_ = 1.0;
  double vScale_ = 1.0;
  CTavrinString folder_;
};

}  // namespace Tavrin
