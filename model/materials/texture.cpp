/*
 * Implements the texture's copying, file-name normalising, path resolution, archiving and
 * reflection. Load never touches the folder, so a loaded texture keeps whatever folder it already
 * had, and ResolveFilePath uses that folder only when the stored name does not open by itself.
 */
#include "model/materials/texture.h"

#include "model/core/archive_base.h"
#include "platform/file_probe.h"

namespace Tavrin {

namespace {

constexpr int kTextureRecordVersion = 1;

}  // namespace

CTavrinTexture::CTavrinTexture() : CTavrinDataMembersManager(false) {}

// Copy construction and assignment both finish with CopyValues, so a field added there reaches
// both copy paths.
CTavrinTexture::CTavrinTexture(const CTavrinTexture& source) : CTavrinDataMembersManager(source) { CopyValues(source); }

CTavrinTexture& CTavrinTexture::operator=(const CTavrinTexture& source) {
  if (this != &source) {
    Clear();
    CTavrinDataMembersManager::CopyFrom(source);
    CopyValues(source);
  }
  return *this;
}

CTavrinTexture::~CTavrinTexture() = default;

void CTavrinTexture::CopyValues(const CTavrinTexture& source) {
  fileName_ = source.fileName_;
  angle_ = source.angle_;
  uScale_ = source.uScale_;
  vScale_ = source.vScale_;
  folder_ = source.folder_;
}

void CTavrinTexture::SetFileName(CTavrinString fileName, bool keepSettings) {
  if (!keepSettings) {
    folder_ = CTavrinString();
    angle_ = 0.0;
    uScale_ = 1.0;
    vScale_ = 1.0;
  }
  // Example: "maps\wood.png" becomes "maps/wood.png".
  for (char16_t& c : fileName.Wide()) {
    if (c == u'\\') c = u'/';
  }
  fileName_ = std::move(fileName);
}

CTavrinString CTavrinTexture::ResolveFilePath() const {
  // An empty name returns at once, so it never picks up the folder. Example: folder "tex/" and a
  // name "wood.png" that does not open give "tex/wood.png".
  if (fileName_.IsEmpty() || Platform::CanOpenRegularFileForReading(fileName_.ToUtf8())) return fileName_;
  return folder_ + fileName_;
}

bool CTavrinTexture::Save(CTavrinArchiveBase& archive) {
  return archive.WriteInt(kTextureRecordVersion) && archive.WriteString(fileName_) && archive.WriteDouble(angle_) &&
         archive.WriteDouble(uScale_) && archive.WriteDouble(vScale_);
}

bool CTavrinTexture::Load(CTavrinArchiveBase& archive) {
  int version = 0;  // read and dropped: there is one version
  return archive.ReadInt(version) && archive.ReadString(fileName_) && archive.ReadDouble(angle_) &&
         archive.ReadDouble(uScale_) && archive.ReadDouble(vScale_);
}

void* CTavrinTexture::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(1);
    return nullptr;
  }
  if (index != 0) return nullptr;
  // fileName_ is copied into the parameter before SetFileName moves it back, so the name survives
  // while angle, scales and folder are reset.
  if (changed) SetFileName(fileName_, false);
  *typeCode = MemberType::kFileName;
  *memberName = u"Texture Filename";
  return &fileName_;
}

}  // namespace Tavrin
