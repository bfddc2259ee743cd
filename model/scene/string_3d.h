#pragma once
// CTavrinString3D: a 3D text node.

#include <map>

#include "model/core/forward.h"
#include "model/core/id.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

// A text whose characters are CTavrinChar3D nodes of its subtree that name it as their owner; its
// typographic settings are a shared CTavrinString3DInfo.
//
// Behavior and limitations:
// - The text is not stored: reading the member "String" rebuilds it from the visible characters of
//   the subtree that name this text, in position order, one per position (the one found later in
//   the subtree's order wins). Writing the member keeps the written text until it is read again.
// - A text outside the default document that is given an info of the default document refers to a
//   copy of it made in its own document.
// - Reflection: the scene node's members (n of them), then "String" (String) at n, then the info's
//   three members at n + 1 to n + 3 (null without an info); the count is n + 4.
// - The record: the scene node's record, Int value, the info handle. A record older than revision
//   10009 holds the info's settings instead (font, first value, depth, value, and from 10007 the
//   justification); they go to the text's info when it has one and are dropped otherwise.
class CTavrinString3D : public CTavrinSceneNode {
 public:
  CTavrinString3D();
  // A new text entered into `document` (null: the registry's current document), then of kind
  // Assembly; so its default name is "3DString~<index>".
  static CTavrinString3D* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kString3D; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::k3DString; }
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // A new text in `target` with this text's info (SetInfo), value and name, recorded as this text's
  // latest copy. The characters are copied by the subtree copy; a character of this text copied
  // after it into the same document names the copy as its owner (CTavrinChar3D::Clone).
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;
  // With the info bit in `mask`: the info becomes its copy in `document` (null: the text's own),
  // made once per source info and target document for the whole process (GetInfoCloneMap).
  void RemapAfterClone(CTavrinDocument* document, unsigned mask) override;

  // Stores the text; the characters are not touched.
  void SetText(const CTavrinString& text) { text_ = text; }
  const CTavrinString& GetText() const { return text_; }
  // Rebuilds the text from the characters (see above) and answers it.
  const CTavrinString& RebuildText();

  // Leaves the current info's users; null leaves the text without one. Otherwise the text joins the
  // users of `info` (or of its copy, see above) and refers to it as a visible holder.
  void SetInfo(CTavrinString3DInfo* info);
  // Null when unset or when the handle does not name an info.
  CTavrinString3DInfo* GetInfo() const;
  const CTavrinID& GetInfoID() const { return info_; }

  int GetValue() const { return value_; }
  void SetValue(int value) { value_ = value; }

  // The process-wide map from a source info to the copy that remapped texts share. Keyed by handle;
  // a stored copy is reused only while it exists and lives in the document being remapped. It never
  // shrinks.
  static std::map<CTavrinID, CTavrinID>& GetInfoCloneMap();
  // The copy of the text `source` that Clone made last, when it still exists and lives in
  // `document`; null otherwise.
  static CTavrinString3D* FindLatestCopy(const CTavrinID& source, const CTavrinDocument* document);

 protected:
  // Only the document that lists the text destroys it; the text leaves its info's users.
  ~CTavrinString3D() override;

 private:
  // Source text to its latest copy, for the whole process; keyed by handle.
  static std::map<CTavrinID, CTavrinID>& GetTextCopyMap();

  CTavrinString text_;
  int value_ = 0;
  CTavrinID info_;
};

}  // namespace Tavrin
