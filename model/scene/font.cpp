/*
 * Writes and reads the font record of 3D text through an archive, field by field in one fixed
 * order. Load asks the document registry for the read revision to decide how to decode the size
 * and whether the record goes on past it.
 */
#include "model/scene/font.h"

#include <cstdint>

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

constexpr int kRevisionFontTexts = 10008;
constexpr int kRevisionFontSizeDouble = 10010;

}  // namespace

bool CTavrinFont::Save(CTavrinArchiveBase& archive) const {
  return archive.WriteString(text1) && archive.WriteDouble(size) && archive.WriteString(text2) &&
         archive.WriteString(text3) && archive.WriteString(text4) && archive.WriteString(text5) &&
         archive.WriteBool(flag1) && archive.WriteBool(flag2) && archive.WriteBool(flag3);
}

bool CTavrinFont::Load(CTavrinArchiveBase& archive) {
  const int revision = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision();
  if (!archive.ReadString(text1)) return false;
  if (revision >= kRevisionFontSizeDouble) {
    if (!archive.ReadDouble(size)) return false;
  } else {
    // Older records keep the size in twelfths, as an unsigned number.
    int twelfths = 0;
    if (!archive.ReadInt(twelfths)) return false;
    // The cast to an unsigned 32-bit value comes before the division, so a stored -1 reads as
    // 4294967295 and gives 357913941.25 rather than a negative size; a stored 18 gives 1.5.
    size = static_cast<double>(static_cast<std::uint32_t>(twelfths)) / 12.0;
  }
  if (revision < kRevisionFontTexts) return true;
  return archive.ReadString(text2) && archive.ReadString(text3) && archive.ReadString(text4) &&
         archive.ReadString(text5) && archive.ReadBool(flag1) && archive.ReadBool(flag2) && archive.ReadBool(flag3);
}

}  // namespace Tavrin
